/*
 * Exercises the dispatch rules in Trips and the window Tfm_CCGLEdit against a copy of a template
 * database. The copy and the sign-in are made once; init() then puts session, clock, tables and
 * settings back before each test and each data row. A typical test seeds rows, creates
 * ScriptedMessages to collect what the user would be told, fills the window, clicks Save and
 * compares messages, trips, vehicle state and queued notices. A competing workstation is played by
 * a second connection that writes between filling the window and saving.
 */
#include "tests/support/CheckedCast.h"
#include "client/framework/DateBox.h"
#include "tests/support/DialogDriver.h"
#include "client/dispatch/DispatchWindows.h"
#include "client/fleet/FleetWindows.h"
#include "client/framework/Formats.h"
#include "client/framework/EditRecord.h"
#include "common/IniFile.h"
#include "client/framework/ListPrinting.h"
#include "tests/client/dispatch/RequestFixture.h"
#include "tests/support/ScriptedMessages.h"
#include "tests/support/SignIn.h"
#include "tests/support/StateGuards.h"
#include "client/framework/SmsQueue.h"
#include "tests/support/TestDb.h"
#include "client/framework/Tfm_BaseList.h"
#include "client/dispatch/Tfm_CCGLEdit.h"
#include "client/framework/Tfm_DM.h"
#include "common/OperatorContext.h"
#include "client/dispatch/TripBook.h"
#include "tests/support/Typing.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QToolButton>

#include <QtTest>

// Dispatch registration: availability and odometer checks, taking over a request, the notices
// to passenger and driver written with the trip in one transaction, and the re-checks under a
// lock that keep two workstations from dispatching one vehicle or one request twice.
class TestDispatch : public QObject {
    Q_OBJECT
    TestDb m_db;
    // Passed on as JY_PROGRAM_DIR. It is a member because QTemporaryDir deletes its folder when
    // destroyed, and the folder is needed until the last test has run.
    QTemporaryDir m_dir;
    // Empty until initTestCase() has signed in, so con(), fx() and the helpers built on them must
    // not be used earlier. Being declared after m_db, it is destroyed before the database copy.
    std::unique_ptr<Tfm_DM> m_dm;
    db::Connection& con() { return m_dm->connection(); }
    // Returned by value, which costs nothing much: the fixture holds just a reference to the
    // signed-in connection.
    RequestFixture fx() { return RequestFixture{con()}; }
    // The time the program's clock is fixed to. Its 30 seconds matter: notices must show 10:20
    // without them, while a saved DTDATE must still contain them.
    const QDateTime m_now{QDate(2026, 3, 31), QTime(10, 20, 30)};

    // `initial` is the odometer reading that bounds the first trip, and `driver` is the key the
    // window fills in as the vehicle's usual driver.
    qint64 car(const QString& plate, const QString& status = QStringLiteral("可用"), const QVariant& initial = {},
               const QVariant& driver = {}) {
        return con()
            .select("INSERT INTO TCAR (CODE,STATUS,STOP,INITLC,DRIVERID) VALUES (?,?,0,?,?) RETURNING AUTOID",
                    {plate, status, initial, driver})
            .int64(0, "AUTOID");
    }
    // A trip that has come back (the vehicle's state is left as it is).
    qint64 pastTrip(qint64 carId, const QDateTime& out, int outReading, int backReading, db::Connection* on = nullptr) {
        // `on` lets a second connection write the row, as another workstation would. The return is
        // dated one hour after `out`, so the trip counts as finished.
        return (on ? *on : con())
            .select("INSERT INTO TCCGL (CARID,DTDATE,CCLC,SCLC,SCDATE) VALUES (?,?,?,?,?) RETURNING AUTOID",
                    {carId, out, outReading, backReading, out.addSecs(3600)})
            .int64(0, "AUTOID");
    }
    // Shadows nothing in the fixture: this version also sets the driver flag and puts the person
    // in the test's department, so init() must have filled m_dept first.
    qint64 staff(const QString& code, const QString& name, const QVariant& mobile, bool driver = false,
                 const QVariant& device = {}) {
        const qint64 id = con()
                              .select("INSERT INTO TDRIVER (CODE,NAME,MOBILE,SJFLAG,DEPTID) VALUES (?,?,?,?,?) RETURNING AUTOID",
                                      {code, name, mobile, driver ? 1 : 0, m_dept})
                              .int64(0, "AUTOID");
        // Push notices go to a device, and the device id is kept with the user account, not with
        // the staff row. The two rows are tied by the same code; without a device no account is
        // made.
        if (device.isValid())
            fx().user(code, false, device);
        return id;
    }
    // Fetched anew by init(), since the department is deleted and inserted again for each test and
    // gets a new key.
    qint64 m_dept = -1;

    // Switches the four notices (text and push, for passenger and driver) in the settings. Tests
    // call it before they create the window, which shows these values in its check boxes.
    void boxes(bool on) {
        IniFile ini;
        for (const char* k : {"SMSSendYCR", "TSYCR", "SMSSendSJ", "TSSJ"})
            ini.writeBool("SysSet", QLatin1String(k), on);
    }
    // Gives null when the named field is not a QLineEdit, and the callers use the result
    // unchecked, so combo boxes are fetched with checkedCast instead.
    QLineEdit* edit(Tfm_CCGLEdit& w, const char* name) { return qobject_cast<QLineEdit*>(w.field(QString::fromLatin1(name))); }
    // Leaving the field is part of choosing: that is when the vehicle is looked up, refused or
    // accepted, and its reading and driver are filled in.
    void chooseVehicle(Tfm_CCGLEdit& w, const QString& plate) { typing::typeAndLeave(edit(w, "edt_CarNo"), plate); }
    int trips() { return fx().count("TCCGL"); }
    // Sorted by phone so that the expected lists have a fixed order: with the numbers used here,
    // passenger 138… comes before driver 139….
    QStringList queued() {
        QStringList out;
        const db::RowSet r = con().select("SELECT PHONE,MSG FROM TSMSTASK ORDER BY PHONE");
        for (int i = 0; i < r.rowCount(); ++i)
            out << r.text(i, "PHONE") + u'|' + r.text(i, "MSG");
        return out;
    }
    // Sorted by device id, which puts dev-d1, the driver, before dev-r1, the passenger: the
    // opposite of queued().
    QStringList pushed() {
        QStringList out;
        const db::RowSet r = con().select("SELECT JSR,JSRCID,TITLE,CONTENT FROM TAPPTS ORDER BY JSRCID");
        for (int i = 0; i < r.rowCount(); ++i)
            out << r.text(i, "JSR") + u'|' + r.text(i, "JSRCID") + u'|' + r.text(i, "TITLE") + u'|' + r.text(i, "CONTENT");
        return out;
    }
    QString status(qint64 carId) { return con().scalar("SELECT STATUS FROM TCAR WHERE AUTOID=?", {carId}).toString(); }

private slots:
    // A skip here makes Qt Test skip all the tests of the class, so none of them runs with m_dm
    // still empty.
    void initTestCase() {
        if (!m_db.makeCopy())
            QSKIP("no template database");
        // Set before the sign-in and before the first IniFile in these tests.
        qputenv("JY_PROGRAM_DIR", m_dir.path().toUtf8());
        registerDispatchWindows();
        registerFleetWindows();  // the staff chooser
        m_dm = signInAdmin(m_db.params());
        // This name is what [gsm] turns into in the notices the window writes.
        m_dm->changeSession([&](Session& s) { s.CompanyName = QStringLiteral("景辕公司"); });
    }

