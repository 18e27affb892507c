/*
 * Drives the return window Tfm_CCGLEditSC against a copy of the template database and checks what
 * it shows, says and stores. initTestCase() makes the copy and signs in; init() then resets the
 * session, clock and tables before every test function and data row, so no test builds on
 * another's rows. A test inserts a vehicle with car() and usually a trip with dispatch(), opens
 * the window on that trip, types into fields and clicks a button. The outcome is read from the
 * texts gathered by ScriptedMessages, from the window's fields, and from TCCGL, TCAR and TETC by
 * SQL.
 */
#include "client/framework/DateBox.h"
#include "client/dispatch/DispatchWindows.h"
#include "client/dispatch/RequestBook.h"
#include "tests/client/dispatch/RequestFixture.h"
#include "tests/support/ScriptedMessages.h"
#include "tests/support/SignIn.h"
#include "tests/support/StateGuards.h"
#include "tests/support/TestDb.h"
#include "client/dispatch/Tfm_CCGLEditSC.h"
#include "client/framework/Tfm_DM.h"
#include "tests/support/Typing.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QToolButton>

#include <QtTest>

// Return registration: the arithmetic of readings, days out and subsidy, the checks of a save,
// the ETC card's balance through return, change, deleted return and cancelled dispatch, and the
// re-check that refuses a return registered meanwhile at another workstation.
class TestReturn : public QObject {
    Q_OBJECT
    TestDb m_db;
    QTemporaryDir m_dir;
    // Declared after m_db and m_dir, so it is destroyed before them and the connection ends while
    // both still exist.
    std::unique_ptr<Tfm_DM> m_dm;
    db::Connection& con() { return m_dm->connection(); }
    // Builds a new fixture over the same connection on each call; what its calls leave behind
    // lives in the database, not in the object.
    RequestFixture fx() { return RequestFixture{con()}; }
    // The seconds matter: twelve hours earlier is 08:20:30, the dispatch time quoted in the
    // refusal of a return that is too early.
    const QDateTime m_now{QDate(2026, 3, 31), QTime(20, 20, 30)};

    // Without the second argument ETC is stored as NULL, a vehicle with no card. The insert goes
    // through select() because RETURNING hands back the new key as a row.
    qint64 car(const QString& plate, const QVariant& etc = {}) {
        return con()
            .select("INSERT INTO TCAR (CODE,STATUS,STOP,INITLC,ETC) VALUES (?,'可用',0,0,?) RETURNING AUTOID", {plate, etc})
            .int64(0, "AUTOID");
    }
    // An open trip (the vehicle goes out).
    qint64 dispatch(qint64 carId, const QDateTime& out, int reading, const QString& destination = QString(),
                    db::Connection* on = nullptr) {
        // Writes TCCGL alone and leaves TCAR untouched; the tests rely on the vehicle's status
        // following the inserted trip. An empty destination goes in as NULL rather than as an
        // empty text. Passing a second connection lets a test act as another workstation.
        return (on ? *on : con())
            .select("INSERT INTO TCCGL (CARID,DTDATE,CCLC,DESTINATION) VALUES (?,?,?,?) RETURNING AUTOID",
                    {carId, out, reading, destination.isEmpty() ? QVariant() : QVariant(destination)})
            .int64(0, "AUTOID");
    }
    QString status(qint64 carId) { return con().scalar("SELECT STATUS FROM TCAR WHERE AUTOID=?", {carId}).toString(); }
    // Normalized before it becomes text, so that trailing zeros of the stored scale do not matter
    // and a balance compares as "100".
    QString balance() { return con().scalar("SELECT YE FROM TETC WHERE CODE='E1'").value<db::Decimal>().normalized().toString(); }
    // The cast yields null for a field of another type, so the name has to be that of a line edit.
    QLineEdit* edit(Tfm_CCGLEditSC& w, const char* name) { return qobject_cast<QLineEdit*>(w.field(QString::fromLatin1(name))); }
    // Mode and key are in place before show(); the tests read the filled fields as soon as this
    // returns.
    void open(Tfm_CCGLEditSC& w, qint64 trip) {
        w.EditMode = Tfm_CCGLEditSC::Edit;
        w.RecordKey = QString::number(trip);
        w.show();
    }
    QVariant column(qint64 trip, const char* name) {
        // A column name cannot be bound as a parameter, so it is joined into the statement; the
        // callers pass literals. The key is bound.
        return con().scalar(QStringLiteral("SELECT ") + QLatin1String(name) + QStringLiteral(" FROM TCCGL WHERE AUTOID=?"), {trip});
    }
    QString decimal(qint64 trip, const char* name) {
        const QVariant v = column(trip, name);
        // A missing value reads "null", which keeps it apart from a stored 0.
        return v.isNull() ? QStringLiteral("null") : v.value<db::Decimal>().normalized().toString();
    }

private slots:
    void initTestCase() {
        // A skip here skips the whole class, which is needed because con() dereferences m_dm and
        // that is not set yet.
        if (!m_db.makeCopy())
            QSKIP("no template database");
        qputenv("JY_PROGRAM_DIR", m_dir.path().toUtf8());
        registerDispatchWindows();
        m_dm = signInAdmin(m_db.params());
    }

