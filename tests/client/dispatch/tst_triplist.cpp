/*
 * Checks the trip list, its query dialog and the read-only view against four trips, a to d, that
 * initTestCase() inserts once. The tests share these rows, so a test that added, changed or
 * removed a trip would upset the results of the others; init() resets just the session. trip()
 * records each new key under its letter in m_trips, and namesOf() turns result rows back into
 * letters, so the expectations can be written as short lists. The query tests run the dialog's
 * FilterConditions through the list's own SQL statement, which checks both together.
 */
#include "tests/support/CheckedCast.h"
#include "client/framework/DateBox.h"
#include "tests/support/DialogDriver.h"
#include "client/dispatch/DispatchWindows.h"
#include "tests/client/dispatch/RequestFixture.h"
#include "tests/support/ScriptedMessages.h"
#include "tests/support/SignIn.h"
#include "tests/support/StateGuards.h"
#include "tests/support/TestDb.h"
#include "client/dispatch/Tfm_CCGL.h"
#include "client/dispatch/Tfm_CCGLFilter.h"
#include "client/dispatch/Tfm_CCGLView.h"
#include "client/framework/Tfm_DM.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QToolButton>

#include <QtTest>

// The trip records: the list with its return command, the read-only view, and the query dialog
// whose conditions select the trips.
class TestTripList : public QObject {
    Q_OBJECT
    TestDb m_db;
    QTemporaryDir m_dir;
    std::unique_ptr<Tfm_DM> m_dm;
    db::Connection& con() { return m_dm->connection(); }
    RequestFixture fx() { return RequestFixture{con()}; }
    // Fixed on the clock once in initTestCase(). The trip dates count back from it and the query
    // rows name days of this March, so moving it means changing those rows too.
    const QDateTime m_now{QDate(2026, 3, 31), QTime(18, 0)};
    QHash<QString, qint64> m_trips;

