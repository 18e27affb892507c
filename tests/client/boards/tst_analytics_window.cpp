/*
 * Drives the analysis window as a user would, on a copied database and a fixed clock, and checks
 * what its models, messages, print jobs and export files hold. initTestCase() signs in and inserts
 * the fleets and departments once. init() then empties the record tables, removes the settings
 * file and rebuilds the fixture before each test row. A test creates its ScriptedMessages first,
 * opens the window with open(), changes filters or pages, and compares the models with figures
 * that follow from the fixture. Anything the window should find on opening, such as a setting or
 * the session's fleet scope, has to be in place before open().
 */
#include "client/boards/BoardWindows.h"
#include "client/boards/Tfm_Analytics.h"
#include "client/framework/DateBox.h"
#include "client/framework/ListModel.h"
#include "client/framework/ListPrinting.h"
#include "client/framework/Tfm_BaseSingleEdit.h"
#include "client/framework/Tfm_DM.h"
#include "client/records/RecordsWindows.h"
#include "common/IniFile.h"
#include "db/Decimal.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/ScriptedMessages.h"
#include "tests/support/SignIn.h"
#include "tests/support/StateGuards.h"
#include "tests/support/TestDb.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using db::Decimal;

// The window "车辆分析": its pages and filters, the dates it refuses, the fleet scope, the
// threshold from the settings, printing and export of each page, and an anomaly opening its
// fuel record. The figures themselves are tested on the book (tst_analytics).
class TestAnalyticsWindow : public QObject {
    Q_OBJECT
    TestDb m_db;
    // Serves both as the program directory named in the environment and as the target of the
    // exported workbooks.
    QTemporaryDir m_dir;
    // Declared after the database copy, so it is destroyed first and its connection is gone before
    // the copy is.
    std::unique_ptr<Tfm_DM> m_dm;
    // The date the clock is fixed to. The default range, the days left to a service and the
    // fixture's dates all depend on it, so they have to be changed together.
    const QDate m_today{2024, 3, 10};
    qint64 m_fleet1 = 0, m_fleet2 = 0, m_deptA = 0, m_deptB = 0;
    // Set anew by fixture() before each test, since init() deletes the fill-ups and inserts them
    // again under new keys.
    qint64 m_deviating = 0;  // the fill-up 40.6 % off its vehicle's median

