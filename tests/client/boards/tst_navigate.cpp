/*
 * Tests the home page window and the dashboard queries behind it against a database copy. One
 * sign-in serves the whole run, and before each test the session, the clock and the tables are put
 * back to a known state. A test then inserts rows and reads the result either from the tiles,
 * lists and charts of a real window or straight from the query functions. Expected dates hang on
 * the fixed clock, not on the day of the run. Chart checks run scripts in the loaded pages, so
 * they wait on the event loop for answers.
 */
#include "client/boards/BoardWindows.h"
#include "client/boards/ChartView.h"
#include "client/boards/DashboardStats.h"
#include "common/IniFile.h"
#include "client/boards/RefreshTimer.h"
#include "tests/support/ScriptedMessages.h"
#include "tests/support/SignIn.h"
#include "tests/support/StateGuards.h"
#include "client/boards/StatTile.h"
#include "tests/support/TestDb.h"
#include "client/framework/Tfm_DM.h"
#include "client/boards/Tfm_Navigate.h"
#include "client/framework/WindowRegistry.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {
// The main window as the home page reaches it: the commands it was asked to run.
struct Host : Windows::Host {
    // Filled in call order, so a test can compare the whole list and also notice a command run
    // twice.
    QStringList commands;
    Tfm_BaseForm* openTab(const QString&, const QString&, const QString&) override { return nullptr; }
    Tfm_BaseForm* findTabWindow(const QString&, const QString&) override { return nullptr; }
    void runCommand(const QString& id) override { commands << id; }
};

// Normalizing drops trailing zeros, so a stored 30.0000 compares equal to "30" whatever scale the
// column has.
QStringList numbers(const QList<db::Decimal>& values) {
    QStringList out;
    for (const db::Decimal& d : values)
        out << d.normalized().toString();
    return out;
}
}  // namespace

// Members are destroyed in reverse order: the signed-in module with its connection goes first,
// then the directory, then the database copy.
class TestNavigate : public QObject {
    Q_OBJECT

    TestDb m_db;
    QTemporaryDir m_dir;
    // Null until initTestCase has signed in; con() dereferences it, so the helpers below work only
    // after that.
    std::unique_ptr<Tfm_DM> m_dm;
    db::Connection& con() { return m_dm->connection(); }

