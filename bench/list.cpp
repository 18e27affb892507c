// Opens a business-record list (the fuel and charging records, a Tfm_BaseOperate window) over
// a demo database of more than 100,000 records and compares loading the list with its first
// paint against fetching the same SELECT through the database layer in the same run. It also
// times sorting the grid by a text and by a number column through the grid's sort proxy and
// reads the resident memory of the open list.
//
//   bench_list [DATABASE]
//
// Without DATABASE the demo database bench-data/demo60.fdb beside the build's bin folder is
// used, made first with `jy_dbadmin create` and `jy_dbadmin demo --scale 60` when missing
// (108,000 fuel records; about a minute, once). The grid sorts with the collation of
// LC_COLLATE; when neither LC_ALL nor LC_COLLATE is set the program takes zh_CN.UTF-8, the
// collation of the system's users.
#include "bench/BenchSupport.h"
#include "client/framework/DateBox.h"
#include "client/framework/Tfm_BaseOperate.h"
#include "client/framework/Tfm_DM.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QPixmap>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

const int kScale = 60;

// The fuel and charging records as their list window shows them.
class FuelList : public Tfm_BaseOperate {
public:
    explicit FuelList(QWidget* parent = nullptr) : Tfm_BaseOperate(parent) {
        setObjectName(QStringLiteral("fm_BenchJYGL"));
        setWindowTitle(QStringLiteral("加油充电"));
        RightCode = QStringLiteral("0202");
        resize(1280, 800);
        // Every record of the demo history: from long ago up to today.
        dt_Begin->setDate(QDate(2000, 1, 1));
    }
    db::SqlWhere statement() const { return listStatement(conditions()); }
    int column(const QString& field) const {
        const QList<ListColumn> c = listColumns();
        for (int i = 0; i < c.size(); ++i)
            if (c[i].field == field)
                return i;
        return -1;
    }

protected:
    QString datasetName() const override { return QStringLiteral("dst_JYGL"); }
    QList<ListColumn> listColumns() const override {
        const QString money = QStringLiteral("0.00##;-0.00##");
        return {{QStringLiteral("CARNO"), QStringLiteral("车牌号"), {}, ListColumn::Count, {}, false, 90},
                {QStringLiteral("DTDATE"), QStringLiteral("日期"), {}, ListColumn::NoFooter, {}, false, 90},
                {QStringLiteral("YDFLAG"), QStringLiteral("充电"), {}, ListColumn::NoFooter, {}, true, 40},
                {QStringLiteral("UNITNAME"), QStringLiteral("油气站/充电站"), {}, ListColumn::NoFooter, {}, false, 160},
                {QStringLiteral("YCODE"), QStringLiteral("油电卡号"), {}, ListColumn::NoFooter, {}, false, 90},
                {QStringLiteral("JYFS"), QStringLiteral("加油方式"), {}, ListColumn::NoFooter, {}, false, 70},
                {QStringLiteral("YLNAME"), QStringLiteral("油料标号/订单编号"), {}, ListColumn::NoFooter, {}, false, 130},
                {QStringLiteral("PRICE"), QStringLiteral("单价"), money, ListColumn::NoFooter, {}, false, 70},
                {QStringLiteral("ACOUNT"), QStringLiteral("加油量/充电度数"), {}, ListColumn::Sum, QStringLiteral("0.####"), false, 100},
                {QStringLiteral("MONEY"), QStringLiteral("金额"), money, ListColumn::Sum, QStringLiteral(".00##"), false, 90},
                {QStringLiteral("JYLC"), QStringLiteral("本次里程"), {}, ListColumn::NoFooter, {}, false, 80},
                {QStringLiteral("SCLC"), QStringLiteral("上次里程"), {}, ListColumn::NoFooter, {}, false, 80},
                {QStringLiteral("BCXC"), QStringLiteral("上次行程"), {}, ListColumn::Sum, QStringLiteral("0.####"), false, 80},
                {QStringLiteral("YH"), QStringLiteral("上次油耗/电耗"), {}, ListColumn::NoFooter, {}, false, 80},
                {QStringLiteral("HANDLER"), QStringLiteral("经手人"), {}, ListColumn::NoFooter, {}, false, 70},
                {QStringLiteral("MEMO"), QStringLiteral("备注"), {}, ListColumn::NoFooter, {}, false, 120}};
    }
};

double residentMiB() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

using bench::ms;

struct Open {
    double load = 0;   // show(): columns, grid layout, LoadList
    double paint = 0;  // the first paint of the whole window
};

