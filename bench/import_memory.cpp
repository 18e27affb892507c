// Peak memory of `jy_dbadmin import` (fuel kind, a fresh copy of one empty database per file)
// on hostile files and on a real sheet of 65,535 rows x 8 columns, each run in a child process
// whose peak resident memory the kernel reports when it ends (wait4). Baseline: the same
// program importing a one-row file, measured in the same run.
// Goals: no input file up to 10 MB takes more than 300 MB; a zip part that inflates past its
// limit is refused (the run ends with status 2), never read.
#include "BenchSupport.h"
#include "SheetFixtures.h"
#include "XlsxPackage.h"
#include "ZipPackage.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <minizip/zip.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>

extern char** environ;

namespace {

struct Outcome {
    int status = -1;
    double peakMb = 0;
    double seconds = 0;
};

// Runs the tool in a child and takes its peak resident memory from the kernel.
Outcome runChild(const QString& program, const QStringList& args) {
    std::vector<QByteArray> bytes{program.toLocal8Bit()};
    for (const QString& a : args)
        bytes.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Outcome o;
    QElapsedTimer t;
    t.start();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        return o;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid)
        return o;
    o.seconds = t.elapsed() / 1000.0;
    o.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    o.peakMb = usage.ru_maxrss / 1024.0;  // kilobytes on Linux
    return o;
}

// A zip package whose sheet part inflates to `inflatedMb` megabytes of blanks between rows,
// written as a stream so the bench itself stays small.
bool writeBomb(const QString& path, int inflatedMb) {
    fixtures::Package p;
    p.sheetData = QStringLiteral("@@@");
    const auto parts = p.parts();
    const QByteArray native = QFile::encodeName(path);
    zipFile zf = zipOpen64(native.constData(), APPEND_STATUS_CREATE);
    if (!zf)
        return false;
    bool ok = true;
    for (const auto& part : parts) {
        zip_fileinfo info{};
        const QByteArray name = part.first.toUtf8();
        ok = zipOpenNewFileInZip64(zf, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9, 1) == ZIP_OK && ok;
        const qsizetype mark = part.second.indexOf("@@@");
        if (mark < 0) {
            ok = zipWriteInFileInZip(zf, part.second.constData(), unsigned(part.second.size())) == ZIP_OK && ok;
        } else {
            const QByteArray head = part.second.left(mark) + "<row r=\"1\"><c r=\"A1\"><v>0</v></c></row>";
            ok = zipWriteInFileInZip(zf, head.constData(), unsigned(head.size())) == ZIP_OK && ok;
            const QByteArray blanks(1 << 20, ' ');
            for (int i = 0; i < inflatedMb; ++i)
                ok = zipWriteInFileInZip(zf, blanks.constData(), unsigned(blanks.size())) == ZIP_OK && ok;
            const QByteArray tail = part.second.mid(mark + 3);
            ok = zipWriteInFileInZip(zf, tail.constData(), unsigned(tail.size())) == ZIP_OK && ok;
        }
        ok = zipCloseFileInZip(zf) == ZIP_OK && ok;
    }
    return zipClose(zf, nullptr) == ZIP_OK && ok;
}

QString inlineRow(int row, const QStringList& cells, const QString& extra) {
    QString x = QStringLiteral("<row r=\"%1\">").arg(row);
    for (int c = 0; c < cells.size(); ++c)
        x += QStringLiteral("<c r=\"%1%2\" t=\"inlineStr\"><is><t>%3</t></is></c>").arg(QChar(u'A' + c)).arg(row).arg(cells[c]);
    return x + extra + QStringLiteral("</row>");
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString tool = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("jy_dbadmin"));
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

    std::printf("%-48s %10s %8s %10s %8s\n", "file", "size KB", "status", "peak MB", "seconds");
    double baseline = 0, worst = 0;
    int wrong = 0;
    for (const Case& c : cases) {
        const QString db = dir.filePath(QStringLiteral("run.fdb"));
        QFile::remove(db);
        QFile::copy(empty, db);
        QStringList args{QStringLiteral("import"), db, QStringLiteral("--kind"), QStringLiteral("fuel")};
        for (const QString& m : map)
            args << QStringLiteral("--map") << m;
        args << c.file;
        const Outcome o = runChild(tool, args);
        const double sizeKb = QFileInfo(c.file).size() / 1024.0;
        std::printf("%-48s %10.0f %8d %10.1f %8.2f%s\n", qPrintable(c.name), sizeKb, o.status, o.peakMb, o.seconds,
                    o.status == c.expected ? "" : "  (unexpected status)");
        if (o.status != c.expected)
            ++wrong;
        if (c.file.endsWith(QLatin1String("one.xlsx")))
            baseline = o.peakMb;
        else if (sizeKb <= 10 * 1024)
            worst = std::max(worst, o.peakMb);
    }
    std::printf("part limits: %lld MB inflated, past %lld MB at most %lld times the compressed size\n",
                sheets::ZipPackage::kPartLimit >> 20, sheets::ZipPackage::kRatioFrom >> 20, sheets::ZipPackage::kRatioLimit);
    std::printf("unexpected outcomes: %d\n", wrong);
    std::printf("worst peak of files up to 10 MB: %.1f MB = %.2fx the one-row baseline (%.1f MB); %.2f of the 300 MB goal (goal <= 1.00)\n",
                worst, baseline > 0 ? worst / baseline : 0.0, baseline, worst / 300.0);
    return wrong == 0 ? 0 : 1;
}