    // Inserts a vehicle and returns its AUTOID, which the trip and cost rows need as CARID. With
    // the default argument SSCD is stored as NULL, a vehicle without a fleet.
    qint64 car(const QString& code, const QString& status, const QVariant& fleet = QVariant()) {
        return con()
            .scalar(QStringLiteral("INSERT INTO TCAR (CODE,STOP,STATUS,SSCD) VALUES (?,0,?,?) RETURNING AUTOID"), {code, status, fleet})
            .toLongLong();
    }
    // The code doubles as the name. SJFLAG is 0 here, which keeps these people out of the driver
    // chart: chartsShowTheFiguresAndUpdateInPlace expects one driver, its own row with SJFLAG 1,
    // although init has added P1.
    void requester(const QString& code, const QVariant& fleet = QVariant()) {
        con().execute(QStringLiteral("INSERT INTO TDRIVER (CODE,NAME,STOP,SJFLAG,STATUS,SSCD,DEPTID) VALUES (?,?,0,0,'空闲',?,-1)"),
                      {code, code, fleet});
    }
    // One moment goes into both MKDATE and DTDATE, so the result does not depend on which of them
    // a period looks at. Status 0 shows up as unchecked, 1 as checked and 2 as dispatched. The
    // user has to exist in TDRIVER for the fleet cases to have a fleet to go by.
    void request(const QDateTime& made, int status, const QString& user = QStringLiteral("P1")) {
        con().execute(QStringLiteral("INSERT INTO TUSEQUESTION (BILLNO,MKDATE,USERCODE,DTDATE,STATUS) VALUES (1,?,?,?,?)"),
                      {made, user, made, status});
    }
    // Ten in the morning leaves part of the day ahead, so a row at 23:59:59 of the same day lies
    // in the future and still has to count.
    void today(const QDate& d) { m_dm->clock().fix(QDateTime(d, QTime(10, 0))); }
    // The figures of a period as the home page shows them in its tiles.
    Dashboard::Figures figures(Dashboard::Period p) {
        // A new window for each call, so it starts from the rows, session and clock as they are at
        // that moment.
        Tfm_Navigate home;
        home.show();
        (p == Dashboard::Period::Today ? home.btn_Today : p == Dashboard::Period::Week ? home.btn_Week : home.btn_Month)->click();
        // These tiles must hold a bare number: toLongLong gives 0 for text with a unit, such as "2
        // 辆".
        auto number = [&](const char* tile) { return home.tileText(QString::fromUtf8(tile)).toLongLong(); };
        Dashboard::Figures f;
        f.applied = number("已申请");
        f.unchecked = number("未审核");
        f.checked = number("已审核");
        f.dispatched = number("已派车");
        f.out = number("出车次数");
        f.back = number("回车次数");
        // The -1 marks text that does not parse, since 0 is a valid distance.
        f.distance = db::Decimal::parse(home.tileText(QStringLiteral("行驶公里数"))).value_or(db::Decimal::fromInt(-1));
        return f;
    }
    // Runs a script in a chart's page and returns its result.
    QVariant evaluate(ChartView* chart, const QString& script) {
        // The page answers through a callback, so this waits up to 20 seconds while events are
        // processed. If no answer comes, the marker text is returned and makes the caller's
        // comparison fail.
        QVariant result;
        bool done = false;
        chart->evaluate(script, [&](const QVariant& v) {
            result = v;
            done = true;
        });
        if (!QTest::qWaitFor([&] { return done; }, 20000))
            return QStringLiteral("<no answer>");
        return result;
    }
    QJsonArray seriesData(ChartView* chart, int series) {
        // The data crosses from the page as one JSON string and is parsed here. Text that is not
        // JSON, such as the marker for no answer, gives an empty array.
        const QVariant v = evaluate(chart, QStringLiteral("JSON.stringify(chart.getOption().series[%1].data)").arg(series));
        return QJsonDocument::fromJson(v.toString().toUtf8()).array();
    }

private slots:
    void initTestCase() {
        // A skip in initTestCase skips the whole run, so a machine without the template database
        // reports no failures.
        if (!m_db.makeCopy())
            QSKIP("no template database");
        // Set before the windows are registered and the sign-in runs, so code that reads the
        // variable from then on gets the temporary directory.
        qputenv("JY_PROGRAM_DIR", m_dir.path().toUtf8());
        registerBoardWindows();
        m_dm = signInAdmin(m_db.params());
    }

