// The home page on a large fleet: one statistics tick (vehicle and driver counts, the six due
// counts, the last seven days' costs and income, the request and trip figures of the chosen
// period) against the very statements the tick runs, fetched bare one after the other (same
// plans), in the same run; for information also against the statements in their plain wording
// (dates as literals, date columns cast to DATE); and, after the home tab opens, the time until
// its counters are shown and until its three charts are drawn (median of four openings after a
// warm-up).
//
//   bench_dashboard [DATABASE]
//
// Without DATABASE the demo database bench-data/demo100.fdb beside the build's bin folder is
// used, made with `jy_dbadmin demo --scale 100` when missing.
#include "bench/BenchSupport.h"
#include "client/boards/DueSets.h"
#include "client/boards/RefreshTimer.h"
#include "client/boards/ChartView.h"
#include "client/framework/DatasetDef.h"
#include "client/boards/DashboardStats.h"
#include "client/framework/Tfm_DM.h"
#include "client/boards/Tfm_Navigate.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {
// Default sample count for the tick and the two whole-set baselines; the single-statement figures
// pass 3 instead, as they are only informative.
const int kRuns = 9;
using bench::ms;

double median(const std::function<void()>& work, int runs = kRuns) {
    return bench::median(work, runs);
}

// The apostrophes are part of the result, so 7 May 2024 becomes '2024-05-07' and callers put it
// into the SQL without quoting it again.
QString quoted(const QDate& d) {
    return u'\'' + d.toString(QStringLiteral("yyyy-MM-dd")) + u'\'';
}