Open openList(std::unique_ptr<FuelList>& w) {
    w = std::make_unique<FuelList>();
    Open o;
    QElapsedTimer t;
    t.start();
    w->show();
    o.load = ms(t);
    t.restart();
    const QPixmap first = w->grab();
    o.paint = ms(t);
    return o;
}

double timedSort(FuelList& w, int column, Qt::SortOrder order) {
    QElapsedTimer t;
    t.start();
    w.gd_List->sortByColumn(column, order);
    const QPixmap shown = w.gd_List->grab();
    return ms(t);
}

}  // namespace

int main(int argc, char** argv) {
    bench::offscreenUnlessSet();
    if (qEnvironmentVariableIsEmpty("LC_ALL") && qEnvironmentVariableIsEmpty("LC_COLLATE"))
        qputenv("LC_COLLATE", "zh_CN.UTF-8");
    QApplication app(argc, argv);
    const bench::ProgramFolder programDir;  // no Config.ini, no saved grid layouts

    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : bench::demoPath(kScale);
    if (!bench::makeDemo(path, kScale)) {
        std::printf("the demo database could not be made\n");
        return 1;
    }

    Tfm_DM dm;
    db::ConnectionParams p;
    p.database = QFileInfo(path).absoluteFilePath();
    p.user = QStringLiteral("SYSDBA");
    dm.connection().open(p);
    bench::signInAdmin(dm);  // the demo's newest day is "today"

    const db::SqlWhere sql = FuelList().statement();
    auto rawFetch = [&](int* rows) {
        QElapsedTimer t;
        t.start();
        const db::RowSet r = dm.connection().select(sql.text, sql.params);
        const double took = ms(t);
        *rows = r.rowCount();
        return took;
    };
    int rows = 0;
    rawFetch(&rows);  // warms the page cache
    const double rssBefore = residentMiB();

    // First opening: memory and sorting on the open list.
    std::unique_ptr<FuelList> w;
    Open best = openList(w);
    if (w->rowCount() != rows) {
        std::printf("row counts differ: list %d, fetch %d\n", w->rowCount(), rows);
        return 1;
    }
    const double rssOpen = residentMiB();
    std::printf("collation               : %s\n", qPrintable(QLocale::system().collation().name()));
    std::printf("rows                    : %d (%d columns in the result, %lld in the grid)\n", rows,
                w->model()->rows().columnCount(), qint64(w->model()->columnCount()));
    std::printf("resident memory         : %.1f MiB with the list open (%.1f MiB before opening it)\n", rssOpen, rssBefore);
    struct SortCase {
        const char* field;
        const char* kind;
    };
    double worstSort = 0;
    for (const SortCase& s : {SortCase{"HANDLER", "text"}, SortCase{"YLNAME", "text"}, SortCase{"MONEY", "number"}}) {
        const int c = w->column(QString::fromLatin1(s.field));
        const double up = timedSort(*w, c, Qt::AscendingOrder);
        const double down = timedSort(*w, c, Qt::DescendingOrder);
        worstSort = std::max({worstSort, up, down});
        std::printf("sort %-8s (%-6s)    : %7.1f ms ascending, %7.1f ms descending (goal <= 300 ms)\n", s.field, s.kind, up,
                    down);
    }
    std::printf("resident memory         : %.1f MiB after the sorts (the sort keys of three columns)\n", residentMiB());
    {
        QElapsedTimer t;
        t.start();
        const QPixmap again = w->grab();
        std::printf("repaint of the window   : %7.1f ms (footer and visible rows)\n", ms(t));
    }
    w.reset();

    // Best of five for the fetch and for the list, taken in turns (the fetch varies with the
    // engine's sort, which spills to disk).
    const int kRounds = 5;
    double raw = 1e300, rawSlowest = 0;
    for (int round = 0; round < kRounds; ++round) {
        const double r = rawFetch(&rows);
        raw = std::min(raw, r);
        rawSlowest = std::max(rawSlowest, r);
        if (round > 0) {
            const Open o = openList(w);
            if (o.load + o.paint < best.load + best.paint)
                best = o;
            w.reset();
        }
    }
    std::printf("raw fetch (db layer)    : %7.1f ms best of %d (slowest %.1f ms)\n", raw, kRounds, rawSlowest);
    std::printf("list load (show)        : %7.1f ms best of %d\n", best.load, kRounds);
    std::printf("first paint (grab)      : %7.1f ms\n", best.paint);
    std::printf("worst sort              : %7.1f ms (goal <= 300 ms)\n", worstSort);
    std::printf("ratio load/raw = %.2f (goal <= 1.5)\n", (best.load + best.paint) / raw);
    return 0;
}