    void init() {
        // The rate of 0.5 is the one the window offers in edt_BZBZ, and the expected subsidies are
        // worked out from it.
        m_dm->changeSession([&](Session& s) {
            s.IsAdmin = true;
            s.UserCode = "ADMIN";
            s.CommissionRate = *db::Decimal::parse("0.5");
        });
        m_dm->clock().fix(m_now);
        fx().clear();
        // Several tests insert a card E1 of their own; one left from an earlier test would make
        // balance() ambiguous.
        con().execute("DELETE FROM TETC");
    }

    // A first return: now, the days out since the dispatch, the default rate, the dispatch
    // reading; the typed reading gives the trip and the subsidy.
    void firstReturn_data() {
        QTest::addColumn<int>("hoursOut");
        QTest::addColumn<QString>("typedReading");  // empty: left untouched
        QTest::addColumn<QString>("typedDistance");  // empty: left untouched
        QTest::addColumn<QString>("days");
        QTest::addColumn<QString>("reading");
        QTest::addColumn<QString>("subsidy");
        // 36 hours / 24 = 1.5 days; (1120 - 1000) * 0.5 = 60.
        QTest::newRow("36 hours, reading typed") << 36 << "1120" << QString() << "1.5" << "1120" << "60";
        // 5 / 24 = 0.20833, shown and stored with four decimals. The reading stays at the dispatch
        // value of 1000, so distance and subsidy are 0.
        QTest::newRow("odometer untouched") << 5 << QString() << QString() << "0.2083" << "1000" << "0";
        // The distance works backwards to the reading: 1000 + 85.5 = 1085.5, and 85.5 * 0.5 =
        // 42.75.
        QTest::newRow("only the distance typed") << 24 << QString() << "85.5" << "1" << "1085.5" << "42.75";
    }
    void firstReturn() {
        QFETCH(int, hoursOut);
        QFETCH(QString, typedReading);
        QFETCH(QString, typedDistance);
        QFETCH(QString, days);
        QFETCH(QString, reading);
        QFETCH(QString, subsidy);
        const qint64 c = car(QStringLiteral("京A1"));
        const qint64 trip = dispatch(c, m_now.addSecs(-hoursOut * 3600), 1000);
        QCOMPARE(status(c), QStringLiteral("出车"));
        // Created before the window and so destroyed after it, which keeps the scripted messages
        // in place for the window's whole life.
        ScriptedMessages msgs;
        Tfm_CCGLEditSC w;
        open(w, trip);
        QCOMPARE(w.backDate()->date(), m_now.date());
        QCOMPARE(w.backTime()->time(), m_now.time());
        QCOMPARE(edit(w, "edt_TS")->text(), days);
        QCOMPARE(edit(w, "edt_BZBZ")->text(), "0.5");
        QCOMPARE(edit(w, "edt_SCLC")->text(), "1000");
        // The trip has no return yet, so there is none to delete.
        QVERIFY(!w.btn_Delete->isEnabled());
        QVERIFY(!w.btn_Continue->isVisible());
        if (!typedReading.isEmpty())
            typing::typeAndLeave(edit(w, "edt_SCLC"), typedReading);
        if (!typedDistance.isEmpty()) {
            typing::typeAndLeave(edit(w, "edt_BCXC"), typedDistance);
            QCOMPARE(edit(w, "edt_SCLC")->text(), reading);
        }
        // Checked on screen before the save and again in the table after it, so a difference
        // between shown and stored subsidy fails the test.
        QCOMPARE(edit(w, "edt_BZJE")->text(), subsidy);
        w.btn_Save->click();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("操作成功!")});
        QCOMPARE(column(trip, "SCDATE").toDateTime(), m_now);
        QCOMPARE(decimal(trip, "SCLC"), reading);
        QCOMPARE(decimal(trip, "TS"), days);
        QCOMPARE(decimal(trip, "BZJE"), subsidy);
        QCOMPARE(status(c), QStringLiteral("可用"));
    }

    // The return time typed anew recomputes the days; a typed value stands until then.
    void daysFollowTheReturnTime() {
        const qint64 trip = dispatch(car(QStringLiteral("京A1")), m_now.addDays(-2), 10);
        ScriptedMessages msgs;
        Tfm_CCGLEditSC w;
        open(w, trip);
        QCOMPARE(edit(w, "edt_TS")->text(), "2");
        // Puts a 3 over the calculated 2. Moving the return time back twelve hours must replace it
        // with 1.5, not adjust the typed value.
        typing::type(edit(w, "edt_TS"), "3");
        w.backTime()->setTime(m_now.time().addSecs(-12 * 3600));
        QCOMPARE(edit(w, "edt_TS")->text(), "1.5");
        // Without a date there is no span to count, so the days go empty instead of keeping 1.5,
        // and the save is refused.
        w.backDate()->clear();
        QCOMPARE(edit(w, "edt_TS")->text(), QString());
        w.btn_Save->click();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("对不起,回车时间不能为空!")});
        QVERIFY(column(trip, "SCDATE").isNull());
    }

    void refusals_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("message");
        QTest::newRow("reading below the dispatch") << "reading" << QStringLiteral("对不起,回车里程不能小于出车里程〖1000〗!");
        QTest::newRow("return before the dispatch") << "early"
                                                    << QStringLiteral("对不起,回车时间不能早于出车时间〖2026-03-31 08:20:30〗!");
        QTest::newRow("tolls without a card") << "tolls" << QStringLiteral("对不起,ETC过路费不为零时必须指定ETC卡号!");
        QTest::newRow("vehicle no longer out") << "workshop"
                                               << QStringLiteral("对不起,该车辆当前不是出车状态,\r\r不能进行回车登记!");
    }
    void refusals() {
        QFETCH(QString, action);
        QFETCH(QString, message);
        const qint64 c = car(QStringLiteral("京A1"));
        const qint64 trip = dispatch(c, m_now.addSecs(-12 * 3600), 1000);
        ScriptedMessages msgs;
        Tfm_CCGLEditSC w;
        open(w, trip);
        if (action == "reading") {
            // Leaving the field already triggers the check: the message appears and both reading
            // and distance are emptied. The list is then cleared so that the comparison at the end
            // sees just the message of the save.
            typing::typeAndLeave(edit(w, "edt_SCLC"), "900");
            QCOMPARE(msgs.texts(), QStringList{message});
            QCOMPARE(edit(w, "edt_SCLC")->text(), QString());
            QCOMPARE(edit(w, "edt_BCXC")->text(), QString());
            msgs.clear();
            // Saved with the reading below: the dispatch reading is put back and the save stops.
            typing::type(edit(w, "edt_SCLC"), "950");
            // click() does not move the keyboard focus, so here the save itself has to catch the
            // 950.
            w.btn_Save->click();
            QCOMPARE(edit(w, "edt_SCLC")->text(), "1000");
        } else if (action == "early") {
            w.backDate()->setDate(m_now.date());
            // One second before the dispatch at 08:20:30, the closest time that must be refused.
            w.backTime()->setTime(QTime(8, 20, 29));
            w.btn_Save->click();
        } else if (action == "tolls") {
            // The vehicle was inserted without a card, so the tolls have nothing to be charged to.
            typing::type(edit(w, "edt_ETCGLF"), "20");
            w.btn_Save->click();
        } else {
            // Changes the status behind the open window; the save has to look at the current row,
            // not at what was loaded on opening.
            con().execute("UPDATE TCAR SET STATUS='维修' WHERE AUTOID=?", {c});
            w.btn_Save->click();
        }
        QCOMPARE(msgs.texts(), QStringList{message});
        QVERIFY(column(trip, "SCDATE").isNull());
        QVERIFY(w.isVisible());
    }

    // Another workstation registered the return and sent the vehicle out again: this window's
    // first return is refused, the other's stays.
    void returnedElsewhere() {
        const qint64 c = car(QStringLiteral("京A1"));
        const qint64 trip = dispatch(c, m_now.addDays(-1), 1000);
        ScriptedMessages msgs;
        Tfm_CCGLEditSC w;
        open(w, trip);
        typing::typeAndLeave(edit(w, "edt_SCLC"), "1300");
        {
            // A connection of its own plays the other workstation, while the window still holds
            // the trip as it was on opening.
            db::Connection other;
            other.open(m_db.params());
            other.execute("UPDATE TCCGL SET SCDATE=?,SCLC=1200 WHERE AUTOID=?", {m_now.addSecs(-60), trip});
            dispatch(c, m_now.addSecs(-30), 1200, QString(), &other);
            other.close();
        }
        // The later trip has put the vehicle out again, so a check of the vehicle's status alone
        // would let the save through. The refusal has to come from the trip's own record.
        QCOMPARE(status(c), QStringLiteral("出车"));
        w.btn_Save->click();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("对不起,该出车记录已在别处回车登记,不能重复登记!")});
        QCOMPARE(decimal(trip, "SCLC"), "1200");
        QCOMPARE(column(trip, "SCDATE").toDateTime(), m_now.addSecs(-60));
        QVERIFY(w.isVisible());
    }

    // The ETC card pays the tolls of a return; a change, a deleted return and a cancelled
    // dispatch each give back what was charged.
    void etcCardBalance() {
        con().execute("INSERT INTO TETC (CODE,YE,STOP) VALUES ('E1',100,0)");
        const qint64 c = car(QStringLiteral("京A1"), "E1");
        fx().staff("R1", QStringLiteral("张三"));
        const qint64 req = fx().request(7, "R1", "x", 1, 1);
        // This trip is tied to a request, unlike those from dispatch(), because the last step
        // cancels the dispatch through that request.
        const qint64 trip = fx().trip(c, req);
        QCOMPARE(balance(), "100");
        ScriptedMessages msgs;
        {
            Tfm_CCGLEditSC w;
            open(w, trip);
            QCOMPARE(edit(w, "edt_ETC")->text(), "E1");
            QVERIFY(edit(w, "edt_ETC")->isReadOnly());
            typing::type(edit(w, "edt_ETCGLF"), "30");
            w.btn_Save->click();
        }
        QCOMPARE(balance(), "70");
        {
            Tfm_CCGLEditSC w;
            w.setWindowTitle(QStringLiteral("修改回车"));
            open(w, trip);
            QVERIFY(w.btn_Delete->isEnabled());
            QCOMPARE(edit(w, "edt_ETCGLF")->text(), "30");
            // The change must settle the difference: 70 + 30 given back - 50 charged = 50.
            // Charging 50 on top of the first 30 would leave 20.
            typing::type(edit(w, "edt_ETCGLF"), "50");
            w.btn_Save->click();
        }
        QCOMPARE(balance(), "50");
        QCOMPARE(status(c), QStringLiteral("可用"));
        {
            Tfm_CCGLEditSC w;
            open(w, trip);
            // The answer to the delete question has to be set before the click that asks it.
            msgs.answer(true);
            w.btn_Delete->click();
            QCOMPARE(w.result(), int(QDialog::Accepted));
        }
        // One message list spans the three windows, so it holds both saves, the question and its
        // result in order. The outer parentheses keep the commas from splitting the macro's
        // arguments.
        QCOMPARE(msgs.texts(), (QStringList{QStringLiteral("操作成功!"), QStringLiteral("操作成功!"),
                                            QStringLiteral("请确认是否删除回车登记信息"), QStringLiteral("删除回车登记信息成功!")}));
        QCOMPARE(balance(), "100");
        QVERIFY(column(trip, "SCDATE").isNull());
        QVERIFY(column(trip, "ETC").isNull());
        QCOMPARE(status(c), QStringLiteral("出车"));
        // The deleted return has already given back its 50, so the cancellation must leave the
        // balance at 100 and not credit the card twice.
        QCOMPARE(Requests::cancelDispatch(con(), req).outcome, Requests::Outcome::Done);
        QCOMPARE(balance(), "100");
        QCOMPARE(status(c), QStringLiteral("可用"));
        QCOMPARE(fx().count("TCCGL"), 0);
    }

    // A stopped card is not taken; tolls set to 0 drop the card.
    void stoppedCardAndZeroTolls() {
        con().execute("INSERT INTO TETC (CODE,YE,STOP) VALUES ('E1',100,1)");
        const qint64 trip = dispatch(car(QStringLiteral("京A1"), "E1"), m_now.addDays(-1), 10);
        ScriptedMessages msgs;
        Tfm_CCGLEditSC w;
        open(w, trip);
        // The vehicle does name E1, but with STOP=1 the card is not offered, and the save then
        // stores none.
        QCOMPARE(edit(w, "edt_ETC")->text(), QString());
        w.btn_Save->click();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("操作成功!")});
        QVERIFY(column(trip, "ETC").isNull());
        QCOMPARE(balance(), "100");
    }

    void deletingTheReturn_data() {
        QTest::addColumn<bool>("right");
        QTest::addColumn<bool>("outAgain");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("without the right") << false << false << QStringList{QStringLiteral("对不起,您无该项操作权限!")};
        QTest::newRow("vehicle out on a later trip")
            << true << true << QStringList{QStringLiteral("对不起,该车辆当前不是\"可用\"状态,\r\r不能删除其回车登记信息!")};
    }
    void deletingTheReturn() {
        QFETCH(bool, right);
        QFETCH(bool, outAgain);
        QFETCH(QStringList, messages);
        const qint64 c = car(QStringLiteral("京A1"));
        const qint64 trip = dispatch(c, m_now.addDays(-2), 10);
        con().execute("UPDATE TCCGL SET SCDATE=?,SCLC=20 WHERE AUTOID=?", {m_now.addDays(-1), trip});
        if (outAgain)
            dispatch(c, m_now.addSecs(-60), 20);
        const ScopedUser user(*m_dm);
        if (!right) {
            m_dm->changeSession([&](Session& s) {
                s.IsAdmin = false;
                s.UserCode = "U1";
            });
            fx().user("U1");
            // The user does hold 020109 and is still refused, so that right does not cover
            // deleting a return.
            fx().grant("U1", "020109");
        }
        ScriptedMessages msgs;
        Tfm_CCGLEditSC w;
        open(w, trip);
        w.btn_Delete->click();
        // The list holds the refusal alone: the window turns the deletion down before asking for
        // confirmation.
        QCOMPARE(msgs.texts(), messages);
        QCOMPARE(column(trip, "SCDATE").toDateTime(), m_now.addDays(-1));
    }

    // A repeated trip to the same destination takes last time's tolls, each only when not zero.
    void repeatedDestination_data() {
        QTest::addColumn<int>("cash");
        QTest::addColumn<int>("etc");
        QTest::addColumn<QString>("cashShown");
        QTest::addColumn<QString>("etcShown");
        QTest::newRow("both") << 20 << 35 << "20" << "35";
        // A toll of 0 last time leaves the field empty instead of showing "0".
        QTest::newRow("cash only") << 20 << 0 << "20" << QString();
        QTest::newRow("neither") << 0 << 0 << QString() << QString();
    }
    void repeatedDestination() {
        QFETCH(int, cash);
        QFETCH(int, etc);
        QFETCH(QString, cashShown);
        QFETCH(QString, etcShown);
        con().execute("INSERT INTO TETC (CODE,YE,STOP) VALUES ('E1',100,0)");
        const qint64 c = car(QStringLiteral("京A1"));
        const qint64 first = dispatch(c, m_now.addDays(-3), 10, QStringLiteral("机场"));
        // The earlier trip must be complete, with a return and its tolls, to serve as the pattern
        // for the next one.
        con().execute("UPDATE TCCGL SET SCDATE=?,SCLC=20,GLF=?,ETCGLF=?,ETC='E1' WHERE AUTOID=?",
                      {m_now.addDays(-2), cash, etc, first});
        const qint64 trip = dispatch(c, m_now.addDays(-1), 20, QStringLiteral("机场"));
        ScriptedMessages msgs;
        Tfm_CCGLEditSC w;
        open(w, trip);
        QCOMPARE(edit(w, "edt_GLF")->text(), cashShown);
        QCOMPARE(edit(w, "edt_ETCGLF")->text(), etcShown);
        QCOMPARE(msgs.texts(), QStringList());
    }
};

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// after it.
QTEST_MAIN(TestReturn)
#include "tst_return.moc"