// The statements of one statistics tick in their plain wording, period "today".
QStringList plainStatements(const QDate& today, int days) {
    // d0 to d6 spans seven days with both ends included: for 10 May it runs from 4 May to 10 May,
    // hence minus 6 and not minus 7.
    const QString t = quoted(today), d0 = quoted(today.addDays(-6)), d6 = t, n = QString::number(days);
    // One NULL operand would turn the whole sum NULL, so every cost column is coalesced by itself.
    // The costs statement uses this expression twice per trip, as the amount and as the filter
    // that drops trips without cost.
    const QString trip = QStringLiteral("coalesce(BZJE,0)+coalesce(CLBT,0)+coalesce(JBBT,0)+coalesce(QTF,0)+coalesce(JSF,0)+"
                                        "coalesce(TCF,0)+coalesce(XCF,0)+coalesce(GLF,0)+coalesce(ETCGLF,0)");
    QStringList s;
    s << QStringLiteral("SELECT status,count(autoid) TJ FROM TCAR B WHERE STOP=0  group by status");
    s << QStringLiteral("SELECT status,count(autoid) TJ FROM TDRIVER B WHERE SJFLAG=1 AND STOP=0  group by status");
    // With today 10 May and n = 7, a row counts when YXQX is 17 May or earlier, so overdue rows
    // are included. The LEFT JOIN filters nothing here; rows without a matching vehicle still
    // count. A NULL NOTEFLAG fails the <> test and is left out.
    for (const char* table : {"TNJGL", "TBXGL"})
        s << QStringLiteral("SELECT COUNT(%1.AUTOID) DQCOUNT FROM %1 LEFT JOIN TCAR B ON %1.CARID=B.AUTOID WHERE 1=1  AND "
                            "CAST(%2 AS DATE)+%3>=YXQX AND %1.NOTEFLAG<>1")
                 .arg(QLatin1String(table), t, n);
    // Unlike the other due counts this one has no NOTEFLAG test: a driver row stays counted until
    // DQRQ moves on or SJFLAG or STOP changes.
    s << QStringLiteral("SELECT COUNT(AUTOID) DQCOUNT FROM TDRIVER B WHERE SJFLAG=1  AND CAST(%1 AS DATE)+%2>=DQRQ AND STOP=0").arg(t, n);
    // Either the date or the distance makes a row due. An XCBYLC of NULL or 0 turns the distance
    // rule off; with 50000 the row is due once MAXSCLC reaches 50000. Without a matching vehicle
    // MAXSCLC is NULL, so only the date can count.
    s << QStringLiteral("SELECT COUNT(TWXGL.AUTOID) DQCOUNT FROM TWXGL LEFT JOIN TCAR B ON TWXGL.CARID=B.AUTOID WHERE 1=1 AND "
                        "coalesce(TWXGL.FLAG,0)=1 AND ((TWXGL.DQDATE IS NOT NULL AND CAST(%1 AS DATE)+%2>=TWXGL.DQDATE) or "
                        "(coalesce(TWXGL.XCBYLC,0)>0 AND B.MAXSCLC>=coalesce(TWXGL.XCBYLC,0))) AND TWXGL.NOTEFLAG<>1")
             .arg(t, n);
    // The due date is not stored here but computed for each row from DTDATE and AMOUT, so the
    // comparison is made on a function result and not on a plain column.
    s << QStringLiteral("SELECT COUNT(TFEE.AUTOID) DQCOUNT FROM TFEE LEFT JOIN TCAR B ON TFEE.CARID=B.AUTOID WHERE 1=1  AND "
                        "MODE='周期付' AND CAST(%1 AS DATE)+%2>=ADDMONTH(DTDATE,AMOUT) AND TFEE.NOTEFLAG<>1")
             .arg(t, n);
    s << QStringLiteral("SELECT COUNT(TSRGL.AUTOID) DQCOUNT FROM TSRGL LEFT JOIN TCAR B ON TSRGL.CARID=B.AUTOID WHERE 1=1  AND "
                        "MODE='周期收' AND CAST(%1 AS DATE)+%2>=ADDMONTH(DTDATE,AMOUT) AND TSRGL.NOTEFLAG<>1")
             .arg(t, n);
    // BETWEEN includes both bounds. The fragment is pasted after each date expression, and the
    // statements put the parentheses around it.
    const QString range = d0 + QStringLiteral(" and ") + d6;
    // UNION ALL matters: two equal amounts for one vehicle on one day, say 200 and 200, must add
    // up to 400, where UNION would merge them into 200. SCDATE is cast so that trips returned at
    // different times fall into the same day's group. A day without costs yields no row.
    s << QStringLiteral("SELECT DTDATE,SUM(coalesce(MONEY,0)) ZC FROM ( SELECT CARID,DTDATE,MONEY FROM TJYGL WHERE (DTDATE between %1) "
                        "and coalesce(MONEY,0)<>0 UNION ALL SELECT CARID,QCDATE,MONEY FROM TWXGL WHERE (QCDATE between %1) and "
                        "coalesce(MONEY,0)<>0 UNION ALL SELECT CARID,cast(SCDATE as date),%2 FROM TCCGL WHERE (cast(SCDATE as date) "
                        "between %1) and (%2<>0) UNION ALL SELECT CARID,DTDATE,MONEY FROM TFEE WHERE (DTDATE between %1) and "
                        "coalesce(MONEY,0)<>0 UNION ALL SELECT CARID,DTDATE,MONEY FROM TNJGL WHERE (DTDATE between %1) and "
                        "coalesce(MONEY,0)<>0 UNION ALL SELECT CARID,DTDATE,MONEY FROM TBXGL WHERE (DTDATE between %1) and "
                        "coalesce(MONEY,0)<>0 ) A LEFT JOIN TCAR B ON A.CARID=B.AUTOID WHERE 1=1  GROUP BY DTDATE")
             .arg(range, trip);
    s << QStringLiteral("SELECT DTDATE,SUM(coalesce(MONEY,0)) SR FROM ( SELECT CARID,DTDATE,MONEY FROM TSRGL WHERE (DTDATE between %1) "
                        "and coalesce(MONEY,0)<>0 UNION ALL SELECT CARID,cast(SCDATE as date),YFSR FROM TCCGL WHERE (cast(SCDATE as "
                        "date) between %1) and coalesce(YFSR,0)<>0 ) A LEFT JOIN TCAR B ON A.CARID=B.AUTOID WHERE 1=1  GROUP BY DTDATE")
             .arg(range);
    s << QStringLiteral("SELECT A.STATUS,COUNT(A.AUTOID) TJ FROM TUSEQUESTION A LEFT JOIN TDRIVER B ON A.USERCODE=B.CODE LEFT JOIN "
                        "TDICTIONARY C ON A.CARID=C.AUTOID WHERE coalesce(A.STOP,0)=0  AND (cast(A.MKDATE as date)=%1) group by A.status")
             .arg(t);
    // Trips are counted by DTDATE here and by SCDATE in the next statement, so one that began
    // yesterday and ended today appears only in the next.
    s << QStringLiteral("SELECT COUNT(A.AUTOID) TJ FROM TCCGL A LEFT JOIN TCAR B ON A.CARID=B.AUTOID WHERE 1=1  AND (cast(A.DTDATE as date)=%1)")
             .arg(t);
    // GLS adds up the differences of the two readings: 1165 and 1200 give 35. With no matching
    // trip the count is 0 but the sum is NULL.
    s << QStringLiteral("SELECT COUNT(A.AUTOID) TJ,SUM(coalesce(A.SCLC,0)-coalesce(A.CCLC,0)) GLS FROM TCCGL A LEFT JOIN TCAR B ON "
                        "A.CARID=B.AUTOID WHERE 1=1  AND (cast(A.SCDATE as date)=%1)")
             .arg(t);
    return s;
}
}  // namespace