    db::Connection& con() { return m_dm->connection(); }
    qint64 insert(const QString& sql, const QVariantList& p = {}) {
        // The suffix makes the INSERT return its new key as a one-row result, so the statement
        // passed in must not end in a RETURNING clause of its own.
        return con().select(sql + QStringLiteral(" RETURNING AUTOID"), p).int64(0, QStringLiteral("AUTOID"));
    }
    static QVariant dec(int v) { return QVariant::fromValue(Decimal(v, 0)); }
    // A default fleet is a null value, which makes a vehicle of no fleet; the department has -1
    // for none instead. Each vehicle is rated at 8.
    qint64 car(const QString& code, const QVariant& fleet = {}, qint64 dept = -1) {
        return insert(QStringLiteral("INSERT INTO TCAR (CODE,STOP,SSCD,DEPTID,YH) VALUES (?,0,?,?,8)"), {code, fleet, dept});
    }
    // The money is eight times the litres, so 40 L cost 320. That gives each vehicle and month
    // some cost for the cost page to show.
    qint64 fill(qint64 carId, const QDate& d, int litres, int reading) {
        return insert(QStringLiteral("INSERT INTO TJYGL (CARID,DTDATE,ACOUNT,JYLC,YDFLAG,MONEY) VALUES (?,?,?,?,0,?)"),
                      {carId, d, dec(litres), dec(reading), dec(litres * 8)});
    }
    // A's fill-ups: 8, 9, 8 L/100 km, then 45 L over 400 km, 11.25 (40.6 % off the median 8;
    // 45 L is no more than A ever took).
    void fixture() {
        // Each segment divides the litres of its closing fill-up by the kilometres since the one
        // before: 40 / 500 gives 8, 45 / 500 gives 9 and 45 / 400 gives 11.25. Against the median
        // 8 the last is 3.25 / 8 = 40.6 % off, while the 9 is only 12.5 % off.
        const qint64 a = car(QStringLiteral("A"), m_fleet1, m_deptA);
        fill(a, QDate(2024, 1, 1), 40, 1000);
        fill(a, QDate(2024, 1, 10), 40, 1500);
        fill(a, QDate(2024, 1, 20), 45, 2000);
        fill(a, QDate(2024, 2, 1), 40, 2500);
        m_deviating = fill(a, QDate(2024, 2, 10), 45, 2900);
        // B and C have two fill-ups and so one segment each, 30 L over 400 km or 7.5, with no
        // earlier segments to deviate from. They share a department but not a fleet, which lets
        // the filter tests tell the two filters apart.
        const qint64 b = car(QStringLiteral("B"), m_fleet2, m_deptB);
        fill(b, QDate(2024, 1, 5), 30, 500);
        fill(b, QDate(2024, 2, 5), 30, 900);
        const qint64 c = car(QStringLiteral("C"), {}, m_deptB);
        fill(c, QDate(2024, 1, 5), 30, 100);
        fill(c, QDate(2024, 2, 5), 30, 500);
        // Services: C's is due by date within the 7 days ahead, A's far off.
        con().execute(QStringLiteral("INSERT INTO TWXGL (CARID,DTDATE,FLAG,XCBYLC,DQDATE,NOTEFLAG) VALUES (?,'2024-01-01',1,?,?,0)"),
                      {c, dec(90000), QDate(2024, 3, 12)});
        // The 90000 km are far beyond any reading (A is at 2900, C at 500), so the date decides
        // when either service is due. B gets no service at all.
        con().execute(QStringLiteral("INSERT INTO TWXGL (CARID,DTDATE,FLAG,XCBYLC,DQDATE,NOTEFLAG) VALUES (?,'2024-01-01',1,?,?,0)"),
                      {a, dec(90000), QDate(2024, 9, 1)});
    }
    // Returns null if the window is never exposed, so callers verify the pointer before using it.
    // The fuel page is already read when this returns: tests look at its rows without calling
    // load().
    std::unique_ptr<Tfm_Analytics> open(ScriptedMessages& msgs) {
        auto w = std::make_unique<Tfm_Analytics>();
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get()))
            return nullptr;
        // Messages shown while opening go to the test log, where they help explain a later
        // failure.
        if (!msgs.texts().isEmpty())
            qWarning() << msgs.texts();
        return w;
    }
    // Values come in the model's row order, so comparing the result with a list also checks the
    // sorting.
    static QStringList column(ListModel* m, const QString& field) {
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->value(r, field).toString();
        return out;
    }

