// The vehicle analysis ("车辆分析") on a large demo database, a year's range: each page as the
// book computes it (its statements fetched and the figures worked out in decimals) against
// the very same statements fetched bare, taking turns in the same run; then the same for the
// window: "查询" on each page (the page read and its grids filled), against the page's
// statements bare.
//
//   bench_analytics [DATABASE]
//
// Without DATABASE the demo database bench-data/demo100.fdb beside the build's bin folder is
// used, made first with `jy_dbadmin create` and `jy_dbadmin demo --scale 100` when missing
// (about 12 minutes, once). The database is only read.
#include "bench/BenchSupport.h"
#include "client/boards/AnalyticsBook.h"
#include "client/boards/Tfm_Analytics.h"
#include "client/framework/ListModel.h"
#include "client/framework/Tfm_DM.h"

#include <QApplication>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMap>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

const int kScale = 100;
// With 7 rounds each median rests on 6 samples. It must be at least 2, because medianOf indexes
// into its list without checking for an empty one.
const int kRounds = 7;  // the first round of each is a warm-up

using bench::ms;


// One page as a pair of callables, the finished computation and the statements behind it, so that
// both loops in main can time the two sides alternately. The numbers below them are filled by the
// first loop.
struct Page {
    const char* name;
    std::function<int()> run;                  // the page: its row count
    std::function<QList<db::SqlWhere>()> statements;
    double page = 0;
    // Median milliseconds of fetching the statements alone, the divisor of the page's ratio.
    double bare = 0;
    int rows = 0;
    // Rows over all statements of the page, from the last bare turn.
    qint64 fetched = 0;
};