    // Qt Test calls this before each test function and again before each data row, so a test may
    // change the session, clock or tables without cleaning up.
    void init() {
        m_dm->changeSession([&](Session& s) {
            s.IsAdmin = true;
            s.UserCode = QStringLiteral("ADMIN");
            s.FleetFilter = QStringLiteral("ALL");
        });
        today(QDate(2024, 5, 19));  // a Sunday
        // The tables that refer to a vehicle by CARID are emptied before TCAR, and the requests
        // before TDRIVER, an order that also holds where the database enforces such references.
        for (const char* t : {"TCCGL", "TWXGL", "TJYGL", "TFEE", "TNJGL", "TBXGL", "TSRGL", "TUSEQUESTION", "TCAR", "TDRIVER", "TRUAUTH"})
            con().execute(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        // Clicking a period button leaves a stored choice behind; without this the next window
        // would open with the period of an earlier test.
        QFile::remove(IniFile::defaultPath());
        // P1 is the default user of request(), so it has to be there before a test adds requests.
        requester(QStringLiteral("P1"));
    }

    // ---- periods

    void periodSpans_data() {
        QTest::addColumn<QDate>("today");
        // The period travels as a plain number that the test casts to the enum: 0 is today, 1 the
        // week, 2 the month.
        QTest::addColumn<int>("period");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::newRow("today") << QDate(2024, 5, 19) << 0 << QDate(2024, 5, 19) << QDate(2024, 5, 19);
        // Weeks run from Monday to Sunday, so a Sunday closes its week and does not open the next
        // one.
        QTest::newRow("week on a Sunday") << QDate(2024, 5, 19) << 1 << QDate(2024, 5, 13) << QDate(2024, 5, 19);
        QTest::newRow("week on a Monday") << QDate(2024, 5, 13) << 1 << QDate(2024, 5, 13) << QDate(2024, 5, 19);
        // 1 June 2024 is a Saturday; its week starts on 27 May and ends on 2 June.
        QTest::newRow("week across months") << QDate(2024, 6, 1) << 1 << QDate(2024, 5, 27) << QDate(2024, 6, 2);
        // February of a leap year: the last day must be the 29th.
        QTest::newRow("month") << QDate(2024, 2, 10) << 2 << QDate(2024, 2, 1) << QDate(2024, 2, 29);
    }
    void periodSpans() {
        QFETCH(QDate, today);
        QFETCH(int, period);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        const Dashboard::Span s = Dashboard::spanOf(Dashboard::Period(period), today);
        QCOMPARE(s.first, first);
        QCOMPARE(s.last, last);
    }

    // Of the five requests, three fall into the week, one per status, so applied is 1 + 1 + 1 = 3.
    // Today finds only the one at 23:59:59 on the 19th, and the month finds all five, as they all
    // lie in May.
    void thisWeekOnASunday() {
        // Monday 00:00:00 up to Sunday 23:59:59 count; the Sunday before and the Monday after do not.
        request(QDateTime(QDate(2024, 5, 12), QTime(23, 59, 59)), 0);
        request(QDateTime(QDate(2024, 5, 13), QTime(0, 0, 0)), 0);
        request(QDateTime(QDate(2024, 5, 16), QTime(12, 0)), 1);
        request(QDateTime(QDate(2024, 5, 19), QTime(23, 59, 59)), 2);
        request(QDateTime(QDate(2024, 5, 20), QTime(0, 0, 0)), 0);
        const Dashboard::Figures f = figures(Dashboard::Period::Week);
        QCOMPARE(f.unchecked, qint64(1));
        QCOMPARE(f.checked, qint64(1));
        QCOMPARE(f.dispatched, qint64(1));
        QCOMPARE(f.applied, qint64(3));
        QCOMPARE(figures(Dashboard::Period::Today).applied, qint64(1));
        QCOMPARE(figures(Dashboard::Period::Month).applied, qint64(5));
    }

    // The end of a day belongs to it: a return at 23:59:59 on the 18th counts on the 18th and no
    // longer on the 19th.
    void returnAtTheLastSecondCountsOnItsDay() {
        const ScopedClock clock(m_dm->clock());
        const qint64 key = car(QStringLiteral("京A1"), QStringLiteral("可用"));
        // The distance is SCLC minus CCLC, 180.5 - 100 = 80.5. BZJE 30 turns up below as the cost
        // and YFSR 200 as the income.
        con().execute(QStringLiteral("INSERT INTO TCCGL (CARID,DTDATE,SCDATE,CCLC,SCLC,BZJE,YFSR) VALUES (?,?,?,100,180.5,30,200)"),
                      {key, QDateTime(QDate(2024, 5, 18), QTime(8, 0)), QDateTime(QDate(2024, 5, 18), QTime(23, 59, 59))});
        today(QDate(2024, 5, 18));
        Dashboard::Figures f = figures(Dashboard::Period::Today);
        QCOMPARE(f.out, qint64(1));
        QCOMPARE(f.back, qint64(1));
        QCOMPARE(f.distance.normalized().toString(), QStringLiteral("80.5"));
        today(QDate(2024, 5, 19));
        f = figures(Dashboard::Period::Today);
        QCOMPARE(f.back, qint64(0));
        // In the seven days it is a cost and an income of the 18th.
        Dashboard::Series s = Dashboard::emptySeries(m_dm->today());
        // The empty second argument adds no fleet condition. The query brings its text and
        // parameters together, and takeDays puts the named column, ZC for costs or SR for income,
        // into the slot of its day.
        db::SqlWhere q = Dashboard::sevenDayCosts(m_dm->today(), {});
        Dashboard::takeDays(con().select(q.text, q.params), m_dm->today(), QStringLiteral("ZC"), s.costs);
        q = Dashboard::sevenDayIncome(m_dm->today(), {});
        Dashboard::takeDays(con().select(q.text, q.params), m_dm->today(), QStringLiteral("SR"), s.income);
        // With today on the 19th the slots run from the 13th to the 19th, so the 18th is index 5.
        QCOMPARE(numbers(s.costs), (QStringList{"0", "0", "0", "0", "0", "30", "0"}));
        QCOMPARE(numbers(s.income), (QStringList{"0", "0", "0", "0", "0", "200", "0"}));
    }

    // Costs from several tables are added up per day, and a day without rows stays at 0 instead of
    // dropping out of the list.
    void emptyCostDaysAreZero() {
        const qint64 key = car(QStringLiteral("京A2"), QStringLiteral("可用"));
        // Together with the 7.5 below, the 13th comes to 19.845678, expected as 19.8457 with four
        // decimals.
        con().execute(QStringLiteral("INSERT INTO TJYGL (CARID,DTDATE,MONEY) VALUES (?,?,12.345678)"), {key, QDate(2024, 5, 13)});
        con().execute(QStringLiteral("INSERT INTO TFEE (CARID,DTDATE,MONEY,TYPEID,MODE) VALUES (?,?,7.5,-1,'一次付')"), {key, QDate(2024, 5, 13)});
        con().execute(QStringLiteral("INSERT INTO TNJGL (CARID,DTDATE,MONEY) VALUES (?,?,100)"), {key, QDate(2024, 5, 16)});
        // The 12th is one day outside the window, so its 99 must not appear in any slot.
        con().execute(QStringLiteral("INSERT INTO TJYGL (CARID,DTDATE,MONEY) VALUES (?,?,99)"), {key, QDate(2024, 5, 12)});  // before
        const QDate t = m_dm->today();
        Dashboard::Series s = Dashboard::emptySeries(t);
        // The labels are the days themselves, oldest first, with today last.
        QCOMPARE(s.labels, (QStringList{"20240513", "20240514", "20240515", "20240516", "20240517", "20240518", "20240519"}));
        const db::SqlWhere q = Dashboard::sevenDayCosts(t, {});
        Dashboard::takeDays(con().select(q.text, q.params), t, QStringLiteral("ZC"), s.costs);
        QCOMPARE(numbers(s.costs), (QStringList{"19.8457", "0", "0", "100", "0", "0", "0"}));
    }

    // Rows without a fleet stay visible under every filter here. An empty filter finds just those,
    // "(5)" adds fleet 5, and "ALL" also adds the vehicle of fleet 6. Requests stay at 2 under
    // "ALL" because no requester belongs to fleet 6.
    void fleetScopeOfCounts_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<qint64>("cars");
        QTest::addColumn<qint64>("requests");
        QTest::newRow("no fleet") << QString() << qint64(1) << qint64(1);
        QTest::newRow("fleet 5") << QStringLiteral("(5)") << qint64(2) << qint64(2);
        QTest::newRow("all fleets") << QStringLiteral("ALL") << qint64(3) << qint64(2);
    }
    void fleetScopeOfCounts() {
        QFETCH(QString, filter);
        QFETCH(qint64, cars);
        QFETCH(qint64, requests);
        car(QStringLiteral("京B1"), QStringLiteral("可用"));
        car(QStringLiteral("京B2"), QStringLiteral("出车"), 5);
        car(QStringLiteral("京B3"), QStringLiteral("维修"), 6);
        requester(QStringLiteral("P5"), 5);
        request(QDateTime(QDate(2024, 5, 19), QTime(9, 0)), 0);
        request(QDateTime(QDate(2024, 5, 19), QTime(9, 0)), 0, QStringLiteral("P5"));
        const ScopedUser user(*m_dm);
        // Changed only after the rows are inserted and before either count is taken, so the direct
        // query and the window below both work under this filter.
        m_dm->changeSession([&](Session& s) { s.FleetFilter = filter; });
        Dashboard::FleetCounts counts;
        // The condition names B.SSCD, so it fits only a query that uses the alias B for the table
        // holding the fleet.
        const db::SqlWhere s = Dashboard::vehicleCounts(m_dm->FleetCondition(QStringLiteral("B.SSCD")));
        Dashboard::takeVehicleCounts(con().select(s.text, s.params), counts);
        QCOMPARE(counts.carTotal(), cars);
        QCOMPARE(figures(Dashboard::Period::Today).applied, requests);
    }