    // A fleet left out is stored as NULL. 京A1 gets 5 and 京B2 none, and with FleetFilter at "ALL"
    // the trips of both are expected.
    qint64 car(const QString& plate, const QVariant& fleet = {}) {
        return con()
            .select("INSERT INTO TCAR (CODE,STATUS,STOP,SSCD) VALUES (?,'可用',0,?) RETURNING AUTOID", {plate, fleet})
            .int64(0, "AUTOID");
    }
    // Trips named by a letter: see init.
    void trip(const QString& name, qint64 carId, const QDateTime& out, const QVariant& back, const QString& person,
              const QString& kind, const QString& dept, const QString& driver, const QVariant& etc = {}) {
        // A trip without a return also gets no return reading; otherwise the readings are 100 and
        // 160, a distance of 60. The driver is looked up by name and an unknown name would store
        // NULL, so the drivers have to be inserted first.
        m_trips.insert(name, con()
                                 .select("INSERT INTO TCCGL (CARID,DTDATE,CCLC,SCDATE,SCLC,USENAME,YCTYPE,DEPTNAME,DRIVERID,ETC,"
                                         "ETCGLF) VALUES (?,?,100,?,?,?,?,NULL,(SELECT FIRST 1 AUTOID FROM TDRIVER WHERE "
                                         "NAME=?),?,0) RETURNING AUTOID",
                                         {carId, out, back, back.isNull() ? QVariant() : QVariant(160), person, kind, driver, etc})
                                 .int64(0, "AUTOID"));
        // The department name follows its key in the database: the test's name goes in by key.
        con().execute("UPDATE TCCGL SET DEPTID=(SELECT FIRST 1 AUTOID FROM TDEPARTMENT WHERE NAME=?) WHERE AUTOID=?",
                      {dept, m_trips.value(name)});
    }
    QStringList namesOf(const db::RowSet& rows) {
        QStringList out;
        // A key that is not in m_trips gives an empty name, so a stray row shows up in the
        // comparison instead of vanishing.
        for (int i = 0; i < rows.rowCount(); ++i)
            out << m_trips.key(rows.int64(i, "AUTOID"));
        // Sorted so that the expectations do not depend on the order in which the statement
        // delivers its rows.
        out.sort();
        return out;
    }
    QStringList select(const db::SqlWhere& conditions) {
        const db::SqlWhere sql = Datasets::get("dst_CCGL").listStatement(conditions);
        return namesOf(con().select(sql.text, sql.params));
    }

private slots:
    void initTestCase() {
        // Skips the whole class, since without the copy there is no session and con() has nothing
        // to return.
        if (!m_db.makeCopy())
            QSKIP("no template database");
        qputenv("JY_PROGRAM_DIR", m_dir.path().toUtf8());
        registerDispatchWindows();
        m_dm = signInAdmin(m_db.params());
        m_dm->clock().fix(m_now);
        fx().clear();
        con().execute("DELETE FROM TDEPARTMENT WHERE CODE IN ('T1','T2')");
        con().execute("INSERT INTO TDEPARTMENT (CODE,NAME,STOP) VALUES ('T1','财务部',0)");
        con().execute("INSERT INTO TDEPARTMENT (CODE,NAME,STOP) VALUES ('T2','工程部',0)");
        con().execute("INSERT INTO TDRIVER (CODE,NAME,SJFLAG) VALUES ('D1','李四',1)");
        con().execute("INSERT INTO TDRIVER (CODE,NAME,SJFLAG) VALUES ('D2','王五',1)");
        const qint64 a1 = car(QStringLiteral("京A1"), 5);
        const qint64 b2 = car(QStringLiteral("京B2"));
        const QDate d = m_now.date();
        // a: returned, early on the 20th; b: returned on the 25th; c: still out (京B2);
        // d: returned, a guest of 工程部.
        trip("a", a1, QDateTime(d.addDays(-11), QTime(7, 0)), QDateTime(d.addDays(-11), QTime(9, 0)), QStringLiteral("张三"),
             QStringLiteral("职员"), QStringLiteral("财务部"), QStringLiteral("李四"), "E100");
        // Out on the 25th at 14:00 and back on the 26th at 10:00. The start time is the exact
        // bound tried in the query rows, and the return falls on the first day of the range 26 to
        // 29.
        trip("b", a1, QDateTime(d.addDays(-6), QTime(14, 0)), QDateTime(d.addDays(-5), QTime(10, 0)), QStringLiteral("张三丰"),
             QStringLiteral("职员"), QStringLiteral("财务部"), QStringLiteral("王五"));
        // Back on the 29th at 20:00, so a return range ending on the 29th finds it only if that
        // day counts to its end.
        trip("d", a1, QDateTime(d.addDays(-2), QTime(8, 0)), QDateTime(d.addDays(-2), QTime(20, 0)), QStringLiteral("王总"),
             QStringLiteral("贵宾"), QStringLiteral("工程部"), QStringLiteral("李四"), "E200");
        trip("c", b2, QDateTime(d.addDays(-1), QTime(9, 30)), QVariant(), QStringLiteral("赵六"), QStringLiteral("职员"),
             QStringLiteral("工程部"), QStringLiteral("王五"));
    }

    void init() {
        m_dm->changeSession([&](Session& s) {
            s.IsAdmin = true;
            s.UserCode = "ADMIN";
            s.FleetFilter = "ALL";
        });
    }

