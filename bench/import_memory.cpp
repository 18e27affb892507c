// Peak memory of `jy_dbadmin import` (fuel kind, a fresh copy of one empty database per file)
// on hostile files and on a real sheet of 65,535 rows x 8 columns, each run in a child process
// whose peak resident memory the kernel reports when it ends (wait4, through a small launcher). Baseline: the same
// program importing a one-row file, measured in the same run.
// Goals: no input file up to 10 MB takes more than 300 MB; a zip part that inflates past its
// limit is refused (the run ends with status 2), never read.
#include "bench/BenchSupport.h"
#include "tests/support/SheetFixtures.h"
#include "tests/support/XlsxPackage.h"
#include "import/ZipPackage.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <fcntl.h>
#include <QProcess>
#include <cstring>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>

extern char** environ;

namespace {

constexpr rlim_t kAddressSpaceCap = rlim_t(6) << 30;

struct Outcome {
    int status = -1;
    double peakMb = 0;
    double seconds = 0;
};

// Runs a program in a child and waits for it: its exit status and its peak resident memory as
// the kernel counts it (wait4). The kernel starts a child's count at the size of the process it
// came from, so the bench never starts the tool itself: a small launcher (this program with
// --measure, holding nothing) does, and prints what it saw.
int spawnAndWait(char** argv, long* peakKb) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid)
        return -1;
    *peakKb = usage.ru_maxrss;  // kilobytes on Linux
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

Outcome runChild(const QString& program, const QStringList& args) {
    QProcess launcher;
    QElapsedTimer t;
    t.start();
    launcher.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--measure"), program} + args);
    Outcome o;
    if (!launcher.waitForStarted() || !launcher.waitForFinished(-1))
        return o;
    o.seconds = t.elapsed() / 1000.0;
    const QStringList said = QString::fromLatin1(launcher.readAllStandardOutput()).split(u' ', Qt::SkipEmptyParts);
    if (said.size() == 2) {
        o.status = said[0].toInt();
        o.peakMb = said[1].toLong() / 1024.0;
    }
    return o;
}

// A zip package whose sheet part inflates to `inflatedMb` megabytes of blanks after its first row.
bool writeBomb(const QString& path, int inflatedMb) {
    fixtures::Package p;
    p.sheetData = QStringLiteral("<row r=\"1\"><c r=\"A1\"><v>0</v></c></row>@@@");
    return fixtures::writeZip(path, p.parts(), "@@@", inflatedMb);
}