    // ---- the window

    void withoutRightNothingIsShownOrWritten() {
        // A user other than the administrator: with the TRUAUTH row below, the page shows its
        // picture in place of the board.
        const ScopedUser clerk(*m_dm, QStringLiteral("U1"));
        con().execute(QStringLiteral("INSERT INTO TRUAUTH (FLAG,PID,AUTHCODE,STATEINDEX) VALUES (2,'U1','01',2)"));
        // Folder and stored path are cleared first, so finding either afterwards would mean that
        // this window wrote it.
        QDir(ChartView::folder()).removeRecursively();
        m_dm->setDashboardFile(QString());
        ScriptedMessages msgs;
        Tfm_Navigate home;
        home.show();
        // isVisibleTo asks whether the panel would show if the window did, so the answer does not
        // depend on the state of the window itself.
        QVERIFY(!home.pnl_Board->isVisibleTo(&home));
        QVERIFY(home.pnl_Picture->isVisibleTo(&home));
        QVERIFY(!home.chartStartTimer()->isActive());  // no chart will start, so nothing is written later
        QVERIFY2(!QFileInfo::exists(ChartView::folder()), "the dashboard folder was written");
        QVERIFY(m_dm->DashboardFile().isEmpty());
        QVERIFY(!home.scrollTimer()->isActive());
        QVERIFY(!home.statisticsTimer()->isActive());
    }