// Takes the list by value, so sorting leaves the caller's samples in order. With an even count it
// returns the upper of the two middle values: for 6 samples that is v[3], the fourth smallest.
double medianOf(QList<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    // Has to precede QApplication, which picks its platform plugin when constructed.
    bench::offscreenUnlessSet();
    QApplication app(argc, argv);
    const bench::ProgramFolder programDir;  // no Config.ini: threshold 30 %, 7 days ahead
    // A path given as argument is also created by makeDemo when no file is there; an existing file
    // is used as it is, whatever its scale.
    const QString demo = argc > 1 ? QString::fromLocal8Bit(argv[1]) : bench::demoPath(kScale);
    if (!bench::makeDemo(demo, kScale)) {
        std::printf("the demo database could not be made\n");
        return 1;
    }
    // Installed before the window exists, so that the text of a refused query is collected and can
    // be printed below.
    bench::QuietMessages quiet;
    Tfm_DM dm;
    dm.connection().open(bench::embeddedParams(demo));
    dm.changeSession([&](Session& s) {
        s.UserCode = QStringLiteral("ADMIN");
        s.IsAdmin = true;
        s.FleetFilter = QStringLiteral("ALL");
    });
    // The clock is fixed before today is read, since the range and the forecast both start from
    // that day.
    dm.clock().fix(bench::demoToday(dm.connection()));
    db::Connection& con = dm.connection();
    const QDate today = dm.today();
    Analytics::Filter f;
    f.to = today;
    // One year counting both end days: with today at 2026-06-15 the range starts on 2025-06-16.
    f.from = today.addYears(-1).addDays(1);
    f.fleet = dm.FleetCondition(QStringLiteral("B.SSCD"));

    std::printf("database                : %s\n", qPrintable(demo));
    std::printf("vehicles %lld, trips %lld, fuel and charging %lld, maintenance %lld\n",
                con.scalar(QStringLiteral("SELECT COUNT(*) FROM TCAR")).toLongLong(),
                con.scalar(QStringLiteral("SELECT COUNT(*) FROM TCCGL")).toLongLong(),
                con.scalar(QStringLiteral("SELECT COUNT(*) FROM TJYGL")).toLongLong(),
                con.scalar(QStringLiteral("SELECT COUNT(*) FROM TWXGL")).toLongLong());
    std::printf("range                   : %s to %s (today fixed at the newest trip)\n",
                qPrintable(f.from.toString(Qt::ISODate)), qPrintable(f.to.toString(Qt::ISODate)));
    std::printf("rounds                  : %d, page and bare statements taking turns; median of all but the first\n", kRounds);
    std::fflush(stdout);

    // Both are filled by the fuel page's callable through its reference captures and printed at
    // the end of main.
    int anomalies = 0;
    QMap<QString, int> kinds;
    // The order must match the window's tabs, because the second loop uses the position in this
    // array as the tab index.
    Page pages[] = {
        {"油耗分析 fuel economy",
         [&] {
             const Analytics::FuelEconomy e = Analytics::fuelEconomy(con, f);
             anomalies = int(e.anomalies.size());
             // The callable runs once per round, so without clearing the counts would add up over
             // all 7 rounds.
             kinds.clear();
             for (const Analytics::Anomaly& a : e.anomalies)
                 ++kinds[Analytics::anomalyText(a.kind)];
             return int(e.vehicles.size() + e.anomalies.size() + e.drivers.size());
         },
         [&] { return Analytics::fuelStatements(f); }},
        {"费用分析 cost per km", [&] { return int(Analytics::costs(con, f, Analytics::Grouping::Vehicle).size()); },
         [&] { return Analytics::costStatements(f); }},
        {"保养预测 service dates", [&] { return int(Analytics::serviceForecast(con, f, today, 7).size()); },
         [&] { return Analytics::forecastStatements(f, today); }},
    };
    // Carried through both loops, so one slow page or window query is enough to miss the goals.
    double worst = 0, slowest = 0;
    for (Page& p : pages) {
        QList<double> page, bare;
        for (int round = 0; round < kRounds; ++round) {
            for (int turn = 0; turn < 2; ++turn) {
                QElapsedTimer t;
                t.start();
                // Even rounds time the page first, odd rounds the bare statements. In round 1,
                // turn 0 compares true with false and goes to the bare branch, turn 1 compares
                // false with false and goes to the page. Neither side therefore always profits
                // from data the other has just read.
                if ((turn == 0) == (round % 2 == 0)) {
                    p.rows = p.run();
                    if (round > 0)
                        page << ms(t);
                } else {
                    // Reset on every turn, so the total covers one pass over the statements and
                    // not the sum of the rounds.
                    p.fetched = 0;
                    for (const db::SqlWhere& s : p.statements())
                        p.fetched += con.select(s.text, s.params).rowCount();
                    if (round > 0)
                        bare << ms(t);
                }
            }
        }
        p.page = medianOf(page);
        p.bare = medianOf(bare);
        // A page of 300 ms over 240 ms of bare statements gives 1.25; the largest such ratio is
        // kept.
        worst = std::max(worst, p.page / p.bare);
        slowest = std::max(slowest, p.page);
        std::printf("%-24s: %8.1f ms (%d rows shown); its %lld statements bare %8.1f ms (%lld rows), ratio %.2f\n", p.name,
                    p.page, p.rows, qint64(p.statements().size()), p.bare, p.fetched, p.page / p.bare);
        // Runs after the page's medians are taken, so the extra queries don't enter them. Each
        // statement gets one warm-up and three timed runs.
        if (!qEnvironmentVariableIsEmpty("JY_BENCH_DETAIL"))
            for (const db::SqlWhere& s : p.statements()) {
                int n = 0;
                const double t = bench::median([&] { n = con.select(s.text, s.params).rowCount(); }, 3);
                std::printf("    %8.1f ms %7d rows  %s\n", t, n, qPrintable(s.text.left(110)));
            }
        std::fflush(stdout);
    }
    // The window: "查询" with each page shown.
    {
        Tfm_Analytics w;
        w.show();  // reads the fuel page once
        for (Page& p : pages) {
            // The distance from the start of the array, 0 to 2, which also selects the model to
            // count below.
            const int index = int(&p - pages);
            // Done before any timer starts, so switching the tab is not part of the measured time.
            w.tab_Pages->setCurrentIndex(index);
            QList<double> window, bare;
            for (int round = 0; round < kRounds; ++round) {
                for (int turn = 0; turn < 2; ++turn) {
                    QElapsedTimer t;
                    t.start();
                    if ((turn == 0) == (round % 2 == 0)) {
                        // A refused query ends the run, since its time would say nothing about
                        // filling the grid.
                        if (!w.load()) {
                            std::printf("fault: the window refused its query: %s\n", qPrintable(quiet.texts.join(u'|')));
                            return 1;
                        }
                        if (round > 0)
                            window << ms(t);
                    } else {
                        // Timed afresh here instead of reusing the first loop's figure, so that
                        // both sides of the window's ratio come from the same rounds.
                        for (const db::SqlWhere& s : p.statements())
                            con.select(s.text, s.params);
                        if (round > 0)
                            bare << ms(t);
                    }
                }
            }
            const double shown = medianOf(window), plain = medianOf(bare);
            worst = std::max(worst, shown / plain);
            slowest = std::max(slowest, shown);
            // Only one model per page is counted, whereas the first loop's fuel figure adds up
            // vehicles, anomalies and drivers.
            ListModel* main = index == 0 ? w.fuelModel() : index == 1 ? w.costModel() : w.serviceModel();
            std::printf("window, %-16s: %8.1f ms (%d rows in its grid); its statements bare %8.1f ms, ratio %.2f\n", p.name, shown,
                        main->rowCount(), plain, shown / plain);
            std::fflush(stdout);
        }
    }

    QStringList byKind;
    for (auto it = kinds.cbegin(); it != kinds.cend(); ++it)
        byKind << it.key() + QLatin1Char(' ') + QString::number(it.value());
    std::printf("anomalies flagged       : %d (%s)\n", anomalies, qPrintable(byKind.join(QStringLiteral(", "))));
    std::printf("worst ratio page/its statements bare = %.2f (goal <= 1.5); slowest page %.1f ms (goal <= 1000 ms)\n", worst,
                slowest);
    // Exit code 0 means both goals were met and 2 that one was missed, for example a ratio of 1.4
    // with a slowest page of 1200 ms. Code 1 is kept for runs that could not be measured.
    return worst <= 1.5 && slowest <= 1000 ? 0 : 2;
}