int main(int argc, char** argv) {
    // Qt honours this attribute only when it is set before the application object exists; Qt
    // WebEngine needs the shared contexts.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    bench::offscreenUnlessSet();
    // Chromium refuses to start as root with its sandbox on. A value already set in the
    // environment is kept, and the variable has to be in place before the web engine starts.
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX") && getuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    const bench::ProgramFolder programDir;  // no Config.ini: 7 days ahead, "today"
    const QString demo = argc > 1 ? QString::fromLocal8Bit(argv[1]) : bench::demoPath(100);
    if (!bench::makeDemo(demo, 100)) {
        std::printf("the demo database could not be made\n");
        return 1;
    }
    bench::QuietMessages quiet;
    Tfm_DM dm;
    db::ConnectionParams p;
    p.database = QFileInfo(demo).absoluteFilePath();
    p.user = QStringLiteral("SYSDBA");
    dm.connection().open(p);
    bench::signInAdmin(dm);  // the demo's newest day is "today"
    std::printf("database           : %s (today %s)\n", qPrintable(demo), qPrintable(dm.today().toString(Qt::ISODate)));

    // Opening the home tab: counters shown, then charts drawn; a warm-up opening, then four.
    QList<double> counterTimes, chartTimes;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer open;
        // The clock starts before the window is constructed, so building it counts as part of
        // opening. Both figures run from this point: the chart time contains the counter time and
        // must not be added to it.
        open.start();
        Tfm_Navigate tab;
        tab.resize(1400, 860);
        tab.show();
        QCoreApplication::processEvents();  // the first paint
        const double shown = ms(open);
        QEventLoop loop;
        // Connected before chartsReady() is asked, so charts finished during the first paint skip
        // the wait and later ones end it.
        QObject::connect(&tab, &Tfm_Navigate::chartsShown, &loop, &QEventLoop::quit);
        // The loop is the timer's context object, so a timer still pending when this round ends
        // dies with the loop.
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        if (!tab.chartsReady())
            loop.exec();
        // The loop also ends on the timeout, so the state is asked again to tell drawn charts from
        // a lapsed minute.
        if (!tab.chartsReady()) {
            std::printf("fault: the charts were not drawn within a minute\n");
            return 1;
        }
        if (run > 0) {
            counterTimes << shown;
            chartTimes << ms(open);
        }
        tab.statisticsTimer()->stop();
        tab.scrollTimer()->stop();
    }
    std::sort(counterTimes.begin(), counterTimes.end());
    std::sort(chartTimes.begin(), chartTimes.end());
    // With four samples index 2 is the upper of the two middle values: 100, 110, 130 and 400 give
    // 130.
    const double counters = counterTimes[counterTimes.size() / 2];
    const double charts = chartTimes[chartTimes.size() / 2];

    Tfm_Navigate home;
    home.resize(1400, 860);
    home.show();
    QCoreApplication::processEvents();
    // From here on ticks run only when called explicitly, so no periodic refresh or scrolling
    // falls into a measurement.
    home.statisticsTimer()->stop();
    home.scrollTimer()->stop();
    std::printf("vehicles %s, drivers %s, out %s; due: 年检 %s, 保险 %s, 保养 %s\n",
                qPrintable(home.tileText(QStringLiteral("车辆:车辆总数"))), qPrintable(home.tileText(QStringLiteral("司机:司机总数"))),
                qPrintable(home.tileText(QStringLiteral("车辆:出车中"))), qPrintable(home.tileText(QStringLiteral("年检到期"))),
                qPrintable(home.tileText(QStringLiteral("保险到期"))), qPrintable(home.tileText(QStringLiteral("保养到期"))));
    // The number is taken from the text before the first space; text that is no number converts to
    // 0 and fails too. This keeps an empty database from passing as a fast one.
    if (home.tileText(QStringLiteral("车辆:车辆总数")).section(u' ', 0, 0).toInt() <= 0) {
        std::printf("fault: the home page counts no vehicle\n");
        return 1;
    }

    const double tick = median([&] { home.statisticsTick(); });
    double bareSame = 0;
    {
        const QDate today = dm.today();
        const db::SqlWhere none;
        // The statements are composed once, outside the timed work, so the baseline holds only
        // fetching. The 7 days must equal the look-ahead the home page uses, or the two sides
        // would count different ranges.
        const QList<QPair<const char*, db::SqlWhere>> parts = {
            {"vehicle counts", Dashboard::vehicleCounts(none)},
            {"driver counts", Dashboard::driverCounts(none)},
            {"due counts", DueSets::summary(none, today.addDays(7))},
            {"seven-day costs", Dashboard::sevenDayCosts(today, none)},
            {"seven-day income", Dashboard::sevenDayIncome(today, none)},
            {"requests", Dashboard::requestFigures(Dashboard::spanOf(Dashboard::Period::Today, today), none)},
            {"trips", Dashboard::tripFigures(Dashboard::spanOf(Dashboard::Period::Today, today), none)},
        };
        // Each statement is timed alone to show where the time goes; its plan is fetched after the
        // timing and does not count.
        for (const auto& [name, sql] : parts) {
            const double t = median([&] { dm.connection().select(sql.text, sql.params); }, 3);
            std::printf("  %-17s: %8.1f ms  %s\n", name, t, qPrintable(dm.connection().plan(sql.text).simplified().left(400)));
        }
        // The baseline: the tick's own statements, fetched bare one after the other.
        bareSame = median([&] {
            for (const auto& part : parts)
                dm.connection().select(part.second.text, part.second.params);
        });
        for (const QString& s : plainStatements(today, 7)) {
            const double t = median([&] { dm.connection().select(s); }, 3);
            std::printf("  plain %8.1f ms  %s\n", t, qPrintable(s.left(70)));
        }
    }
    // Built ahead of the timing, so composing the texts is not charged to the plain wording.
    const QStringList plain = plainStatements(dm.today(), 7);
    const double literal = median([&] {
        for (const QString& s : plain)
            dm.connection().select(s);
    });
    std::printf("runs per figure    : %d (median, after one warm-up run)\n", kRuns);
    std::printf("statistics tick    : %8.1f ms   (goal <= 150 ms; charts updated in place)\n", tick);
    std::printf("its statements bare: %8.1f ms\n", bareSame);
    std::printf("plain wording      : %8.1f ms   ratio tick/plain %.3f (for information)\n", literal, tick / literal);
    std::printf("counters shown     : %8.1f ms after the tab opens   (goal <= 500 ms)\n", counters);
    std::printf("charts drawn       : %8.1f ms after the tab opens   (goal <= 3000 ms)\n", charts);
    // Goals are only printed: a tick of 120 ms against 100 ms bare shows 1.20, and a missed goal
    // still exits with 0. Exit code 1 is kept for a missing demo database, undrawn charts or a
    // zero vehicle count.
    std::printf("ratio tick/its statements bare = %.2f (goal <= 1.5); counters %.0f ms (goal <= 500), charts %.0f ms (goal <= 3000)\n",
                tick / bareSame, counters, charts);
    return 0;
}