    void countersAndDueItemsOpenTheReminders() {
        const qint64 key = car(QStringLiteral("京C1"), QStringLiteral("可用"));
        car(QStringLiteral("京C2"), QStringLiteral("其它"));
        // Due on 22 May, three days after the fixed 19 May and so within the seven days of notice
        // that the label states.
        con().execute(QStringLiteral("INSERT INTO TNJGL (CARID,DTDATE,YXQX,NOTEFLAG) VALUES (?,?,?,0)"),
                      {key, QDate(2023, 5, 20), QDate(2024, 5, 22)});
        Host host;
        // Hooked in before the window is built and declared after host, so it is destroyed before
        // the object it points to.
        const ScopedHost hosted(&host);
        ScriptedMessages msgs;
        Tfm_Navigate home;
        home.show();
        QCOMPARE(home.tileText(QStringLiteral("车辆:车辆总数")), QStringLiteral("2 辆"));
        QCOMPARE(home.tileText(QStringLiteral("车辆:可用")), QStringLiteral("1 辆"));
        QCOMPARE(home.tileText(QStringLiteral("车辆:其它")), QStringLiteral("1 辆"));
        QCOMPARE(home.tileText(QStringLiteral("年检到期")), QStringLiteral("1 条"));
        QCOMPARE(home.tileText(QStringLiteral("保险到期")), QStringLiteral("0 条"));
        QCOMPARE(home.lbl_NoteDays->text(), QStringLiteral("提前7天提醒"));
        // A tile that counts 0 ignores the click; the one with an item due runs act_Note exactly
        // once.
        QTest::mouseClick(home.tile(QStringLiteral("保险到期")), Qt::LeftButton);
        QVERIFY(host.commands.isEmpty());
        QTest::mouseClick(home.tile(QStringLiteral("年检到期")), Qt::LeftButton);
        QCOMPARE(host.commands, QStringList{"act_Note"});
        QVERIFY2(msgs.texts().isEmpty(), qPrintable(msgs.texts().join(" | ")));
    }

    void periodButtonsAndStoredChoice() {
        request(QDateTime(QDate(2024, 5, 19), QTime(9, 0)), 0);
        request(QDateTime(QDate(2024, 5, 14), QTime(9, 0)), 1);
        // Written before the window exists, because the window takes its first period from here: 1
        // selects the week, which holds both the 14th and the 19th.
        IniFile().writeInteger(QStringLiteral("SysSet"), QStringLiteral("ycsqtj"), 1);
        ScriptedMessages msgs;
        {
            Tfm_Navigate home;
            home.show();
            QVERIFY(home.btn_Week->isChecked());
            QCOMPARE(home.tileText(QStringLiteral("已申请")), QStringLiteral("2"));
            home.btn_Today->click();
            QVERIFY(home.btn_Today->isChecked());
            QVERIFY(!home.btn_Week->isChecked());
            QCOMPARE(home.tileText(QStringLiteral("已申请")), QStringLiteral("1"));
            QCOMPARE(home.tileText(QStringLiteral("未审核")), QStringLiteral("1"));
            QCOMPARE(home.tileText(QStringLiteral("已审核")), QStringLiteral("0"));
        }
        // Read after the block has destroyed the window, so the choice has been stored by then at
        // the latest. The default -1 tells a missing entry from the stored 0 for today.
        QCOMPARE(IniFile().readInteger(QStringLiteral("SysSet"), QStringLiteral("ycsqtj"), -1), 0);
    }