    // The query dialog: each condition alone, as a table.
    void queryDialog_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QStringList>("trips");
        // An empty setting matches none of the branches, so just the period from the 1st to the
        // 31st applies, and that covers the four trips.
        QTest::newRow("nothing: the default period") << "" << QStringList{"a", "b", "c", "d"};
        // Trip b left at exactly 14:00, so the lower bound is inclusive; one minute later, in the
        // next row, b drops out.
        QTest::newRow("dispatched from the 25th 14:00") << "from 25 14:00" << QStringList{"b", "c", "d"};
        QTest::newRow("dispatched from the 25th 14:01") << "from 25 14:01" << QStringList{"c", "d"};
        QTest::newRow("dispatched up to the 20th 06:59") << "to 20 06:59" << QStringList{};
        // The upper bound is inclusive too: a left at 07:00, is found here and is missing at
        // 06:59.
        QTest::newRow("dispatched up to the 20th 07:00") << "to 20 07:00" << QStringList{"a"};
        QTest::newRow("returned 26th to 29th") << "back 26 29" << QStringList{"b", "d"};
        QTest::newRow("not returned, whatever return dates") << "not back" << QStringList{"c"};
        // The plate is 京B2, so the text is found inside the value and not just at its start.
        QTest::newRow("plate") << "plate B2" << QStringList{"c"};
        QTest::newRow("department") << "dept 工程" << QStringList{"c", "d"};
        // A part of the name is enough: 张三 also finds 张三丰, the passenger of b.
        QTest::newRow("passenger") << "person 张三" << QStringList{"a", "b"};
        QTest::newRow("driver") << "driver 李四" << QStringList{"a", "d"};
        QTest::newRow("kind") << "kind 贵宾" << QStringList{"d"};
        // Finds E100 but not E200; trips without a card do not match.
        QTest::newRow("ETC card") << "etc E1" << QStringList{"a"};
    }
    void queryDialog() {
        QFETCH(QString, setting);
        QFETCH(QStringList, trips);
        ScriptedMessages msgs;
        Tfm_CCGLFilter w;
        const QDate d = m_now.date();
        w.dt_Begin->setDate(d.addDays(-30));
        w.dt_End->setDate(d);
        // The end times start at the last second of the day, so a bare end date takes in that
        // whole day.
        QCOMPARE(w.tm_End->time(), QTime(23, 59, 59));
        QCOMPARE(w.tm_BackEnd->time(), QTime(23, 59, 59));
        // The first word chooses the field and the rest are its values. Splitting an empty setting
        // gives one empty word.
        const QStringList words = setting.split(u' ');
        const QString what = words.value(0);
        if (what == "from") {
            w.dt_Begin->setDate(QDate(2026, 3, words[1].toInt()));
            w.tm_Begin->setTime(QTime::fromString(words[2], "HH:mm"));
        } else if (what == "to") {
            w.dt_End->setDate(QDate(2026, 3, words[1].toInt()));
            w.tm_End->setTime(QTime::fromString(words[2], "HH:mm"));
        } else if (what == "back") {
            w.dt_BackBegin->setDate(QDate(2026, 3, words[1].toInt()));
            w.dt_BackEnd->setDate(QDate(2026, 3, words[2].toInt()));
        } else if (what == "not") {
            // These dates would match a, which returned on the 20th. Ticking the box must empty
            // and disable them, or the query would ask for open trips with a return date and find
            // none.
            w.dt_BackBegin->setDate(QDate(2026, 3, 20));
            w.dt_BackEnd->setDate(QDate(2026, 3, 21));
            w.chk_NotBack->setChecked(true);
            QVERIFY(!w.dt_BackBegin->isEnabled());
            QVERIFY(!w.dt_BackBegin->date().isValid());
        } else if (what == "plate") {
            w.criterionField("edt_CarNo")->setText(words[1]);
        } else if (what == "dept") {
            w.criterionField("edt_DeptName")->setText(words[1]);
        } else if (what == "person") {
            w.criterionField("edt_UseName")->setText(words[1]);
        } else if (what == "driver") {
            w.criterionField("edt_DriverName")->setText(words[1]);
        } else if (what == "kind") {
            w.cmb_YCType->setCurrentText(words[1]);
        } else if (what == "etc") {
            w.criterionField("edt_ETC")->setText(words[1]);
        }
        w.btn_OK->click();
        QCOMPARE(w.result(), int(QDialog::Accepted));
        // The conditions are read after the dialog was accepted and then run for real, so the
        // comparison is of trips found, not of SQL text.
        QCOMPARE(select(w.FilterConditions), trips);
        QCOMPARE(msgs.texts(), QStringList());
    }

    // The trip distance is empty for a trip still out, not 0 and not minus the dispatch reading.
    void distanceOfOpenTrips() {
        const db::RowSet rows = con().select(Datasets::get("dst_CCGL").listStatement().text);
        for (int i = 0; i < rows.rowCount(); ++i) {
            const bool out = rows.value(i, "SCDATE").isNull();
            QCOMPARE(rows.value(i, "BCXC").isNull(), out);
            // 160 - 100 = 60 for the returned trips. For c, a missing return reading taken as 0
            // would give -100 instead of an empty value.
            if (!out)
                QCOMPARE(rows.value(i, "BCXC").value<db::Decimal>().normalized().toString(), "60");
        }
    }

    // The return command follows the focused row; each caption needs its own right.
    void returnCommand_data() {
        QTest::addColumn<QString>("trip");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("right");
        QTest::addColumn<bool>("refused");
        QTest::newRow("out: register") << "c" << QStringLiteral("回车登记") << "020108" << false;
        QTest::newRow("returned: change, with 020109") << "b" << QStringLiteral("修改回车") << "020109" << false;
        // Same row and caption as the case before, but with the right for registering; it does not
        // extend to changing a return.
        QTest::newRow("returned: change, only 020108") << "b" << QStringLiteral("修改回车") << "020108" << true;
    }
    void returnCommand() {
        QFETCH(QString, trip);
        QFETCH(QString, caption);
        QFETCH(QString, right);
        QFETCH(bool, refused);
        // Starts the clerk from nothing for each data row; a 020109 left from the previous row
        // would hide the refusal expected in the last one.
        con().execute("DELETE FROM TRUAUTH");
        con().execute("DELETE FROM TUSER WHERE CODE='U1'");
        fx().user("U1");
        fx().grant("U1", "0201");
        fx().grant("U1", right);
        const ScopedUser clerk(*m_dm, QStringLiteral("U1"));
        ScriptedMessages msgs;
        Tfm_CCGL w;
        w.show();
        QCOMPARE(w.rowCount(), 4);
        QVERIFY(w.selectKey(m_trips.value(trip)));
        QCOMPARE(w.btn_Return->text(), caption);
        // Enabled even for the clerk who lacks the right: the button depends on the row, and the
        // right is checked on the click.
        QVERIFY(w.btn_Return->isEnabled());
        if (refused) {
            w.btn_Return->click();
            QCOMPARE(msgs.texts(), QStringList{QStringLiteral("对不起,您无该项操作权限!")});
        }
        // Another row turns the caption with it.
        QVERIFY(w.selectKey(m_trips.value(trip == "c" ? "a" : "c")));
        QCOMPARE(w.btn_Return->text(), trip == "c" ? QStringLiteral("修改回车") : QStringLiteral("回车登记"));
    }

    // "添加" opens the dispatch window for a new trip.
    void addingOpensTheDispatchWindow() {
        ScriptedMessages msgs;
        Tfm_CCGL w;
        w.show();
        QString opened;
        // Has to be set up before the click that opens the dialog. If no dialog appears, opened
        // stays empty and the comparison fails.
        ExpectDialog dialog1([&](QDialog* d) { opened = d->objectName() + u'/' + d->windowTitle(); });
        w.btn_Add->click();
        QCOMPARE(opened, QStringLiteral("fm_CCGLEdit/出车登记"));
        // Opening the window alone must not create a trip.
        QCOMPARE(w.rowCount(), 4);
    }

    void emptyList() {
        ScriptedMessages msgs;
        Tfm_CCGL w;
        w.show();
        // A period long before the four trips. With no row to act on, the return command has to be
        // disabled.
        w.dt_Begin->setDate(QDate(2020, 1, 1));
        w.dt_End->setDate(QDate(2020, 1, 2));
        w.LoadList();
        QCOMPARE(w.rowCount(), 0);
        QVERIFY(!w.btn_Return->isEnabled());
    }

    void viewCaption_data() {
        QTest::addColumn<QString>("trip");
        QTest::addColumn<QString>("caption");
        QTest::newRow("out") << "c" << QStringLiteral("出车记录『未回车』");
        QTest::newRow("returned") << "a" << QStringLiteral("出车记录『已回车』");
    }
    void viewCaption() {
        QFETCH(QString, trip);
        QFETCH(QString, caption);
        ScriptedMessages msgs;
        Tfm_CCGLView w;
        w.RecordKey = QString::number(m_trips.value(trip));
        w.show();
        QCOMPARE(w.windowTitle(), caption);
        QVERIFY(!w.btn_Save->isEnabled());
        auto* plate = qobject_cast<QLineEdit*>(w.field("edt_CARNO"));
        QVERIFY(plate->isReadOnly());
        // Asks whether the field itself is hidden within the window, whatever the state of the
        // window on screen.
        QVERIFY(!w.field("edt_BQUANTITY")->isVisibleTo(&w));
        // Without a request the request button opens nothing.
        w.findChild<QToolButton*>("btn_BILLNO")->click();
        // trip() sets no request on its rows, so the click must pass silently and leave the
        // request number empty.
        QCOMPARE(msgs.texts(), QStringList());
        QCOMPARE(checkedCast<QLineEdit>(w.field("edt_BILLNO"))->text(), QString());
    }
};

QTEST_MAIN(TestTripList)
#include "tst_triplist.moc"