private slots:
    void initTestCase() {
        if (!m_db.makeCopy())
            QSKIP("no template database");
        // Set before the registrations and the sign-in, so that code reading the variable from
        // there on finds the temporary directory.
        qputenv("JY_PROGRAM_DIR", m_dir.path().toUtf8());
        registerBoardWindows();
        registerRecordsWindows();
        m_dm = signInAdmin(m_db.params());
        // Without a fixed clock the default dates and the days left would change with the day the
        // tests are run.
        m_dm->clock().fix(QDateTime(m_today, QTime(9, 0)));
        m_fleet1 = insert(QStringLiteral("INSERT INTO TDICTIONARY (CCODE,CODE,NAME,STOP) VALUES ('020','91','一队',0)"));
        m_fleet2 = insert(QStringLiteral("INSERT INTO TDICTIONARY (CCODE,CODE,NAME,STOP) VALUES ('020','92','二队',0)"));
        m_deptA = insert(QStringLiteral("INSERT INTO TDEPARTMENT (CODE,NAME) VALUES ('D1','一部')"));
        m_deptB = insert(QStringLiteral("INSERT INTO TDEPARTMENT (CODE,NAME) VALUES ('D2','二部')"));
    }
    void init() {
        // The record tables are emptied before TCAR, whose keys they hold. Fleets and departments
        // are left alone, so the keys kept from initTestCase() stay valid.
        for (const char* t : {"TJYGL", "TWXGL", "TCCGL", "TCAR"})
            con().execute(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        // Keeps a threshold written by one test row from reaching the next.
        QFile::remove(IniFile::defaultPath());
        fixture();
    }

    void pagesFiltersAndDefaults() {
        ScriptedMessages msgs;
        auto w = open(msgs);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("车辆分析"));
        QCOMPARE(w->tab_Pages->count(), 3);
        QCOMPARE(w->tab_Pages->tabText(0), QStringLiteral("油耗分析"));
        QCOMPARE(w->tab_Pages->tabText(1), QStringLiteral("费用分析"));
        QCOMPARE(w->tab_Pages->tabText(2), QStringLiteral("保养预测"));
        // A year up to today.
        QCOMPARE(w->edt_To->date(), m_today);
        // One year back from 2024-03-10 and one day on, because both ends of the range count.
        QCOMPARE(w->edt_From->date(), QDate(2023, 3, 11));
        QVERIFY(w->lbl_KmRule->text().contains(QStringLiteral("出车记录")));
        QCOMPARE(column(w->fuelModel(), QStringLiteral("CARNO")), (QStringList{"A", "B", "C"}));
        QCOMPARE(column(w->anomalyModel(), QStringLiteral("AUTOID")), QStringList{QString::number(m_deviating)});
        QVERIFY(!w->trendOption().isEmpty());  // the first vehicle's trend
        QVERIFY(w->trendOption().contains("11.25"));
        QVERIFY(msgs.texts().isEmpty());
    }

    // "查询" reads the page shown; another page is read when it is first shown, and again only
    // after the next query.
    void pagesAreReadWhenShown() {
        ScriptedMessages msgs;
        auto w = open(msgs);
        QVERIFY(w);
        QCOMPARE(w->fuelModel()->rowCount(), 3);
        // Zero here means not yet read: the fixture does have costs and services.
        QCOMPARE(w->costModel()->rowCount(), 0);
        QCOMPARE(w->serviceModel()->rowCount(), 0);
        w->tab_Pages->setCurrentIndex(2);
        QCOMPARE(w->serviceModel()->rowCount(), 2);
        // Deleted behind the window's back, so the row count shows whether the page was read again
        // or merely shown again.
        con().execute(QStringLiteral("DELETE FROM TWXGL"));
        w->tab_Pages->setCurrentIndex(0);
        w->tab_Pages->setCurrentIndex(2);
        QCOMPARE(w->serviceModel()->rowCount(), 2);  // not read again without a query
        // The service page is the one shown, so this query reads it and finds the rows gone.
        QVERIFY(w->load());
        QCOMPARE(w->serviceModel()->rowCount(), 0);
        QVERIFY(msgs.texts().isEmpty());
    }

    // On the fuel page "导出" writes the grid last clicked: vehicles, anomalies or drivers.
    void exportTakesTheFuelGridClicked() {
        ScriptedMessages msgs;
        auto w = open(msgs);
        QVERIFY(w);
        // Before any click the vehicle grid is the one exported.
        QCOMPARE(w->exportGrid(), w->gd_Fuel);
        // The click goes to the viewport because that is the widget of a table view that receives
        // mouse events. It needs the fixture's one anomaly, as a missing row has no rectangle to
        // aim at.
        QTest::mouseClick(w->gd_Anomaly->viewport(), Qt::LeftButton, {}, w->gd_Anomaly->visualRect(w->anomalyModel()->index(0, 1)).center());
        QCOMPARE(w->exportGrid(), w->gd_Anomaly);
        w->tab_Pages->setCurrentIndex(1);
        QCOMPARE(w->exportGrid(), w->gd_Cost);
        w->tab_Pages->setCurrentIndex(0);
        // The grid clicked is remembered while another page is shown.
        QCOMPARE(w->exportGrid(), w->gd_Anomaly);
    }

    void datesRefused_data() {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        // An empty message stands for dates that are accepted.
        QTest::addColumn<QString>("message");
        QTest::newRow("no end") << QDate(2024, 1, 1) << QDate() << "对不起,请输入正确的开始日期和结束日期!";
        QTest::newRow("no start") << QDate() << QDate(2024, 1, 1) << "对不起,请输入正确的开始日期和结束日期!";
        QTest::newRow("start after end") << QDate(2024, 1, 2) << QDate(2024, 1, 1) << "对不起,开始日期不能大于结束日期!";
        // Three years to the day is already too long. From 2021-01-01 the last end date accepted
        // is 2023-12-31, and the next row moves the start by one day instead.
        QTest::newRow("three years") << QDate(2021, 1, 1) << QDate(2024, 1, 1) << "对不起,分析的日期范围不能超过三年!";
        QTest::newRow("a day short of three years") << QDate(2021, 1, 2) << QDate(2024, 1, 1) << "";
        QTest::newRow("one day") << QDate(2024, 2, 10) << QDate(2024, 2, 10) << "";
    }
    void datesRefused() {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, message);
        ScriptedMessages msgs;
        auto w = open(msgs);
        QVERIFY(w);
        msgs.clear();
        w->edt_From->setDate(from);
        w->edt_To->setDate(to);
        // A refusal must both return false and show exactly one message; accepted dates show none.
        QCOMPARE(w->load(), message.isEmpty());
        QCOMPARE(msgs.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    }

    // The user's fleets: vehicles of no fleet and of their own; a fleet chosen narrows further.
    void fleetScopeAndFilters_data() {
        QTest::addColumn<QString>("scope");  // FleetFilter, %1 fleet 1
        QTest::addColumn<int>("fleet");      // 0 none, 1, 2
        QTest::addColumn<int>("dept");       // 0 none, 1 一部, 2 二部
        QTest::addColumn<QStringList>("plates");
        QTest::newRow("all") << "ALL" << 0 << 0 << QStringList{"A", "B", "C"};
        QTest::newRow("fleet 1 only: no-fleet C too") << "(%1)" << 0 << 0 << QStringList{"A", "C"};
        QTest::newRow("none: vehicles of no fleet") << "" << 0 << 0 << QStringList{"C"};
        // A chosen fleet leaves out vehicles of no fleet, unlike the user's scope: C is listed
        // under the scope of fleet 1 but not here.
        QTest::newRow("fleet 2 chosen") << "ALL" << 2 << 0 << QStringList{"B"};
        QTest::newRow("department 二部") << "ALL" << 0 << 2 << QStringList{"B", "C"};
        // A is in fleet 1 but in the other department, and C is in 二部 but has no fleet, so nothing
        // meets both conditions.
        QTest::newRow("fleet 1 and 二部") << "ALL" << 1 << 2 << QStringList{};
    }
    void fleetScopeAndFilters() {
        QFETCH(QString, scope);
        QFETCH(int, fleet);
        QFETCH(int, dept);
        QFETCH(QStringList, plates);
        // Set before the window opens, and declared before it, so the window is destroyed while
        // the guard still exists. The %1 is replaced by the key the fleet was given on insertion.
        ScopedSession guard(*m_dm, [&](Session& s) {
            s.IsAdmin = true;
            s.FleetFilter = scope.contains(QStringLiteral("%1")) ? scope.arg(m_fleet1) : scope;
        });
        ScriptedMessages msgs;
        auto w = open(msgs);
        QVERIFY(w);
        // The text beside the key is neither fleet's name, yet the expected plates follow the
        // fleet, so the key alone must decide.
        if (fleet)
            w->setFleet(fleet == 1 ? m_fleet1 : m_fleet2, QStringLiteral("队"));
        if (dept)
            w->setDepartment(dept == 1 ? m_deptA : m_deptB, QStringLiteral("部"));
        // One query is enough for all three pages: the other two are read with the new filters
        // when they are shown below.
        QVERIFY(w->load());
        QCOMPARE(column(w->fuelModel(), QStringLiteral("CARNO")), plates);
        w->tab_Pages->setCurrentIndex(1);  // each page is read when shown
        QCOMPARE(column(w->costModel(), QStringLiteral("LABEL")), plates);
        w->tab_Pages->setCurrentIndex(2);
        QStringList serviced;
        // B has no service in the fixture and so cannot appear on this page.
        for (const QString& p : plates)
            if (p != QStringLiteral("B"))
                serviced << p;
        QStringList got = column(w->serviceModel(), QStringLiteral("CARNO"));
        // The page lists services by due date, C before A, whereas the expected plates are in
        // plate order.
        got.sort();
        QCOMPARE(got, serviced);
        QVERIFY(msgs.texts().isEmpty());
    }

    void thresholdFromTheSettings_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<int>("threshold");
        QTest::addColumn<int>("flagged");
        // A null string leaves the setting unwritten, which is a different case from writing a
        // value that is not a number.
        QTest::newRow("not set: 30 %") << QString() << 30 << 1;
        QTest::newRow("41 %: 40.6 % is within") << "41" << 41 << 0;
        QTest::newRow("40 %") << "40" << 40 << 1;
        QTest::newRow("not a number: 30 %") << "abc" << 30 << 1;
        QTest::newRow("0: at least 1 %") << "0" << 1 << 1;
    }
    void thresholdFromTheSettings() {
        QFETCH(QString, setting);
        QFETCH(int, threshold);
        QFETCH(int, flagged);
        if (!setting.isNull())
            IniFile().writeString(QStringLiteral("SysSet"), QStringLiteral("AnomalyPercent"), setting);
        ScriptedMessages msgs;
        auto w = open(msgs);
        QVERIFY(w);
        QCOMPARE(w->thresholdPercent(), threshold);
        QVERIFY(w->lbl_FuelHint->text().contains(QString::number(threshold) + QLatin1Char('%')));
        QCOMPARE(w->anomalyModel()->rowCount(), flagged);
    }

    void costGroupings_data() {
        QTest::addColumn<int>("grouping");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("vehicle") << 0 << "车牌号" << QStringList{"A", "B", "C"};
        // B and C are both in 二部, so three vehicles give two rows.
        QTest::newRow("department") << 2 << "部门" << QStringList{"一部", "二部"};
        QTest::newRow("month") << 3 << "月份" << QStringList{"2024-01", "2024-02"};
    }
    void costGroupings() {
        QFETCH(int, grouping);
        QFETCH(QString, caption);
        QFETCH(QStringList, labels);
        ScriptedMessages msgs;
        auto w = open(msgs);
        QVERIFY(w);
        w->tab_Pages->setCurrentIndex(1);
        // Choosing a grouping refreshes the page by itself; no load() follows.
        w->cmb_Group->setCurrentIndex(grouping);
        QCOMPARE(w->costModel()->columns().first().caption, caption);
        QCOMPARE(column(w->costModel(), QStringLiteral("LABEL")), labels);
    }

    void servicesWithinTheDaysAheadInRed() {
        ScriptedMessages msgs;
        auto w = open(msgs);
        QVERIFY(w);
        w->tab_Pages->setCurrentIndex(2);
        ListModel* m = w->serviceModel();
        // Soonest first: C is due on 2024-03-12, A on 2024-09-01.
        QCOMPARE(column(m, QStringLiteral("CARNO")), (QStringList{"C", "A"}));
        // From the fixed 2024-03-10 to 2024-03-12.
        QCOMPARE(m->value(0, QStringLiteral("DAYS")).toInt(), 2);
        QCOMPARE(m->data(m->index(0, 1), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        QVERIFY(m->data(m->index(1, 1), Qt::ForegroundRole).value<QColor>() != QColor(Qt::red));
    }

    void printsEachPageThroughItsTemplate_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("rows");
        QTest::newRow("油耗分析") << 0 << "04031" << 3;
        QTest::newRow("费用分析") << 1 << "04032" << 3;
        QTest::newRow("保养预测") << 2 << "04033" << 2;
    }
    void printsEachPageThroughItsTemplate() {
        QFETCH(int, page);
        QFETCH(QString, code);
        QFETCH(int, rows);
        ScriptedMessages msgs;
        auto w = open(msgs);
        QVERIFY(w);
        ListPrintJob got;
        // Takes the place of real printing and keeps the job for the checks below.
        ListPrinting::setHandler([&](const ListPrintJob& job, QWidget*) { got = job; });
        w->tab_Pages->setCurrentIndex(page);
        w->btn_Print->click();
        // Removed before the comparisons, because a failed QCOMPARE returns at once and would
        // leave a handler holding a reference to a local variable that no longer exists.
        ListPrinting::setHandler({});
        QCOMPARE(got.reportCode, code);
        QVERIFY(!got.fieldSets.isEmpty());
        QCOMPARE(got.fieldSets.first().name, QStringLiteral("报表字段"));
        QCOMPARE(got.fieldSets.first().rows.rowCount(), rows);
        QCOMPARE(got.variables.value(QStringLiteral("开始日期")), QStringLiteral("2023-03-11"));
        QVERIFY(msgs.texts().isEmpty());
    }

    // The printed dates are those of the figures: dates typed after the last "查询" are not.
    void printNamesTheDatesQueried() {
        ScriptedMessages msgs;
        auto w = open(msgs);
        QVERIFY(w);
        // Kept before the boxes are changed. No load() follows the change, so these remain the
        // dates of the figures shown.
        const QDate from = w->edt_From->date(), to = w->edt_To->date();
        w->edt_From->setDate(from.addDays(-30));
        w->edt_To->setDate(to.addDays(-1));
        ListPrintJob got;
        ListPrinting::setHandler([&](const ListPrintJob& job, QWidget*) { got = job; });
        w->btn_Print->click();
        ListPrinting::setHandler({});
        QCOMPARE(got.variables.value(QStringLiteral("开始日期")), from.toString(Qt::ISODate));
        QCOMPARE(got.variables.value(QStringLiteral("结束日期")), to.toString(Qt::ISODate));
        QVERIFY(msgs.texts().isEmpty());
    }

    // Only the services are deleted, so the refusal depends on the page shown and not on the
    // window as a whole.
    void printOfAnEmptyPageRefused() {
        con().execute(QStringLiteral("DELETE FROM TWXGL"));
        ScriptedMessages msgs;
        auto w = open(msgs);
        QVERIFY(w);
        bool printed = false;
        ListPrinting::setHandler([&](const ListPrintJob&, QWidget*) { printed = true; });
        w->tab_Pages->setCurrentIndex(2);
        w->btn_Print->click();
        ListPrinting::setHandler({});
        QVERIFY(!printed);
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("对不起,当前无数据!")});
    }

    void exportsThePageShown_data() {
        QTest::addColumn<int>("page");
        QTest::newRow("油耗分析") << 0;
        QTest::newRow("费用分析") << 1;
        QTest::newRow("保养预测") << 2;
    }
    void exportsThePageShown() {
        QFETCH(int, page);
        ScriptedMessages msgs;
        auto w = open(msgs);
        QVERIFY(w);
        w->tab_Pages->setCurrentIndex(page);
        const QString path = QDir(m_dir.path()).filePath(QStringLiteral("page%1.xlsx").arg(page));
        // Without a leftover file, the size check below can only be met by this export.
        QFile::remove(path);
        QVERIFY(w->exportPage(path));
        QVERIFY(QFileInfo(path).size() > 0);
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("数据已导出到Excel文件:\r") + QDir::toNativeSeparators(path)});
    }

    void anomalyOpensItsFuelRecord() {
        ScriptedMessages msgs;
        auto w = open(msgs);
        QVERIFY(w);
        QCOMPARE(w->anomalyModel()->rowCount(), 1);
        // Stays invalid if no fuel editor appears. It then converts to 0, which is not the
        // fill-up's key, and the test fails.
        QVariant shown;
        {
            // Prepared before openAnomaly(), so the callback is in place when the editor appears.
            ExpectDialog editor(
                [&](QDialog* d) {
                    if (auto* e = qobject_cast<Tfm_BaseSingleEdit*>(d))
                        shown = e->value(QStringLiteral("AUTOID"));
                    // Outside the condition, so a dialog of another type is closed too instead of
                    // waiting for input.
                    d->reject();
                },
                w.get());
            w->openAnomaly(0);
        }
        QCOMPARE(shown.toLongLong(), m_deviating);
    }

    void anomalyNeedsTheFuelRights() {
        ScriptedMessages msgs;
        auto w = open(msgs);
        QVERIFY(w);
        // The window was opened by the administrator and the user changes only afterwards, so the
        // refusal shows that the rights are checked when the record is opened, not just when the
        // window is.
        con().execute(QStringLiteral("DELETE FROM TRUAUTH WHERE FLAG=2 AND PID='U9'"));
        ScopedUser user(*m_dm, QStringLiteral("U9"));
        msgs.clear();
        w->openAnomaly(0);
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("对不起,您无该项操作权限!")});
    }
};

// Written out instead of using QTEST_MAIN because the sharing of OpenGL contexts has to be set
// before the application object is constructed.
int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestAnalyticsWindow t;
    // The result is the number of failed tests, so the process exits with 0 only if none failed.
    return QTest::qExec(&t, argc, argv);
}
#include "tst_analytics_window.moc"