    void listOfVehiclesOutScrollsAndReloads() {
        const qint64 a = car(QStringLiteral("京D1"), QStringLiteral("可用"));
        const qint64 b = car(QStringLiteral("京D2"), QStringLiteral("可用"));
        // No SCDATE is given, so the vehicle counts as still out and appears in the list.
        con().execute(QStringLiteral("INSERT INTO TCCGL (CARID,DTDATE,CCLC,DESTINATION) VALUES (?,?,0,'机场')"),
                      {a, QDateTime(QDate(2024, 5, 18), QTime(8, 0))});
        ScriptedMessages msgs;
        Tfm_Navigate home;
        home.show();
        // One trip plus three further rows that the grid adds when the list is not empty; an empty
        // list gets none, as the end of this test shows.
        QCOMPARE(home.gd_Out->rowCount(), 1 + 3);
        QCOMPARE(home.gd_Out->item(0, 1)->text(), QStringLiteral("京D1"));
        QCOMPARE(home.gd_Out->item(0, 0)->text(), QStringLiteral("2024-05-18"));
        // One second per row while there is something to scroll; with an empty list the timer
        // slows to 15 seconds.
        QCOMPARE(home.scrollTimer()->interval(), 1000);
        // Added in the middle of a pass: the grid must keep its four rows until the pass is over.
        con().execute(QStringLiteral("INSERT INTO TCCGL (CARID,DTDATE,CCLC) VALUES (?,?,0)"), {b, QDateTime(QDate(2024, 5, 19), QTime(8, 0))});
        for (int i = 0; i < 3; ++i)
            home.scrollTick();
        // Three ticks move from row 0 to row 3, the last of the four.
        QCOMPARE(home.gd_Out->currentRow(), 3);
        QCOMPARE(home.gd_Out->rowCount(), 4);
        home.scrollTick();  // the end reached: the next pass reads the list again
        QCOMPARE(home.gd_Out->rowCount(), 2 + 3);
        QCOMPARE(home.gd_Out->currentRow(), 0);
        con().execute(QStringLiteral("DELETE FROM TCCGL"));
        home.refreshAll();
        QCOMPARE(home.gd_Out->rowCount(), 0);
        QCOMPARE(home.scrollTimer()->interval(), 15000);
    }

    // Pausing stops only the scrolling, while leaving the tab stops the statistics as well. Coming
    // back runs one statistics tick at once, so the figures are not stale until the next interval.
    void tabAndDialogsStopTheTimers() {
        ScriptedMessages msgs;
        Tfm_Navigate home;
        home.show();
        QVERIFY(home.statisticsTimer()->isActive());
        QVERIFY(home.scrollTimer()->isActive());
        home.pauseAnimation();
        QVERIFY(!home.scrollTimer()->isActive());
        home.resumeAnimation();
        QVERIFY(home.scrollTimer()->isActive());
        home.tabDeactivated();
        QVERIFY(!home.statisticsTimer()->isActive());
        QVERIFY(!home.scrollTimer()->isActive());
        // Taken while the timer is stopped, so the difference below comes from tabActivated alone.
        const int ticks = home.statisticsTimer()->ticks();
        home.tabActivated();
        QCOMPARE(home.statisticsTimer()->ticks(), ticks + 1);
        QVERIFY(home.statisticsTimer()->isActive());
        home.close();
        QVERIFY(home.isVisible());  // the home tab is not closed
        QTest::keyClick(&home, Qt::Key_Escape);
        QVERIFY(home.isVisible());
    }

