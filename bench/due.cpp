// The due-date counts of the reminder centre on a large demo database: the six counts together
// (the summary statement) read through the due-date indexes, against the very same statements
// with those indexes switched off (and against the rules' plain wording) in the same run; and
// opening the reminder centre (summary, six detail sets, first paint).
//
//   bench_due [DATABASE]
//
// Two databases are measured: the demo database as made (no item dealt with, so every item of
// the vehicles' histories is overdue), and a copy in which every item but each vehicle's latest
// is marked as dealt with, as a fleet that uses the reminders has it. Without DATABASE the demo
// database bench-data/demo100.fdb beside the build's bin folder is used, made first with
// `jy_dbadmin create` and `jy_dbadmin demo --scale 100` when missing (about 12 minutes, once);
// the dealt-with copy is kept beside it (demo100-dealt.fdb).
#include "bench/BenchSupport.h"
#include "client/boards/DueSets.h"
#include "client/framework/DatasetDef.h"
#include "common/IniFile.h"
#include "client/framework/ListModel.h"
#include "client/framework/Tfm_DM.h"
#include "client/boards/Tfm_Note.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

const int kScale = 100;
const int kRuns = 7;
const char* const kIndexes[] = {"IX_TNJGL_DUEOPEN", "IX_TBXGL_DUEOPEN", "IX_TFEE_DUEOPEN",  "IX_TSRGL_DUEOPEN",
                                "IX_TWXGL_DUEOPEN", "IX_TWXGL_DUEKM",   "IX_TDRIVER_DUEOPEN"};
const char* const kTables[] = {"TNJGL", "TBXGL", "TFEE", "TSRGL", "TWXGL"};

using bench::ms;


// A copy of the demo in which every item but each vehicle's latest of its kind is dealt with.
bool makeDealt(const QString& demo, const QString& path) {
    if (QFileInfo::exists(path))
        return true;
    std::printf("making %s (history dealt with) ...\n", qPrintable(path));
    std::fflush(stdout);
    const QString part = path + QStringLiteral(".part");
    QFile::remove(part);
    if (!QFile::copy(demo, part))
        return false;
    try {
        db::Connection c;
        c.open(bench::embeddedParams(part));
        for (const char* table : kTables) {
            c.execute(QStringLiteral("UPDATE %1 A SET NOTEFLAG=1 WHERE NOTEFLAG<>1 AND EXISTS "
                                     "(SELECT 1 FROM %1 X WHERE X.CARID=A.CARID AND X.AUTOID>A.AUTOID)")
                          .arg(QLatin1String(table)));
        }
        c.execute(QStringLiteral("SELECT COUNT(*) FROM TWXGL"));  // garbage collected while the file is ours
        c.close();
    } catch (const db::DbError& e) {
        std::printf("%s\n", qPrintable(e.message()));
        QFile::remove(part);
        return false;
    }
    return QFile::rename(part, path);
}

// The median of `runs` runs of `work` (a warm-up run first).
double median(const std::function<void()>& work, int runs = kRuns) {
    return bench::median(work, runs);
}

// The rules in their plain wording: the baseline any rewording must match.
QString plainSummary() {
    const QString car = QStringLiteral(" LEFT JOIN TCAR B ON A.CARID=B.AUTOID WHERE 1=1 ");
    return QStringLiteral("SELECT (SELECT COUNT(A.AUTOID) FROM TNJGL A") + car +
           QStringLiteral("AND CAST(? AS DATE)>=A.YXQX AND A.NOTEFLAG<>1),(SELECT COUNT(A.AUTOID) FROM TBXGL A") + car +
           QStringLiteral("AND CAST(? AS DATE)>=A.YXQX AND A.NOTEFLAG<>1),(SELECT COUNT(A.AUTOID) FROM TFEE A") + car +
           QStringLiteral("AND A.MODE='周期付' AND CAST(? AS DATE)>=ADDMONTH(A.DTDATE,A.AMOUT) AND A.NOTEFLAG<>1),"
                          "(SELECT COUNT(A.AUTOID) FROM TSRGL A") + car +
           QStringLiteral("AND A.MODE='周期收' AND CAST(? AS DATE)>=ADDMONTH(A.DTDATE,A.AMOUT) AND A.NOTEFLAG<>1),"
                          "(SELECT COUNT(A.AUTOID) FROM TWXGL A") + car +
           QStringLiteral("AND coalesce(A.FLAG,0)=1 AND ((A.DQDATE IS NOT NULL AND CAST(? AS DATE)>=A.DQDATE) or "
                          "(coalesce(A.XCBYLC,0)>0 AND B.MAXSCLC>=coalesce(A.XCBYLC,0))) AND A.NOTEFLAG<>1),"
                          "(SELECT COUNT(B.AUTOID) FROM TDRIVER B WHERE SJFLAG=1 AND CAST(? AS DATE)>=DQRQ AND STOP=0) "
                          "FROM RDB$DATABASE");
}