QString inlineRow(int row, const QStringList& cells, const QString& extra) {
    QString x = QStringLiteral("<row r=\"%1\">").arg(row);
    for (int c = 0; c < cells.size(); ++c)
        x += QStringLiteral("<c r=\"%1%2\" t=\"inlineStr\"><is><t>%3</t></is></c>").arg(QChar(u'A' + c)).arg(row).arg(cells[c]);
    return x + extra + QStringLiteral("</row>");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2 && std::strcmp(argv[1], "--measure") == 0) {
        // A run that wants more address space than this has failed its goal many times over; it
        // ends there (status 134 or so) instead of taking the machine.
        const rlimit cap{kAddressSpaceCap, kAddressSpaceCap};
        setrlimit(RLIMIT_AS, &cap);
        long peakKb = 0;
        const int status = spawnAndWait(argv + 2, &peakKb);
        std::printf("%d %ld\n", status, peakKb);
        return 0;
    }
    QCoreApplication app(argc, argv);
    const QString tool = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("jy_dbadmin"));
    // --compare OTHER_JY_DBADMIN: the same files through another build of the tool (an older
    // one, to see what a change did), in the same run.
    const QStringList cli = QCoreApplication::arguments();
    const qsizetype compareAt = cli.indexOf(QStringLiteral("--compare"));
    const QString other = compareAt > 0 && compareAt + 1 < cli.size() ? cli.at(compareAt + 1) : QString();
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("empty.fdb"));
    qputenv("JY_DB_NO_FORCED_WRITES", "1");
    if (!bench::runTool(tool, {QStringLiteral("create"), empty})) {
        std::printf("could not create a database\n");
        return 1;
    }
    auto fuelRow = [](int i) {
        return QStringList{QStringLiteral("0"), QStringLiteral("京A%1").arg(i % 50), QStringLiteral("2024-01-%1").arg(1 + i % 28),
                           QStringLiteral("城东加油站"), QStringLiteral("92#"), QString::number(100 + i % 7), QString::number(10 + i % 5),
                           QStringLiteral("张三")};
    };
    const QStringList map{"YDFLAG=A", "CARID=B", "DTDATE=C", "UNITNAME=D", "YLNAME=E", "MONEY=F", "ACOUNT=G", "HANDLER=H"};

    struct Case {
        QString name;
        QString file;
        int expected;  // exit status
    };
    QList<Case> cases;
    auto path = [&](const QString& name) { return dir.filePath(name); };

    // baseline: one row
    {
        fixtures::writeXlsxGrid(path(QStringLiteral("one.xlsx")), QStringLiteral("加油"), 2, 8, [&](int r, int c) {
            return fixtures::Cell::txt(0, 0, r == 1 ? QStringLiteral("表头") : fuelRow(r).at(c - 1));
        });
        cases << Case{QStringLiteral("one row (baseline)"), path(QStringLiteral("one.xlsx")), 0};
    }
    // a real sheet: 65,535 rows x 8 columns
    {
        fixtures::writeXlsxGrid(path(QStringLiteral("real.xlsx")), QStringLiteral("加油"), 65535, 8, [&](int r, int c) {
            return fixtures::Cell::txt(0, 0, r == 1 ? QStringLiteral("表头") : fuelRow(r).at(c - 1));
        });
        cases << Case{QStringLiteral("real sheet 65,535 x 8 (.xlsx)"), path(QStringLiteral("real.xlsx")), 0};
    }
    // far-away cells: every row also has a cell in column XFD
    {
        fixtures::Package p;
        QString data;
        for (int r = 1; r <= 30000; ++r)
            data += inlineRow(r, r == 1 ? QStringList{QStringLiteral("标识")} : QStringList{QStringLiteral("9")},
                              QStringLiteral("<c r=\"XFD%1\"><v>1</v></c>").arg(r));
        p.sheetData = data;
        fixtures::writeZip(path(QStringLiteral("xfd.xlsx")), p.parts());
        cases << Case{QStringLiteral("a cell in column XFD on 30,000 rows (.xlsx)"), path(QStringLiteral("xfd.xlsx")), 0};
    }
    {
        QList<fixtures::Cell> cells;
        for (int r = 1; r <= 30000; ++r) {
            cells << fixtures::Cell::num(r, 1, 9);
            cells << fixtures::Cell::num(r, 65535, 1);
        }
        fixtures::writeXls(path(QStringLiteral("far.xls")), {{QStringLiteral("加油"), cells}});
        cases << Case{QStringLiteral("a cell in column 65535 on 30,000 rows (.xls)"), path(QStringLiteral("far.xls")), 0};
    }
    {
        QByteArray csv;
        for (int r = 1; r <= 300; ++r)
            csv += "9" + QByteArray(16383, ',') + "1\r\n";
        fixtures::writeFile(path(QStringLiteral("far.csv")), csv);
        cases << Case{QStringLiteral("a field after 16,383 commas on 300 rows (.csv)"), path(QStringLiteral("far.csv")), 0};
    }
    // zip bombs
    writeBomb(path(QStringLiteral("bomb.xlsx")), 1024);
    cases << Case{QStringLiteral("a sheet part inflating to 1 GB (.xlsx)"), path(QStringLiteral("bomb.xlsx")), 2};
    writeBomb(path(QStringLiteral("bomb300.xlsx")), 300);
    cases << Case{QStringLiteral("a sheet part inflating to 300 MB (.xlsx)"), path(QStringLiteral("bomb300.xlsx")), 2};

    // One file through one build of the tool, on a fresh copy of the empty database.
    auto importWith = [&](const QString& program, const Case& c) {
        const QString db = dir.filePath(QStringLiteral("run.fdb"));
        QFile::remove(db);
        QFile::copy(empty, db);
        QStringList args{QStringLiteral("import"), db, QStringLiteral("--kind"), QStringLiteral("fuel")};
        for (const QString& m : map)
            args << QStringLiteral("--map") << m;
        args << c.file;
        const Outcome o = runChild(program, args);
        std::printf("%-48s %10.0f %8d %10.1f %8.2f%s\n", qPrintable(c.name), QFileInfo(c.file).size() / 1024.0, o.status, o.peakMb,
                    o.seconds, o.status == c.expected || program != tool ? "" : "  (unexpected status)");
        std::fflush(stdout);
        return o;
    };
    const char* header = "%-48s %10s %8s %10s %8s\n";
    if (!other.isEmpty()) {
        std::printf("the same files through %s:\n", qPrintable(other));
        std::printf(header, "file", "size KB", "status", "peak MB", "seconds");
        for (const Case& c : cases)
            importWith(other, c);
        std::printf("this build:\n");
    }
    std::printf(header, "file", "size KB", "status", "peak MB", "seconds");
    double baseline = 0, worst = 0;
    int wrong = 0;
    for (const Case& c : cases) {
        const Outcome o = importWith(tool, c);
        if (o.status != c.expected)
            ++wrong;
        if (c.file.endsWith(QLatin1String("one.xlsx")))
            baseline = o.peakMb;
        else if (QFileInfo(c.file).size() <= 10 * 1024 * 1024)
            worst = std::max(worst, o.peakMb);
    }
    std::printf("part limits: %lld MB inflated, past %lld MB at most %lld times the compressed size\n",
                sheets::ZipPackage::kPartLimit >> 20, sheets::ZipPackage::kRatioFrom >> 20, sheets::ZipPackage::kRatioLimit);
    std::printf("unexpected outcomes: %d\n", wrong);
    std::printf("worst peak of files up to 10 MB: %.1f MB = %.2fx the one-row baseline (%.1f MB); %.2f of the 300 MB goal (goal <= 1.00)\n",
                worst, baseline > 0 ? worst / baseline : 0.0, baseline, worst / 300.0);
    return wrong == 0 ? 0 : 1;
}