    void chartsShowTheFiguresAndUpdateInPlace() {
        const qint64 key = car(QStringLiteral("京E1"), QStringLiteral("可用"));
        car(QStringLiteral("京E2"), QStringLiteral("可用"));
        car(QStringLiteral("京E3"), QStringLiteral("维修"));
        // SJFLAG 1 makes this person a driver, the single one the chart counts.
        con().execute(QStringLiteral("INSERT INTO TDRIVER (CODE,NAME,STOP,SJFLAG,STATUS,DEPTID) VALUES ('S1','司机一',0,1,'空闲',-1)"));
        con().execute(QStringLiteral("INSERT INTO TJYGL (CARID,DTDATE,MONEY) VALUES (?,?,88.5)"), {key, QDate(2024, 5, 17)});
        QDir(ChartView::folder()).removeRecursively();
        m_dm->setDashboardFile(QString());
        ScriptedMessages msgs;
        Tfm_Navigate home;
        home.resize(1200, 760);
        // Attached before show(), so a signal sent during showing is recorded too.
        QSignalSpy shown(&home, &Tfm_Navigate::chartsShown);
        home.show();
        // The charts start by timer and load their pages asynchronously, hence the generous limit
        // of a minute; the wait ends as soon as they are ready.
        QVERIFY(QTest::qWaitFor([&] { return home.chartsReady(); }, 60000));
        QVERIFY(QFileInfo::exists(m_dm->DashboardFile()));
        // The pages were deleted once loaded; the library stays for the run.
        QTRY_COMPARE_WITH_TIMEOUT(QDir(ChartView::folder()).entryList(QDir::Files), QStringList{QFileInfo(m_dm->DashboardFile()).fileName()}, 5000);

        auto values = [](const QJsonArray& data) {
            QList<int> out;
            for (const QJsonValue& v : data)
                out << v.toObject().value(QStringLiteral("value")).toInt();
            return out;
        };
        // Two vehicles are available and one is in repair. The second slot counts those out, which
        // is why the status change below turns this into 1, 1, 1, 0.
        QCOMPARE(values(seriesData(home.web_Car, 0)), (QList<int>{2, 0, 1, 0}));
        QCOMPARE(values(seriesData(home.web_Drv, 0)), (QList<int>{1, 0, 0}));
        const QJsonArray costs = seriesData(home.web_Bar, 0);
        QCOMPARE(costs.size(), 7);
        // Index 4 is the 17th, counted from the 13th.
        QCOMPARE(costs[4].toObject().value("value").toDouble(), 88.5);
        QCOMPARE(costs[0].toObject().value("value").toDouble(), 0.0);  // a bar of 0, not a gap
        QCOMPARE(evaluate(home.web_Bar, QStringLiteral("chart.getOption().title[0].text")).toString(),
                 QStringLiteral("最近7天车辆的支出收入情况"));

        // New figures go into the loaded charts without loading their pages again.
        con().execute(QStringLiteral("UPDATE TCAR SET STATUS='出车' WHERE AUTOID=?"), {key});
        con().execute(QStringLiteral("INSERT INTO TSRGL (CARID,DTDATE,MONEY,TYPEID,MODE) VALUES (?,?,40,-1,'一次收')"), {key, QDate(2024, 5, 19)});
        // Called directly instead of waiting for the timer; it has to report success before the
        // charts are checked.
        QVERIFY(home.statisticsTick());
        // The page applies new data in its own time, so the values are polled. Series 1 of the bar
        // chart is the income, and index 6 is today.
        QTRY_COMPARE_WITH_TIMEOUT(values(seriesData(home.web_Car, 0)), (QList<int>{1, 1, 1, 0}), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(seriesData(home.web_Bar, 1)[6].toObject().value("value").toDouble(), 40.0, 10000);
        // Still one load each: the new values arrived through the open page, not through a reload.
        QCOMPARE(home.web_Car->pageLoads(), 1);
        QCOMPARE(home.web_Bar->pageLoads(), 1);
        QVERIFY(shown.size() >= 1);
        QVERIFY2(msgs.texts().isEmpty(), qPrintable(msgs.texts().join(" | ")));
    }
};

int main(int argc, char** argv) {
    // Qt requires this attribute to be set before the application object exists; set later, it has
    // no effect.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestNavigate t;
    // The result is the number of failed tests, so the process exits with 0 only when none failed.
    return QTest::qExec(&t, argc, argv);
}
#include "tst_navigate.moc"