struct Figures {
    QString name;
    qint64 total = 0;        // items due, all kinds
    QString counts;          // per kind
    double indexed = 0;      // six counts, due-date indexes
    double off = 0;          // the same statements, indexes switched off
    double plain = 0;        // plain wording
    double open = 0;         // the reminder centre: show (loads) + first paint
    double openBare = 0;     // the centre's seven statements fetched bare one after the other
    int rows = 0;            // detail rows loaded
};

Figures measure(const QString& name, const QString& path) {
    Figures f;
    f.name = name;
    Tfm_DM dm;
    dm.connection().open(bench::embeddedParams(path));
    bench::signInAdmin(dm);  // the demo's newest day is "today"
    const QDate by = dm.today().addDays(7);
    const db::SqlWhere summary = DueSets::summary({}, by);
    db::RowSet r;
    f.indexed = median([&] { r = dm.connection().select(summary.text, summary.params); });
    QStringList parts;
    for (int i = 0; i < r.rowCount(); ++i) {
        f.total += r.int64(i, QStringLiteral("DQCOUNT"));
        parts << r.text(i, QStringLiteral("DQTYPE")).trimmed() + u' ' + QString::number(r.int64(i, QStringLiteral("DQCOUNT")));
    }
    f.counts = parts.join(QStringLiteral(", "));
    const QVariantList six(6, by);
    qint64 plainTotal = 0;
    f.plain = median([&] {
        const db::RowSet p = dm.connection().select(plainSummary(), six);
        plainTotal = 0;
        for (int c = 0; c < p.columnCount(); ++c)
            plainTotal += p.value(0, c).toLongLong();
    });
    if (plainTotal != f.total)
        std::printf("!! %s: the plain rules count %lld, the indexed statements %lld\n", qPrintable(name), plainTotal, f.total);

    // Opening the reminder centre, against its seven statements (the summary and the six
    // detail sets, as the window words them) fetched bare, taking turns.
    {
        int rows = 0, bareRows = 0;
        QList<db::SqlWhere> statements{summary};
        for (const QString& set : DueSets::names())
            statements << DueSets::detail(set, {}, by);
        QList<double> window, bare;
        for (int round = 0; round < 4; ++round) {
            for (int turn = 0; turn < 2; ++turn) {
                QElapsedTimer t;
                t.start();
                if ((turn == 0) == (round % 2 == 0)) {
                    Tfm_Note w;
                    w.show();
                    const QPixmap shown = w.grab();
                    rows = 0;
                    for (const QString& k : w.types())
                        rows += w.detail(k) ? w.detail(k)->rowCount() : 0;
                    if (round > 0)
                        window << ms(t);
                } else {
                    bareRows = 0;
                    for (int i = 0; i < statements.size(); ++i) {
                        const db::RowSet got = dm.connection().select(statements[i].text, statements[i].params);
                        if (i > 0)
                            bareRows += got.rowCount();
                    }
                    if (round > 0)
                        bare << ms(t);
                }
            }
        }
        if (rows != bareRows) {
            std::printf("fault: %s: the reminder centre lists %d items, its statements give %d\n", qPrintable(name), rows, bareRows);
            std::exit(1);
        }
        std::sort(window.begin(), window.end());
        std::sort(bare.begin(), bare.end());
        f.open = window[window.size() / 2];
        f.openBare = bare[bare.size() / 2];
        f.rows = rows;
    }

    // The same statements with the due-date indexes switched off.
    dm.connection().close();
    {
        db::Connection admin;
        admin.open(bench::embeddedParams(path));
        for (const char* ix : kIndexes)
            admin.execute(QStringLiteral("ALTER INDEX %1 INACTIVE").arg(QLatin1String(ix)));
        admin.close();
    }
    dm.connection().open(bench::embeddedParams(path));
    qint64 offTotal = 0;
    f.off = median([&] {
        const db::RowSet o = dm.connection().select(summary.text, summary.params);
        offTotal = 0;
        for (int i = 0; i < o.rowCount(); ++i)
            offTotal += o.int64(i, QStringLiteral("DQCOUNT"));
    });
    if (offTotal != f.total)
        std::printf("!! %s: without the indexes %lld, with them %lld\n", qPrintable(name), offTotal, f.total);
    dm.connection().close();
    {
        db::Connection admin;
        admin.open(bench::embeddedParams(path));
        for (const char* ix : kIndexes)
            admin.execute(QStringLiteral("ALTER INDEX %1 ACTIVE").arg(QLatin1String(ix)));
        admin.close();
    }
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    bench::offscreenUnlessSet();
    QApplication app(argc, argv);
    const bench::ProgramFolder programDir;  // no Config.ini: 7 days ahead

    const QString demo = argc > 1 ? QString::fromLocal8Bit(argv[1]) : bench::demoPath(kScale);
    const QString dealt = QFileInfo(demo).absolutePath() + u'/' + QFileInfo(demo).completeBaseName() + QStringLiteral("-dealt.fdb");
    if (!bench::makeDemo(demo, kScale) || !makeDealt(demo, dealt)) {
        std::printf("the demo databases could not be made\n");
        return 1;
    }
    {
        db::Connection c;
        c.open(bench::embeddedParams(demo));
        std::printf("database                : %s\n", qPrintable(demo));
        std::printf("vehicles %lld, staff %lld, trips %lld; inspections %lld, insurance %lld, fees %lld, income %lld, "
                    "maintenance %lld, fuel %lld\n",
                    c.scalar(QStringLiteral("SELECT COUNT(*) FROM TCAR")).toLongLong(),
                    c.scalar(QStringLiteral("SELECT COUNT(*) FROM TDRIVER")).toLongLong(),
                    c.scalar(QStringLiteral("SELECT COUNT(*) FROM TCCGL")).toLongLong(),
                    c.scalar(QStringLiteral("SELECT COUNT(*) FROM TNJGL")).toLongLong(),
                    c.scalar(QStringLiteral("SELECT COUNT(*) FROM TBXGL")).toLongLong(),
                    c.scalar(QStringLiteral("SELECT COUNT(*) FROM TFEE")).toLongLong(),
                    c.scalar(QStringLiteral("SELECT COUNT(*) FROM TSRGL")).toLongLong(),
                    c.scalar(QStringLiteral("SELECT COUNT(*) FROM TWXGL")).toLongLong(),
                    c.scalar(QStringLiteral("SELECT COUNT(*) FROM TJYGL")).toLongLong());
    }
    std::printf("runs per figure         : %d (median, after one warm-up run; opening the window: 3)\n", kRuns);
    std::fflush(stdout);

    // Indexes are switched off in working copies, never in the cached databases.
    const bench::WorkingCopy demoCopy(demo), dealtCopy(dealt);
    if (!demoCopy.ok() || !dealtCopy.ok())
        return 1;
    const Figures all[] = {measure(QStringLiteral("as made (nothing dealt with)"), demoCopy.path()),
                           measure(QStringLiteral("history dealt with"), dealtCopy.path())};
    for (const Figures& f : all) {
        std::printf("\n%s\n", qPrintable(f.name));
        std::printf("  due within 7 days      : %lld (%s)\n", f.total, qPrintable(f.counts));
        std::printf("  six counts, indexed    : %8.1f ms\n", f.indexed);
        std::printf("  same, indexes off      : %8.1f ms   ratio %.3f\n", f.off, f.indexed / f.off);
        std::printf("  plain wording          : %8.1f ms   ratio %.3f\n", f.plain, f.indexed / f.plain);
        std::printf("  open the reminder centre: %7.1f ms   (%d items listed); its statements bare %.1f ms, ratio %.2f\n", f.open,
                    f.rows, f.openBare, f.open / f.openBare);
        std::fflush(stdout);
    }
    const Figures& d = all[1];
    std::printf("\nhistory dealt with: six counts %.1f ms (goal <= 100 ms), indexed/indexes-off %.3f, "
                "opening %.1f ms (goal <= 500 ms)\n",
                d.indexed, d.indexed / d.off, d.open);
    std::printf("ratio reminder centre/its statements bare = %.2f as made, %.2f dealt with (goal <= 1.5)\n",
                all[0].open / all[0].openBare, d.open / d.openBare);
    return 0;
}
