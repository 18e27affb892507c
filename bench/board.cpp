// The status board on a large fleet: one timer tick (vehicles with their figures, drivers,
// requests, and the in-place update of the icons) against the bare fetch of the same
// statements in the same run; and the update when every icon changes.
//
//   bench_board [DATABASE]
//
// Without DATABASE the demo database bench-data/demo100.fdb beside the build's bin folder is
// used (2,000 vehicles, 1,200 drivers), made with `jy_dbadmin demo --scale 100` when missing.
#include "bench/BenchSupport.h"
#include "client/boards/RefreshTimer.h"
#include "client/boards/BoardQueries.h"
#include "client/boards/IconListModel.h"
#include "client/framework/ListModel.h"
#include "client/boards/StatusIcons.h"
#include "client/boards/Tfm_CarStatus.h"
#include "client/framework/Tfm_DM.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QListView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {
const int kRuns = 9;
using bench::ms;

double median(const std::function<void()>& work, int runs = kRuns) {
    return bench::median(work, runs);
}
}  // namespace

int main(int argc, char** argv) {
    bench::offscreenUnlessSet();
    QApplication app(argc, argv);
    const bench::ProgramFolder programDir;  // no Config.ini: the defaults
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
    std::printf("database          : %s\n", qPrintable(demo));
    std::printf("vehicles %lld, drivers %lld, open trips %lld, requests %lld\n",
                dm.connection().scalar(QStringLiteral("SELECT COUNT(*) FROM TCAR WHERE STOP=0")).toLongLong(),
                dm.connection().scalar(QStringLiteral("SELECT COUNT(*) FROM TDRIVER WHERE SJFLAG=1 AND STOP=0")).toLongLong(),
                dm.connection().scalar(QStringLiteral("SELECT COUNT(*) FROM TCCGL WHERE SCDATE IS NULL")).toLongLong(),
                dm.connection().scalar(QStringLiteral("SELECT COUNT(*) FROM TUSEQUESTION")).toLongLong());

    Tfm_CarStatus board;
    board.resize(1400, 900);
    board.show();
    board.refreshTimer()->stop();
    std::printf("icons             : %d vehicles, %d drivers, %d requests shown\n", board.vehicles()->rowCount(),
                board.drivers()->rowCount(), board.requests()->rowCount());

    // The bare fetch of the statements of one tick.
    const db::SqlWhere v = Board::vehicles(board.vehicleFilter(), {});
    const db::SqlWhere f = Board::figures(board.vehicleFilter(), {}, !Board::countsFromPicture(board.vehicleFilter()));
    const db::SqlWhere d = Board::drivers(board.driverFilter(), {});
    const db::SqlWhere r = Board::requests(board.requestFilter(), {});
    const double fetch = median([&] {
        for (const db::SqlWhere* s : {&v, &f, &d, &r})
            dm.connection().select(s->text, s->params);
    });
    // The requests sorted by the database, as a statement with ORDER BY would have them.
    const double sortedByServer = median([&] { dm.connection().select(r.text + QStringLiteral(" ORDER BY A.BILLNO,A.MKDATE"), r.params); });
    const double sortedHere = median([&] { Board::inRequestOrder(dm.connection().select(r.text, r.params)); });
    const double tick = median([&] { board.tick(); });
    const double tickVehicles = median([&] { board.refreshVehicles(true); });
    const double tickDrivers = median([&] { board.refreshDrivers(true); });
    const double tickRequests = median([&] { board.refreshRequests(true); });
    const char* names[] = {"vehicles", "figures", "drivers", "requests"};
    const db::SqlWhere* parts[] = {&v, &f, &d, &r};
    for (int i = 0; i < 4; ++i) {
        int rows = 0;
        const double t = median([&] { rows = dm.connection().select(parts[i]->text, parts[i]->params).rowCount(); });
        std::printf("  %-9s: %7.1f ms, %5d rows  %s\n", names[i], t, rows, qPrintable(dm.connection().plan(parts[i]->text).simplified()));
    }

    // Every icon changes: the picture in reverse order, then back.
    bool reverse = false;
    const double allChanged = median([&] {
        reverse = !reverse;
        QSignalBlocker b(board.chk_Reverse);
        board.chk_Reverse->setChecked(reverse);
        board.refreshVehicles();
    });
    // The model update alone with every row changed.
    QVector<IconListModel::Item> a = board.vehicles()->items(), b = a;
    std::reverse(b.begin(), b.end());
    bool flip = false;
    const double update = median([&] {
        flip = !flip;
        board.vehicles()->update(flip ? b : a);
    });

    std::printf("runs per figure   : %d (median, after one warm-up run)\n", kRuns);
    std::printf("bare fetch        : %8.1f ms (vehicles, figures, drivers, requests)\n", fetch);
    std::printf("requests ordered  : %8.1f ms read and ordered here, %.1f ms ordered by the database\n", sortedHere, sortedByServer);
    std::printf("one tick          : %8.1f ms   ratio %.2f to the bare fetch   (goal <= 50 ms)\n", tick, tick / fetch);
    std::printf("  its parts       : vehicles and figures %.1f ms, drivers %.1f ms, requests %.1f ms\n", tickVehicles,
                tickDrivers, tickRequests);
    std::printf("all icons changed : %8.1f ms   (vehicles and figures read, every icon updated)\n", allChanged);
    std::printf("model update only : %8.2f ms   (%d icons, every one changed)\n", update, int(a.size()));
    if (board.vehicles()->rowCount() <= 0) {
        std::printf("fault: the board shows no vehicle\n");
        return 1;
    }
    std::printf("ratio tick/bare fetch = %.2f (goal <= 1.5); tick %.1f ms (goal <= 50 ms)\n", tick / fetch, tick);
    return 0;
}