    // Qt Test calls this before each test function and again before each data row, so rows of one
    // table cannot influence each other.
    void init() {
        // Tests change the session, for example printQuestion() the slip setting, so the starting
        // values are put back here rather than at the end of a test, where a failed check would
        // skip them.
        m_dm->changeSession([&](Session& s) {
            s.IsAdmin = true;
            s.UserCode = "ADMIN";
            s.UserName = QStringLiteral("管理员");
            s.PrintDispatchSlip = false;
        });
        m_dm->clock().fix(m_now);
        fx().clear();
        // Guests and the other table listed here are not covered by RequestFixture::clear().
        for (const char* t : {"TGBXX", "TETC"})
            con().execute(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        con().execute("DELETE FROM TDICTIONARY WHERE CCODE='SYS_SP'");
        // Follows clear() because the staff rows just deleted carried this department's key.
        con().execute("DELETE FROM TDEPARTMENT WHERE CODE='T01'");
        m_dept = con().select("INSERT INTO TDEPARTMENT (CODE,NAME,STOP) VALUES ('T01','车队办',0) RETURNING AUTOID").int64(0, "AUTOID");
        // Notices are off unless a test asks for them. A test that counts queued rows therefore
        // has to call boxes(true) first, or an empty queue would prove nothing.
        boxes(false);
        IniFile().writeInteger("SysSet", "YCTYPE", 1);  // a window closed on a guest leaves 0
        // Stored templates outlast a test, so both are emptied: a passenger or driver text set by
        // one test must not turn up in the next.
        SmsQueue::storeTemplate("YCRCCSMS", QString());
        SmsQueue::storeTemplate("SJCCSMS", QString());
    }

    // ---- the rules apart from the window

    void daysOut_data() {
        QTest::addColumn<QDateTime>("out");
        QTest::addColumn<QDateTime>("back");
        QTest::addColumn<QString>("days");
        // Starts at second 59 so that cutting the seconds and subtracting the raw times give
        // different results.
        const QDateTime out(QDate(2026, 3, 1), QTime(8, 0, 59));
        QTest::newRow("36 hours") << out << out.addSecs(36 * 3600) << "1.5";
        // One second apart, but 08:00 to 08:01 once the seconds are cut: 1/1440 of a day is
        // 0.00069, rounded to 0.0007.
        QTest::newRow("seconds do not count") << out << QDateTime(QDate(2026, 3, 1), QTime(8, 1, 0)) << "0.0007";
        // Here the return is really 58 seconds before the start; both cut to 08:00, so the result
        // is 0 and not negative.
        QTest::newRow("same minute") << out << QDateTime(QDate(2026, 3, 1), QTime(8, 0, 1)) << "0";
        QTest::newRow("one day over a month end") << QDateTime(QDate(2026, 2, 28), QTime(12, 0))
                                                  << QDateTime(QDate(2026, 3, 1), QTime(12, 0)) << "1";
        // 10/1440 is 0.00694, which shows the rounding to four places.
        QTest::newRow("10 minutes") << out << out.addSecs(600) << "0.0069";
        // A return before the start is not clamped to zero: -60/1440 is -0.04167, giving -0.0417.
        QTest::newRow("back before out") << out << out.addSecs(-3600) << "-0.0417";
    }
    void daysOut() {
        QFETCH(QDateTime, out);
        QFETCH(QDateTime, back);
        QFETCH(QString, days);
        // Compared as text after normalized(), so the table can give the short form, 1.5 or 0.
        QCOMPARE(Trips::daysOut(out, back).normalized().toString(), days);
    }

    void subsidy_data() {
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("distance");
        QTest::addColumn<QString>("amount");
        QTest::newRow("plain") << "0.5" << "120" << "60";
        // 0.333 × 15 is 4.995, which rounds up to 5.00 and is compared as 5.
        QTest::newRow("half a cent up") << "0.333" << "15" << "5";        // 4.995
        QTest::newRow("rounded down") << "0.3333" << "10" << "3.33";      // 3.333
        QTest::newRow("zero distance") << "1.25" << "0" << "0";
        // 0.125 is an exact tie. Rounding half to even would give 0.12, so this row pins the rule
        // down where the 4.995 row cannot.
        QTest::newRow("half away from zero") << "0.125" << "1" << "0.13";
    }
    void subsidy() {
        QFETCH(QString, rate);
        QFETCH(QString, distance);
        QFETCH(QString, amount);
        // parse() is dereferenced unchecked, so the table may hold valid numbers only.
        QCOMPARE(Trips::subsidy(*db::Decimal::parse(rate), *db::Decimal::parse(distance)).normalized().toString(), amount);
    }

    void templates_data() {
        QTest::addColumn<QString>("templ");
        QTest::addColumn<bool>("forDriver");
        QTest::addColumn<QString>("filled");
        // For the passenger, the phone handed to passengerText() is the driver's: 139 lands in
        // [jsydh].
        QTest::newRow("passenger: every placeholder")
            << "[cph]/[sqdh]/[dept]/[sxry]/[jsy]/[jsydh]/[mdd]/[cause]/[ccsj]/[gsm]" << false
            << QStringLiteral("京A1/12/车队办/王五,赵六/李四/139/市政府/开会/2026-03-31 10:20/景辕公司");
        // The driver's text knows [ycr] and [ycrdh] in place of [jsy] and [jsydh]; the phone
        // handed in, 138, is the passenger's.
        QTest::newRow("driver: every placeholder") << "[cph]/[sqdh]/[dept]/[ycr]/[sxry]/[ycrdh]/[mdd]/[cause]/[ccsj]/[gsm]"
                                                   << true
                                                   << QStringLiteral("京A1/12/车队办/张三/王五,赵六/138/市政府/开会/2026-03-31 "
                                                                     "10:20/景辕公司");
        // Case is ignored when matching: [Mdd] is filled. [CPH] and [mdd] stay because each is the
        // second occurrence of its placeholder, not because of their spelling.
        QTest::newRow("only the first occurrence") << "[cph] [CPH] [Mdd] [mdd]" << false << QStringLiteral("京A1 [CPH] 市政府 [mdd]");
        // The template comes decoded from the settings: quotes stand as they are.
        QTest::newRow("quotes stand as given") << "it's ''[cph]''" << true << QStringLiteral("it's ''京A1''");
        // A placeholder that is not known for the recipient is left in the text as it stands,
        // neither removed nor reported.
        QTest::newRow("passenger placeholders mean nothing to the driver") << "[jsy][jsydh]" << true << "[jsy][jsydh]";
    }
    void templates() {
        QFETCH(QString, templ);
        QFETCH(bool, forDriver);
        QFETCH(QString, filled);
        Trips::Trip t;
        t.plate = QStringLiteral("京A1");
        t.billNo = "12";
        t.department = QStringLiteral("车队办");
        t.companions = QStringLiteral("王五,赵六");
        t.driver = QStringLiteral("李四");
        t.passenger = QStringLiteral("张三");
        t.destination = QStringLiteral("市政府");
        t.cause = QStringLiteral("开会");
        // Second 59 shows that [ccsj] cuts to the minute and does not round: the text says 10:20,
        // not 10:21.
        t.when = QDateTime(QDate(2026, 3, 31), QTime(10, 20, 59));
        const QString company = QStringLiteral("景辕公司");
        QCOMPARE(forDriver ? Trips::driverText(templ, t, "138", company) : Trips::passengerText(templ, t, "139", company), filled);
    }

    // ---- the window

    void leavingTheVehicleField_data() {
        QTest::addColumn<QString>("carStatus");
        QTest::addColumn<int>("earlierTrips");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("reading");
        QTest::newRow("in the workshop") << QStringLiteral("维修") << 0
                                         << QStringLiteral("对不起,该车辆当前处于〖维修〗状态,不能出车!") << QString();
        QTest::newRow("out") << QStringLiteral("出车") << 0 << QStringLiteral("对不起,该车辆当前处于〖出车〗状态,不能出车!")
                             << QString();
        QTest::newRow("first trip: the initial reading") << QStringLiteral("可用") << 0 << QString() << "1000";
        // The loop in the test writes two trips: first one dated yesterday with return reading
        // 1700, then one dated four days ago with 1600. The second has the higher key, so 1600 is
        // offered even though its date is older.
        QTest::newRow("later trip: the return reading of the newest row") << QStringLiteral("可用") << 2 << QString() << "1600";
    }
    void leavingTheVehicleField() {
        QFETCH(QString, carStatus);
        QFETCH(int, earlierTrips);
        QFETCH(QString, message);
        QFETCH(QString, reading);
        const qint64 driver = staff("D1", QStringLiteral("李四"), "13900000001", true);
        const qint64 c = car(QStringLiteral("京A1"), carStatus, 1000, driver);
        for (int i = 0; i < earlierTrips; ++i)  // the newest row is dated earlier: it counts all the same
            pastTrip(c, m_now.addDays(-1 - 3 * i), 1000 + 300 * i, 1700 - 100 * i);
        ScriptedMessages msgs;
        Tfm_CCGLEdit w;
        w.show();
        chooseVehicle(w, QStringLiteral("京A1"));
        // A refused vehicle leaves no trace in the form: the text is emptied, CARID is null and
        // the focus is back in the field for another try.
        if (!message.isEmpty()) {
            QCOMPARE(msgs.texts(), QStringList{message});
            QCOMPARE(edit(w, "edt_CarNo")->text(), QString());
            QVERIFY(w.value("CARID").isNull());
            QCOMPARE(w.focusWidget(), edit(w, "edt_CarNo"));
            return;
        }
        QCOMPARE(msgs.texts(), QStringList());
        QCOMPARE(w.value("CARID").toLongLong(), c);
        QCOMPARE(edit(w, "edt_CCLC")->text(), reading);
        QCOMPARE(edit(w, "edt_DriverName")->text(), QStringLiteral("李四"));
        QCOMPARE(w.value("DRIVERID").toLongLong(), driver);
    }

    // Availability and odometer on saving a new dispatch, as one table.
    void savingChecksTheReading_data() {
        QTest::addColumn<QList<int>>("earlier");  // pairs of (days before now, return reading)
        QTest::addColumn<int>("daysBack");       // the dispatch's day, days before now
        QTest::addColumn<QString>("reading");
        QTest::addColumn<QString>("message");   // empty: saved
        const QString initial = QStringLiteral("对不起,当前出车里程不能小于初始里程〖1000〗!");
        // Half a unit below the limit, so a reading cut or rounded to a whole number before the
        // comparison could slip through as 1000.
        QTest::newRow("first trip below the initial reading") << QList<int>{} << 0 << "999.5" << initial;
        QTest::newRow("first trip at the initial reading") << QList<int>{} << 0 << "1000" << QString();
        QTest::newRow("below the last return") << QList<int>{5, 1500} << 0 << "1499"
                                               << QStringLiteral("对不起,当前出车里程不能小于上次回车里程〖1500〗!");
        // Equal is allowed: the limit is the lowest reading accepted, here 1500 after a return at
        // 1500.
        QTest::newRow("at the last return") << QList<int>{5, 1500} << 0 << "1500" << QString();
        // The dispatch, 6 days back, falls between trips 10 and 3 days back. The limit is the 1200
        // of the earlier one, so 1300 passes although the vehicle has since returned with 1500.
        QTest::newRow("back-dated: the trip before that time counts")
            << QList<int>{10, 1200, 3, 1500} << 6 << "1300" << QString();
        QTest::newRow("back-dated below the trip before")
            << QList<int>{10, 1200, 3, 1500} << 6 << "1100" << QStringLiteral("对不起,当前出车里程不能小于上次回车里程〖1200〗!");
        // Twelve days back lies before the trip of ten days ago, so no earlier return applies and
        // the limit is the initial 1000; 900 fails against that, not against 1200.
        QTest::newRow("back-dated before every trip: the initial reading")
            << QList<int>{10, 1200} << 12 << "900" << initial;
    }
    void savingChecksTheReading() {
        QFETCH(QList<int>, earlier);
        QFETCH(int, daysBack);
        QFETCH(QString, reading);
        QFETCH(QString, message);
        const qint64 c = car(QStringLiteral("京A1"), QStringLiteral("可用"), 1000);
        // Walks the flat list two entries at a time: {10, 1200, 3, 1500} makes two trips. An empty
        // list makes none.
        for (int i = 0; i + 1 < earlier.size(); i += 2)
            pastTrip(c, m_now.addDays(-earlier[i]), 0, earlier[i + 1]);
        ScriptedMessages msgs;
        Tfm_CCGLEdit w;
        w.show();
        chooseVehicle(w, QStringLiteral("京A1"));
        // The date changes after the vehicle has filled in a reading, and that reading is then
        // overtyped. The check on saving must therefore work from the day and reading now in the
        // form.
        w.outDate()->setDate(m_now.date().addDays(-daysBack));
        typing::type(edit(w, "edt_CCLC"), reading);
        w.btn_Save->click();
        if (message.isEmpty()) {
            QCOMPARE(msgs.texts(), QStringList{QStringLiteral("操作成功!")});
            // Two list entries make one earlier trip, plus the one just saved.
            QCOMPARE(trips(), earlier.size() / 2 + 1);
            QCOMPARE(status(c), QStringLiteral("出车"));
            // Trips from pastTrip() have a return date, so this finds just the new one.
            const db::RowSet r = con().select("SELECT DTDATE,CCLC,YCTYPE FROM TCCGL WHERE SCDATE IS NULL");
            // Moving the date leaves the time of day as the clock gave it, seconds included.
            QCOMPARE(r.value(0, "DTDATE").toDateTime(), QDateTime(m_now.date().addDays(-daysBack), m_now.time()));
            QCOMPARE(Formats::toDecimal(r.value(0, "CCLC")), *db::Decimal::parse(reading));  // the typed reading, stored
            QCOMPARE(r.text(0, "YCTYPE"), QStringLiteral("职员"));
        } else {
            // After a refusal nothing may have been written, the vehicle is still free, and the
            // window stays open so the reading can be corrected.
            QCOMPARE(msgs.texts(), QStringList{message});
            QCOMPARE(trips(), earlier.size() / 2);
            QCOMPARE(status(c), QStringLiteral("可用"));
            QVERIFY(w.isVisible());
        }
    }

    void requestNumberRule_data() {
        QTest::addColumn<QString>("code");  // empty: no row
        QTest::addColumn<bool>("withRequest");
        QTest::addColumn<bool>("saved");
        QTest::newRow("no row") << QString() << false << true;
        QTest::newRow("code 0") << "0" << false << true;
        QTest::newRow("code 1 without request") << "1" << false << false;
        // A second code that also demands a request, so the rule is not a plain comparison with 1.
        QTest::newRow("code 10 without request") << "10" << false << false;
        QTest::newRow("code 1 with request") << "1" << true << true;
    }
    void requestNumberRule() {
        QFETCH(QString, code);
        QFETCH(bool, withRequest);
        QFETCH(bool, saved);
        // No row at all is a case of its own and must behave like code 0: saving without a request
        // is allowed.
        if (!code.isEmpty())
            con().execute("INSERT INTO TDICTIONARY (CCODE,CODE,NAME,STOP) VALUES ('SYS_SP',?,'出车须有申请单',0)", {code});
        staff("R1", QStringLiteral("张三"), "13800000001");
        // Status 1 with agreement 1 is a request that may be dispatched. The number 7 is what the
        // test types.
        fx().request(7, "R1", "x", 1, 1);
        car(QStringLiteral("京A1"));
        ScriptedMessages msgs;
        Tfm_CCGLEdit w;
        w.show();
        chooseVehicle(w, QStringLiteral("京A1"));
        if (withRequest)
            typing::typeAndLeave(edit(w, "edt_BillNo"), "7");
        w.btn_Save->click();
        QCOMPARE(msgs.texts(), QStringList{saved ? QStringLiteral("操作成功!") : QStringLiteral("对不起,申请单号不能为空!")});
        // The refusal must come before the write, so no trip exists when the number is missing.
        QCOMPARE(trips(), saved ? 1 : 0);
    }

    // Taking a request copies what it says about the passenger and the trip, not its vehicle;
    // saving marks it dispatched by the new trip.
    void takingARequest() {
        staff("R1", QStringLiteral("张三"), "13800000001");
        const qint64 req = fx().request(7, "R1", "x", 1, 1);
        // DEPTNAME in the request stays 办公室. The 车队办 expected further down can thus come only
        // through a department key, not from the copied text.
        con().execute("UPDATE TUSEQUESTION SET DEPTID=?,CMEMO='带资料' WHERE AUTOID=?", {m_dept, req});
        car(QStringLiteral("京A1"));
        ScriptedMessages msgs;
        Tfm_CCGLEdit w;
        w.show();
        auto* kind = checkedCast<QComboBox>(w.field("cmb_YCType"));
        // Set to guest beforehand, so that 职员 below shows the request's value replacing a
        // different one.
        kind->setCurrentIndex(0);  // 贵宾
        chooseVehicle(w, QStringLiteral("京A1"));
        typing::typeAndLeave(edit(w, "edt_BillNo"), "7");
        QCOMPARE(msgs.texts(), QStringList());
        QCOMPARE(w.value("APPID").toLongLong(), req);
        // The fixture stored R1 in the request's USENAME too, so the name shown here has been
        // looked up from the staff row with that code.
        QCOMPARE(edit(w, "edt_UseName")->text(), QStringLiteral("张三"));
        QCOMPARE(kind->currentText(), QStringLiteral("职员"));
        QCOMPARE(edit(w, "edt_DeptName")->text(), QStringLiteral("车队办"));
        QCOMPARE(edit(w, "edt_Destination")->text(), QStringLiteral("市政府"));
        QCOMPARE(edit(w, "edt_Cause")->text(), QStringLiteral("开会"));
        QCOMPARE(w.value("OUTMEMO").toString(), QStringLiteral("带资料"));
        // Emptying the number names no request; the copied fields stay.
        typing::typeAndLeave(edit(w, "edt_BillNo"), QString());
        QVERIFY(w.value("APPID").isNull());
        QCOMPARE(edit(w, "edt_Cause")->text(), QStringLiteral("开会"));
        // The number is entered again because clearing it dropped APPID; saving now would
        // otherwise write a trip without the request.
        typing::typeAndLeave(edit(w, "edt_BillNo"), "7");
        w.btn_Save->click();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("操作成功!")});
        const qint64 trip = con().scalar("SELECT AUTOID FROM TCCGL").toLongLong();
        const db::RowSet r = con().select("SELECT STATUS,CCDID FROM TUSEQUESTION WHERE AUTOID=?", {req});
        // Status 2 and CCDID go together: the request is marked dispatched and points to the trip
        // that took it.
        QCOMPARE(r.int64(0, "STATUS"), 2);
        QCOMPARE(r.int64(0, "CCDID"), trip);
        QCOMPARE(con().scalar("SELECT BILLNO FROM TCCGL").toLongLong(), 7);
    }

    // A dispatch is in the operation log: the trip, the request it takes and the vehicle it
    // sends out, each named with the signed-in user and this workstation.
    void dispatchIsLogged() {
        staff("R1", QStringLiteral("张三"), "13800000001");
        const qint64 req = fx().request(7, "R1", "x", 1, 1);
        const qint64 carId = car(QStringLiteral("京A1"));
        // Comes after the seeding, so that the rows compared below belong to the dispatch alone.
        con().execute("DELETE FROM TAUDITLOG");
        ScriptedMessages msgs;
        Tfm_CCGLEdit w;
        w.show();
        chooseVehicle(w, QStringLiteral("京A1"));
        typing::typeAndLeave(edit(w, "edt_BillNo"), "7");
        w.btn_Save->click();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("操作成功!")});
        const qint64 trip = con().scalar("SELECT AUTOID FROM TCCGL").toLongLong();
        // Sorting by table name fixes the positions: TCAR is row 0, TCCGL row 1 and TUSEQUESTION
        // row 2. The checks on CHANGES below rely on this.
        const db::RowSet r = con().select("SELECT TABLENAME, RECKEY, ACTION, USERCODE, HOSTNAME, CHANGES FROM TAUDITLOG "
                                          "ORDER BY TABLENAME");
        QStringList seen;
        for (int i = 0; i < r.rowCount(); ++i) {
            QCOMPARE(r.text(i, "USERCODE"), QStringLiteral("ADMIN"));
            QCOMPARE(r.text(i, "HOSTNAME"), OperatorContext::workstation());
            seen << r.text(i, "TABLENAME") + u' ' + r.text(i, "RECKEY") + u' ' + r.text(i, "ACTION");
        }
        // One click on Save must give exactly these three entries: the vehicle and the request
        // updated (U), the trip inserted (I).
        QCOMPARE(seen, (QStringList{QStringLiteral("TCAR %1 U").arg(carId), QStringLiteral("TCCGL %1 I").arg(trip),
                                    QStringLiteral("TUSEQUESTION %1 U").arg(req)}));
        // CHANGES gives the old value before ">" and the new one after it, so the vehicle went
        // from 可用 to 出车.
        QVERIFY2(r.text(0, "CHANGES").contains(QStringLiteral("STATUS=2:可用>2:出车|")), qPrintable(r.text(0, "CHANGES")));
        QVERIFY2(r.text(2, "CHANGES").contains(QStringLiteral("STATUS=#1>#2|")), qPrintable(r.text(2, "CHANGES")));
    }

    // Text that is no request number opens the request chooser, modal; cancelled, no request.
    void typedTextThatIsNoNumber() {
        car(QStringLiteral("京A1"));
        ScriptedMessages msgs;
        Tfm_CCGLEdit w;
        w.show();
        QString opened;
        bool modal = false;
        // Has to exist before the field is left, because the chooser opens during that call. Name
        // and modality are copied out here and compared once the dialog is done with.
        ExpectDialog dialog1([&](QDialog* d) {
            opened = d->objectName();
            modal = QApplication::activeModalWidget() == d;
        });
        typing::typeAndLeave(edit(w, "edt_BillNo"), QStringLiteral("七号"));
        QCOMPARE(opened, QStringLiteral("fm_UseDJList"));
        QVERIFY(modal);
        // The text that matched no number is taken out of the field, so the form does not show a
        // request it does not have.
        QCOMPARE(edit(w, "edt_BillNo")->text(), QString());
        QVERIFY(w.value("APPID").isNull());
        QCOMPARE(msgs.texts(), QStringList());
    }

    // Two workstations dispatch the same vehicle: the second gets the availability message,
    // writes no trip and queues nothing.
    void oneVehicleFromTwoWorkstations() {
        const qint64 passenger = staff("R1", QStringLiteral("张三"), "13800000001", false, "dev-r1");
        Q_UNUSED(passenger);
        const qint64 c = car(QStringLiteral("京A1"), QStringLiteral("可用"), 100);
        // Template, switches and a reachable passenger are all in place, so the empty queues
        // checked at the end are due to the refusal and not to missing settings.
        SmsQueue::storeTemplate("YCRCCSMS", QStringLiteral("[cph]出车"));
        boxes(true);
        ScriptedMessages msgs;
        Tfm_CCGLEdit w;
        w.show();
        chooseVehicle(w, QStringLiteral("京A1"));
        typing::typeAndLeave(edit(w, "edt_UseName"), QStringLiteral("张三"));
        QCOMPARE(msgs.texts(), QStringList());
        {
            // The window accepted the vehicle while it was free. The other workstation's trip
            // arrives after that, so the refusal can come only from a new check on saving.
            db::Connection other;
            other.open(m_db.params());
            other.execute("INSERT INTO TCCGL (CARID,DTDATE,CCLC) VALUES (?,?,100)", {c, m_now});
            other.close();
        }
        w.btn_Save->click();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("对不起,该车辆当前处于〖出车〗状态,不能出车!")});
        // The single trip is the other workstation's.
        QCOMPARE(trips(), 1);
        QCOMPARE(fx().count("TSMSTASK"), 0);
        QCOMPARE(fx().count("TAPPTS"), 0);
        // The vehicle is cleared as when it is refused on leaving the field, and the window stays
        // open so another can be chosen.
        QCOMPARE(edit(w, "edt_CarNo")->text(), QString());
        QVERIFY(w.isVisible());
    }

    // The write itself decides under the lock, whatever the window saw before.
    void writeRechecksUnderTheLock_data() {
        // Says what the other connection does: the words "trip" and "reading" stand for inserts
        // made in the test, an empty text for nothing, and anything else is run as SQL as it
        // stands.
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("message");
        QTest::newRow("vehicle dispatched") << "trip" << int(Trips::WriteResult::VehicleRefused)
                                            << QStringLiteral("对不起,该车辆当前处于〖出车〗状态,不能出车!");
        QTest::newRow("vehicle into the workshop") << "UPDATE TCAR SET STATUS='维修'" << int(Trips::WriteResult::VehicleRefused)
                                                   << QStringLiteral("对不起,该车辆当前处于〖维修〗状态,不能出车!");
        QTest::newRow("request closed") << "UPDATE TUSEQUESTION SET STOP=1" << int(Trips::WriteResult::RequestRefused)
                                        << QStringLiteral("对不起,当前用车申请单已为关闭状态!");
        QTest::newRow("request agreement withdrawn") << "UPDATE TUSEQUESTION SET DDCHECK=0"
                                                     << int(Trips::WriteResult::RequestRefused)
                                                     << QStringLiteral("对不起,当前用车申请单领导未同意,不能出车!");
        QTest::newRow("request deleted") << "DELETE FROM TUSEQUESTION" << int(Trips::WriteResult::RequestRefused)
                                         << QStringLiteral("对不起,当前用车申请单已被删除!");
        // The later return reads 900 and the record being written has 500, so the reading is below
        // the limit although it was fine against the vehicle's initial 100.
        QTest::newRow("a later return raised the reading") << "reading" << int(Trips::WriteResult::ReadingRefused)
                                                            << QStringLiteral("对不起,当前出车里程不能小于上次回车里程〖900〗!");
        QTest::newRow("nothing happened") << QString() << int(Trips::WriteResult::Done) << QString();
    }
    void writeRechecksUnderTheLock() {
        QFETCH(QString, elsewhere);
        QFETCH(int, outcome);
        QFETCH(QString, message);
        staff("R1", QStringLiteral("张三"), "13800000001");
        const qint64 req = fx().request(7, "R1", "x", 1, 1);
        const qint64 c = car(QStringLiteral("京A1"), QStringLiteral("可用"), 100);
        // Built without the window, so none of the window's own checks can refuse first and the
        // outcome is that of writeDispatch() alone. Key "-1" gives a new record.
        EditRecord rec(Datasets::get("dst_CCGLEdit"));
        rec.load(con(), "-1");
        rec.setValue("CARID", c);
        rec.setValue("DTDATE", m_now);
        // Chosen between 100 and 900: accepted against the initial reading, refused after the
        // return that the "reading" case adds.
        rec.setValue("CCLC", 500);
        rec.setValue("APPID", req);
        rec.setValue("BILLNO", 7);
        {
            db::Connection other;
            other.open(m_db.params());
            // One minute earlier and without a return, so the vehicle is out at the time of the
            // write.
            if (elsewhere == "trip")
                other.execute("INSERT INTO TCCGL (CARID,DTDATE,CCLC) VALUES (?,?,100)", {c, m_now.addSecs(-60)});
            else if (elsewhere == "reading")
                pastTrip(c, m_now.addDays(-1), 100, 900, &other);
            else if (!elsewhere.isEmpty())
                other.execute(elsewhere);
            other.close();
        }
        // Counted after the other workstation's changes; in the "trip" and "reading" cases it
        // already includes a row that is not ours.
        const int before = trips();
        const QList<SmsQueue::Message> sms{{"13800000001", QStringLiteral("出车")}};
        const Trips::WriteResult r = Trips::writeDispatch(con(), rec, sms, {});
        QCOMPARE(int(r.outcome), outcome);
        QCOMPARE(r.message, message);
        // Holds for refusals as well as for success: the transaction must be ended on each path,
        // or its lock would stay and block the next write.
        QVERIFY(!con().inTransaction());
        if (outcome == Trips::WriteResult::Done) {
            // On success the record takes on the key of the inserted trip, and the request points
            // to that same key.
            QVERIFY(!rec.isNew());
            QCOMPARE(trips(), before + 1);
            QCOMPARE(fx().count("TSMSTASK"), 1);
            QCOMPARE(con().scalar("SELECT CCDID FROM TUSEQUESTION WHERE AUTOID=?", {req}).toLongLong(),
                     rec.key().toLongLong());
        } else {
            // After a refusal the record still counts as new, so a second attempt inserts and does
            // not update a trip that was never written.
            QVERIFY(rec.isNew());
            QCOMPARE(trips(), before);
            QCOMPARE(fx().count("TSMSTASK"), 0);
        }
    }

    // One request dispatched twice: the second dispatch is refused, the request keeps the first trip.
    void oneRequestTwice() {
        staff("R1", QStringLiteral("张三"), "13800000001");
        const qint64 req = fx().request(7, "R1", "x", 1, 1);
        car(QStringLiteral("京A1"));
        // The other trip uses a different vehicle, so 京A1 stays available and the request is the
        // one thing that can cause the refusal.
        const qint64 other1 = car(QStringLiteral("京B2"));
        ScriptedMessages msgs;
        Tfm_CCGLEdit w;
        w.show();
        chooseVehicle(w, QStringLiteral("京A1"));
        typing::typeAndLeave(edit(w, "edt_BillNo"), "7");
        // Confirms that the window had taken the request while it was still open, before the other
        // trip claims it.
        QCOMPARE(w.value("APPID").toLongLong(), req);
        qint64 first = 0;
        {
            db::Connection other;
            other.open(m_db.params());
            // The fixture works on whichever connection it is given; here it writes as the second
            // workstation, and the database marks the request dispatched by this trip.
            first = RequestFixture{other}.trip(other1, req);
            other.close();
        }
        w.btn_Save->click();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("对不起,当前用车申请单已经出车,不能再次出车!")});
        QCOMPARE(trips(), 1);
        // The refused dispatch must not replace the link to the first trip.
        QCOMPARE(con().scalar("SELECT CCDID FROM TUSEQUESTION WHERE AUTOID=?", {req}).toLongLong(), first);
        // The vehicle of the refused dispatch is looked up by plate and must still be free.
        QCOMPARE(status(con().scalar("SELECT AUTOID FROM TCAR WHERE CODE=?", {QStringLiteral("京A1")}).toLongLong()),
                 QStringLiteral("可用"));
    }

    // The four notices of a new dispatch.
    void fourNotices() {
        staff("R1", QStringLiteral("张三"), "13800000001", false, "dev-r1");
        const qint64 driver = staff("D1", QStringLiteral("李四"), "13900000001", true, "dev-d1");
        car(QStringLiteral("京A1"), QStringLiteral("可用"), 100, driver);
        // Contains [ycr], which is a placeholder for the driver's text and not for the
        // passenger's, so the expected message keeps it unfilled.
        SmsQueue::storeTemplate("YCRCCSMS", QStringLiteral("[ycr]您好,[cph]由[jsy]([jsydh])驾驶,[ccsj]出发"));
        SmsQueue::storeTemplate("SJCCSMS", QStringLiteral("请于[ccsj]接[ycr]([ycrdh])去[mdd],[gsm]"));
        boxes(true);
        ScriptedMessages msgs;
        Tfm_CCGLEdit w;
        w.show();
        // The window takes the stored switches when it opens; the signed-in administrator may also
        // use the repeat button.
        QVERIFY(w.chk_SMSYCR->isChecked() && w.chk_TSSJ->isChecked() && w.btn_RepushSJ->isEnabled());
        chooseVehicle(w, QStringLiteral("京A1"));
        // The typed name is matched to the staff row, which supplies the department here and the
        // phone and device for the notices later.
        typing::typeAndLeave(edit(w, "edt_UseName"), QStringLiteral("张三"));
        QCOMPARE(edit(w, "edt_DeptName")->text(), QStringLiteral("车队办"));
        typing::typeAndLeave(edit(w, "edt_Destination"), QStringLiteral("机场"));
        w.btn_Save->click();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("操作成功!")});
        QCOMPARE(trips(), 1);
        // Each text carries the other person's phone: the passenger is told the driver's number
        // and the driver the passenger's.
        QCOMPARE(queued(), (QStringList{QStringLiteral("13800000001|[ycr]您好,京A1由李四(13900000001)驾驶,2026-03-31 10:20出发"),
                                        QStringLiteral("13900000001|请于2026-03-31 10:20接张三(13800000001)去机场,景辕公司")}));
        // The push wording is fixed and takes nothing from the templates. The two contents differ
        // in order, each naming the other person first.
        QCOMPARE(pushed(), (QStringList{QStringLiteral("李四|dev-d1|出车提示|用车人：张三 13800000001，车牌：京A1，驾驶员：李四，"
                                                       "目的地：机场，时间：2026-03-31 10:20"),
                                        QStringLiteral("张三|dev-r1|出车提示|驾驶员：李四 13900000001，车牌：京A1，用车人：张三，"
                                                       "目的地：机场，时间：2026-03-31 10:20")}));
    }

    // A VIP guest gets the text message, looked up among the guests, but never a push notice;
    // a stopped guest is never found.
    void vipPassenger_data() {
        QTest::addColumn<int>("stopped");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("guest") << 0 << QStringList{QStringLiteral("13700000001|您好,京A1")};
        QTest::newRow("stopped guest") << 1 << QStringList{};
    }
    void vipPassenger() {
        QFETCH(int, stopped);
        QFETCH(QStringList, texts);
        // Guest and staff member share a name but have different phones, 137… and 136…, so the
        // number in the queue shows which table was searched.
        con().execute("INSERT INTO TGBXX (CODE,NAME,MOBILE,STOP) VALUES ('G1','王总','13700000001',?)", {stopped});
        staff("G1", QStringLiteral("王总"), "13600000000", false, "dev-staff");  // a staff member of the same name
        car(QStringLiteral("京A1"));
        SmsQueue::storeTemplate("YCRCCSMS", QStringLiteral("您好,[cph]"));
        boxes(true);
        ScriptedMessages msgs;
        Tfm_CCGLEdit w;
        w.show();
        chooseVehicle(w, QStringLiteral("京A1"));
        // Index 0 is 贵宾. The kind must be set before the name is typed, because changing it
        // empties the passenger field.
        checkedCast<QComboBox>(w.field("cmb_YCType"))->setCurrentIndex(0);
        typing::typeAndLeave(edit(w, "edt_UseName"), QStringLiteral("王总"));
        w.btn_Save->click();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("操作成功!")});
        // For the stopped guest the list is empty, yet the dispatch itself was saved: an unknown
        // phone costs the text message, not the trip.
        QCOMPARE(queued(), texts);
        // The staff member of the same name has a device, so a lookup among the staff would show
        // up here as a row.
        QCOMPARE(fx().count("TAPPTS"), 0);
        QCOMPARE(con().scalar("SELECT YCTYPE FROM TCCGL").toString(), QStringLiteral("贵宾"));
    }

    // The trip and its notices stand or fall together.
    void noticesRollBackWithTheTrip_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("message");
        QTest::newRow("text message refused") << "TSMSTASK" << QStringLiteral("对不起,写短信或推送表失败!");
        QTest::newRow("push notice refused") << "TAPPTS" << QStringLiteral("对不起,写短信或推送表失败!");
        QTest::newRow("trip refused") << "TCCGL" << QStringLiteral("写数据表失败,\r");
    }
    void noticesRollBackWithTheTrip() {
        QFETCH(QString, table);
        QFETCH(QString, message);
        staff("R1", QStringLiteral("张三"), "13800000001", false, "dev-r1");
        const qint64 driver = staff("D1", QStringLiteral("李四"), "13900000001", true, "dev-d1");
        const qint64 c = car(QStringLiteral("京A1"), QStringLiteral("可用"), 100, driver);
        SmsQueue::storeTemplate("YCRCCSMS", QStringLiteral("[cph]"));
        SmsQueue::storeTemplate("SJCCSMS", QStringLiteral("[cph]"));
        boxes(true);
        // A trigger that raises an exception on insert makes the chosen table refuse its row in
        // the middle of the save. The exception is created first because the trigger refers to it,
        // and is dropped last for the same reason.
        con().execute("CREATE EXCEPTION E_TEST_REFUSED 'refused by the test'");
        con().execute("CREATE TRIGGER T_TEST_REFUSE FOR " + table +
                      " ACTIVE BEFORE INSERT POSITION 0 AS BEGIN EXCEPTION E_TEST_REFUSED; END");
        ScriptedMessages msgs;
        Tfm_CCGLEdit w;
        w.show();
        chooseVehicle(w, QStringLiteral("京A1"));
        typing::typeAndLeave(edit(w, "edt_UseName"), QStringLiteral("张三"));
        w.btn_Save->click();
        // Removed before the first check. A failing QCOMPARE returns at once and would leave the
        // trigger in the database, refusing inserts in the tests that follow.
        con().execute("DROP TRIGGER T_TEST_REFUSE");
        con().execute("DROP EXCEPTION E_TEST_REFUSED");
        QCOMPARE(msgs.texts().size(), 1);
        // Just the beginning is compared, because the text of the database error may follow it.
        QVERIFY2(msgs.last().startsWith(message), qPrintable(msgs.last()));
        // In the notice cases the trip had no fault of its own; it must be gone all the same, and
        // the vehicle free again.
        QCOMPARE(trips(), 0);
        QCOMPARE(fx().count("TSMSTASK"), 0);
        QCOMPARE(fx().count("TAPPTS"), 0);
        QCOMPARE(status(c), QStringLiteral("可用"));
        if (table == "TCCGL")
            return;  // a refused row closes the window as every editor does
        QVERIFY(w.isVisible());
        // The same window is saved a second time with nothing retyped. One trip, two texts and two
        // push notices show that the failed attempt left neither rows nor a half-saved record
        // behind.
        msgs.clear();
        w.btn_Save->click();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("操作成功!")});
        QCOMPARE(trips(), 1);
        QCOMPARE(queued(), (QStringList{QStringLiteral("13800000001|京A1"), QStringLiteral("13900000001|京A1")}));
        QCOMPARE(fx().count("TAPPTS"), 2);
    }

    // Without right 020114 the boxes are cleared and nothing is sent, whatever the settings say.
    void noticesNeedTheRight() {
        staff("R1", QStringLiteral("张三"), "13800000001", false, "dev-r1");
        car(QStringLiteral("京A1"));
        SmsQueue::storeTemplate("YCRCCSMS", QStringLiteral("[cph]"));
        boxes(true);
        // The administrator is replaced by an ordinary user for the rest of this test, and that
        // user gets a single right, 020101.
        const ScopedUser clerk(*m_dm, QStringLiteral("U1"));
        fx().user("U1");
        fx().grant("U1", "020101");
        ScriptedMessages msgs;
        Tfm_CCGLEdit w;
        w.show();
        // Clearing alone would not do: the boxes must also be disabled, or the user could tick
        // them again.
        for (QCheckBox* b : {w.chk_SMSYCR, w.chk_TSYCR, w.chk_SMSSJ, w.chk_TSSJ})
            QVERIFY(!b->isChecked() && !b->isEnabled());
        QVERIFY(!w.btn_RepushYCR->isEnabled());
        chooseVehicle(w, QStringLiteral("京A1"));
        typing::typeAndLeave(edit(w, "edt_UseName"), QStringLiteral("张三"));
        w.btn_Save->click();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("操作成功!")});
        // The stored switches are on, and passenger and template are ready, so the missing right
        // is what keeps the queues empty.
        QCOMPARE(fx().count("TSMSTASK"), 0);
        QCOMPARE(fx().count("TAPPTS"), 0);
        // The settings were not touched.
        QVERIFY(IniFile().readBool("SysSet", "SMSSendYCR"));
    }

    // After a new dispatch the sheet 04010 is offered when the setting asks for it.
    void printQuestion_data() {
        QTest::addColumn<bool>("slip");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("printed");
        QTest::newRow("setting off: no question") << false << false << QStringList{QStringLiteral("操作成功!")} << false;
        QTest::newRow("declined") << true << false
                                  << QStringList{QStringLiteral("操作成功!"), QStringLiteral("请确认是否打印出车登记单")} << false;
        QTest::newRow("printed") << true << true
                                 << QStringList{QStringLiteral("操作成功!"), QStringLiteral("请确认是否打印出车登记单")} << true;
    }
    void printQuestion() {
        QFETCH(bool, slip);
        QFETCH(bool, yes);
        QFETCH(QStringList, messages);
        QFETCH(bool, printed);
        car(QStringLiteral("京A1"));
        m_dm->changeSession([&](Session& s) { s.PrintDispatchSlip = slip; });
        std::optional<ListPrintJob> job;
        // Stands in for the printing and keeps the job for the checks below.
        ListPrinting::setHandler([&](const ListPrintJob& j, QWidget*) { job = j; });
        ScriptedMessages msgs;
        // An answer is scripted just when the question is expected; with the setting off, none may
        // be asked.
        if (slip)
            msgs.answer(yes);
        {
            // The window is closed by the end of this block, so the job checked afterwards must
            // carry its rows itself and not read them from the form.
            Tfm_CCGLEdit w;
            w.show();
            chooseVehicle(w, QStringLiteral("京A1"));
            w.btn_Save->click();
        }
        // Taken out before the checks, because the handler refers to the local `job` and would
        // outlive it if a check ended the test early.
        ListPrinting::setHandler({});
        QCOMPARE(msgs.texts(), messages);
        QCOMPARE(job.has_value(), printed);
        if (!printed)
            return;
        QCOMPARE(job->reportCode, QStringLiteral("04010"));
        QCOMPARE(job->fieldSets.size(), 1);
        QCOMPARE(job->fieldSets[0].name, QStringLiteral("出车登记单字段"));
        QCOMPARE(job->fieldSets[0].rows.text(0, "CARNO"), QStringLiteral("京A1"));
        // The sheet shows the trip under its stored key, so it is put together after the insert,
        // not from the unsaved form.
        QCOMPARE(job->fieldSets[0].rows.value(0, "AUTOID").toLongLong(), con().scalar("SELECT AUTOID FROM TCCGL").toLongLong());
        QCOMPARE(job->variables.value(QStringLiteral("操作员")), QStringLiteral("管理员"));
    }

    // Saving changes to a dispatch re-checks nothing and sends nothing.
    void editingADispatch() {
        // The vehicle's initial reading is 1000 and the stored trip left with 5, and the vehicle
        // is out. A new dispatch would be refused on both counts, so a successful save shows that
        // neither check is made.
        const qint64 c = car(QStringLiteral("京A1"), QStringLiteral("可用"), 1000);
        staff("R1", QStringLiteral("张三"), "13800000001", false, "dev-r1");
        const qint64 trip = con()
                                .select("INSERT INTO TCCGL (CARID,DTDATE,CCLC,USENAME,YCTYPE,YJFH) VALUES (?,?,5,'张三','职员',?) "
                                        "RETURNING AUTOID",
                                        {c, m_now.addDays(-1), m_now.addDays(1)})
                                .int64(0, "AUTOID");
        // Inserting the trip has already set the vehicle to 出车; the test did not write that state
        // itself.
        QCOMPARE(status(c), QStringLiteral("出车"));
        SmsQueue::storeTemplate("YCRCCSMS", QStringLiteral("[cph]"));
        boxes(true);
        ScriptedMessages msgs;
        Tfm_CCGLEdit w;
        // Mode and key are set before show(), and in this mode the key is that of the trip.
        w.EditMode = Tfm_CCGLEdit::Edit;
        w.RecordKey = QString::number(trip);
        w.show();
        QVERIFY(edit(w, "edt_CarNo")->isReadOnly());
        QVERIFY(!w.findChild<QToolButton*>("btn_CarNo")->isVisible());
        QVERIFY(w.btn_Print->isEnabled());
        QCOMPARE(w.outDate()->date(), m_now.date().addDays(-1));
        QCOMPARE(w.backDate()->date(), m_now.date().addDays(1));
        typing::typeAndLeave(edit(w, "edt_Destination"), QStringLiteral("机场"));
        // An emptied return date must reach the row as null, not as the old value.
        w.backDate()->clear();
        w.btn_Save->click();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("操作成功!")});
        const db::RowSet r = con().select("SELECT DESTINATION,CCLC,YJFH,DTDATE FROM TCCGL");
        QCOMPARE(r.text(0, "DESTINATION"), QStringLiteral("机场"));
        QVERIFY(r.value(0, "YJFH").isNull());
        // The start time keeps its 30 seconds through loading and saving, although the notices
        // show minutes only.
        QCOMPARE(r.value(0, "DTDATE").toDateTime(), m_now.addDays(-1));
        QCOMPARE(fx().count("TSMSTASK"), 0);
        QCOMPARE(fx().count("TAPPTS"), 0);
    }

    // The form is as tall as its fields: no empty band between the notices and the buttons.
    void formHasNoEmptyBand() {
        ScriptedMessages msgs;
        Tfm_CCGLEdit w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::qWait(20);  // the form takes the size its fields ask for once they are built
        auto* notices = w.findChild<QWidget*>(QStringLiteral("pnl_Notice"));
        QVERIFY(notices);
        // Both edges are converted to the window's coordinates, because each widget's own position
        // is relative to its parent and the two could not be subtracted.
        const int noticesBottom = notices->mapTo(&w, QPoint(0, notices->height())).y();
        const int buttonsTop = w.btn_Save->mapTo(&w, QPoint(0, 0)).y();
        // The bound leaves room for margins and spacing; the actual gap is printed when the check
        // fails.
        QVERIFY2(buttonsTop - noticesBottom < 40, qPrintable(QString::number(buttonsTop - noticesBottom)));
        QVERIFY(w.findChild<QWidget*>(QStringLiteral("edt_OutMemo"))->height() >= 40);
    }

    // A vehicle refused after another was accepted takes the driver the first one filled.
    void refusedVehicleClearsItsDriver() {
        const qint64 driver = staff("D1", QStringLiteral("李四"), "13900000001", true);
        car(QStringLiteral("京A1"), QStringLiteral("可用"), 100, driver);
        // Has the same driver as the accepted vehicle, so an empty driver field also shows that a
        // refused vehicle brings in no driver of its own.
        car(QStringLiteral("京A2"), QStringLiteral("维修"), 100, driver);
        ScriptedMessages msgs;
        Tfm_CCGLEdit w;
        w.show();
        chooseVehicle(w, QStringLiteral("京A1"));
        QCOMPARE(edit(w, "edt_DriverName")->text(), QStringLiteral("李四"));
        chooseVehicle(w, QStringLiteral("京A2"));
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("对不起,该车辆当前处于〖维修〗状态,不能出车!")});
        QCOMPARE(edit(w, "edt_CarNo")->text(), QString());
        QCOMPARE(edit(w, "edt_DriverName")->text(), QString());
        // The key has to go along with the name, or a later save would store a driver the form no
        // longer shows.
        QVERIFY(w.value("DRIVERID").isNull());
    }

    // Opened for one vehicle (the status board): the vehicle is fixed and its defaults are filled.
    void openedForAVehicle() {
        const qint64 driver = staff("D1", QStringLiteral("李四"), "13900000001", true);
        const qint64 c = car(QStringLiteral("京A1"), QStringLiteral("可用"), 1234, driver);
        ScriptedMessages msgs;
        Tfm_CCGLEdit w;
        w.ForVehicle = true;
        w.VehiclePlate = QStringLiteral("京A1");
        // In this mode the key is the vehicle's, whereas editing expects the key of a trip.
        w.RecordKey = QString::number(c);
        w.show();
        QCOMPARE(msgs.texts(), QStringList());
        QCOMPARE(edit(w, "edt_CarNo")->text(), QStringLiteral("京A1"));
        QVERIFY(edit(w, "edt_CarNo")->isReadOnly());
        // The defaults come without anyone leaving the vehicle field, which is read-only here.
        QCOMPARE(edit(w, "edt_CCLC")->text(), "1234");
        QCOMPARE(edit(w, "edt_DriverName")->text(), QStringLiteral("李四"));
        QCOMPARE(w.outDate()->date(), m_now.date());
        QCOMPARE(w.outTime()->time(), m_now.time());
        // No return date is suggested: the box starts empty, while the start is preset from the
        // clock.
        QVERIFY(!w.backDate()->date().isValid());
        w.btn_Save->click();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("操作成功!")});
        QCOMPARE(con().scalar("SELECT CARID FROM TCCGL").toLongLong(), c);
        QCOMPARE(con().scalar("SELECT DRIVERID FROM TCCGL").toLongLong(), driver);
    }

    // Companions picked one after the other join what the field shows, by ","; typed text
    // stands as typed, and what was erased stays erased. The kind clears the passenger.
    void companionsAndKind() {
        staff("S1", QStringLiteral("王五"), QVariant());
        staff("S2", QStringLiteral("赵六"), QVariant());
        ScriptedMessages msgs;
        Tfm_CCGLEdit w;
        w.show();
        // The watch has to be up before the click, since the chooser opens during it. The cast
        // gives null for any other dialog, and the loop then does nothing. The watch ends with
        // each call, so each pick gets its own.
        auto pick = [&](const QString& name) {
            DialogWatch watch(&w, [&](QDialog* d) {
                auto* list = qobject_cast<Tfm_BaseList*>(d);
                for (int r = 0; list && r < list->rowCount(); ++r)
                    if (list->model()->value(r, "NAME").toString() == name) {
                        list->selectModelRow(r);
                        list->choose();
                    }
            });
            w.findChild<QToolButton*>("btn_SXRY")->click();
        };
        pick(QStringLiteral("王五"));
        pick(QStringLiteral("赵六"));
        QCOMPARE(edit(w, "edt_SXRY")->text(), QStringLiteral("王五,赵六"));
        // Erased with the keyboard, then a pick without leaving the field: only the pick.
        QLineEdit* companions = edit(w, "edt_SXRY");
        // Real key strokes, because QLineEdit reports textEdited for them but not for setText(),
        // and the field is deliberately not left before the next pick.
        companions->setFocus();
        companions->selectAll();
        QTest::keyClick(companions, Qt::Key_Backspace);
        pick(QStringLiteral("赵六"));
        QCOMPARE(edit(w, "edt_SXRY")->text(), QStringLiteral("赵六"));
        // A typed name replaces the field; it is not looked up and brings nothing back.
        typing::typeAndLeave(edit(w, "edt_SXRY"), QStringLiteral("王五"));
        QCOMPARE(edit(w, "edt_SXRY")->text(), QStringLiteral("王五"));
        QCOMPARE(w.value("SXRY").toString(), QStringLiteral("王五"));
        typing::typeAndLeave(edit(w, "edt_SXRY"), QStringLiteral("外单位两人"));
        QCOMPARE(edit(w, "edt_SXRY")->text(), QStringLiteral("外单位两人"));
        pick(QStringLiteral("王五"));
        // A pick after free text is added to it, although that text names nobody on the staff.
        QCOMPARE(w.value("SXRY").toString(), QStringLiteral("外单位两人,王五"));
        // A passenger who is not on the staff is accepted as typed.
        typing::typeAndLeave(edit(w, "edt_UseName"), QStringLiteral("某某"));
        QCOMPARE(w.value("USENAME").toString(), QStringLiteral("某某"));
        checkedCast<QComboBox>(w.field("cmb_YCType"))->setCurrentIndex(0);
        QCOMPARE(edit(w, "edt_UseName")->text(), QString());
        w.btn_Exit->click();
        // The kind chosen last is remembered on closing, even without saving. The fallback is 1,
        // so a 0 here must really have been written.
        QCOMPARE(IniFile().readInteger("SysSet", "YCTYPE", 1), 0);
        Tfm_CCGLEdit again;
        again.show();
        QCOMPARE(checkedCast<QComboBox>(again.field("cmb_YCType"))->currentText(), QStringLiteral("贵宾"));
        again.btn_Exit->click();
        QCOMPARE(msgs.texts(), QStringList());
    }

    void repush_data() {
        QTest::addColumn<bool>("driverSide");
        QTest::addColumn<QString>("passenger");
        QTest::addColumn<bool>("vip");
        QTest::addColumn<bool>("withDriver");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("rows");
        QTest::newRow("passenger missing") << false << QString() << false << true << QStringLiteral("对不起,用车人不能为空!") << 0;
        // The name belongs to a staff member with a device, so the refusal is due to the kind
        // alone.
        QTest::newRow("passenger a guest") << false << QStringLiteral("张三") << true << true
                                           << QStringLiteral("对不起,只能给用车人类型为职员的推送!") << 0;
        // Nobody of that name was seeded, so there is no account to take a device from.
        QTest::newRow("passenger without device") << false << QStringLiteral("某某") << false << true
                                                  << QStringLiteral("对不起,未获取到用车人的手机端标识!") << 0;
        QTest::newRow("passenger") << false << QStringLiteral("张三") << false << true << QStringLiteral("重新推送用车人成功!") << 1;
        QTest::newRow("driver missing") << true << QStringLiteral("张三") << false << false
                                        << QStringLiteral("对不起,驾驶员不能为空!") << 0;
        QTest::newRow("driver") << true << QStringLiteral("张三") << false << true << QStringLiteral("重新推送驾驶员成功!") << 1;
    }
    void repush() {
        QFETCH(bool, driverSide);
        QFETCH(QString, passenger);
        QFETCH(bool, vip);
        QFETCH(bool, withDriver);
        QFETCH(QString, message);
        QFETCH(int, rows);
        staff("R1", QStringLiteral("张三"), "13800000001", false, "dev-r1");
        const qint64 driver = staff("D1", QStringLiteral("李四"), "13900000001", true, "dev-d1");
        // The driver reaches the form through the vehicle; the row without a driver therefore
        // leaves the driver field empty.
        car(QStringLiteral("京A1"), QStringLiteral("可用"), 100, withDriver ? QVariant(driver) : QVariant());
        ScriptedMessages msgs;
        Tfm_CCGLEdit w;
        w.show();
        chooseVehicle(w, QStringLiteral("京A1"));
        // Before the name, since a change of kind would empty it again.
        if (vip)
            checkedCast<QComboBox>(w.field("cmb_YCType"))->setCurrentIndex(0);
        if (!passenger.isEmpty())
            typing::typeAndLeave(edit(w, "edt_UseName"), passenger);
        (driverSide ? w.btn_RepushSJ : w.btn_RepushYCR)->click();
        QCOMPARE(msgs.texts(), QStringList{message});
        // A refused repeat must leave no row, and a successful one exactly one, for the chosen
        // side and not for both.
        QCOMPARE(fx().count("TAPPTS"), rows);
        QCOMPARE(trips(), 0);  // the notice goes out at once, the dispatch is not saved
    }
};

// The class is declared in a .cpp file, so its moc output has to be included below for the signal
// and slot data to be compiled in.
QTEST_MAIN(TestDispatch)
#include "tst_dispatch.moc"
