// Opens a sheet of 65,535 rows × 8 columns (the most an Excel 97-2003 sheet holds, less its
// caption row) from an Excel 97-2003 and an Excel 2007+ workbook and from comma-separated text,
// as the import does before its row loop, then reads every cell. Each step is timed (best of three) and set against reading
// the file's bytes raw (and, for .xlsx, against unzipping its parts and a bare pass of the XML
// reader over them); goal: opening <= 3 s for each kind.
//
//   bench_import_open [ROWS]
#include "bench/BenchSupport.h"
#include "tests/support/SheetFixtures.h"
#include "import/Workbook.h"
#include "import/ZipPackage.h"

#include <QCoreApplication>
#include <QDir>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <random>

using fixtures::Cell;

namespace {

// Vehicle rows as users keep them: plate, brand, owner's phone, price, purchase date, seats,
// driver, last service time.
fixtures::CellMaker vehicleRows() {
    const QStringList brands = {QStringLiteral("大众帕萨特"), QStringLiteral("丰田凯美瑞"), QStringLiteral("比亚迪汉"),
                                QStringLiteral("别克GL8"), QStringLiteral("东风日产天籁")};
    const QStringList drivers = {QStringLiteral("王建国"), QStringLiteral("李秀英"), QStringLiteral("张伟"),
                                 QStringLiteral("刘洋"), QStringLiteral("陈静"), QStringLiteral("赵磊")};
    return [=](int row, int column) -> Cell {
        std::mt19937 rng(static_cast<unsigned>(row * 16 + column));
        auto between = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); };
        switch (column) {
        case 1:
            return Cell::txt(0, 0, QStringLiteral("京%1%2").arg(QChar(u'A' + row % 20)).arg(row, 5, 10, QChar(u'0')));
        case 2:
            return Cell::txt(0, 0, brands.at(row % brands.size()));
        case 3:
            return Cell::num(0, 0, 13800000000.0 + row);
        case 4:
            return Cell::num(0, 0, between(80000, 400000) + between(0, 99) / 100.0);
        case 5:
            return Cell::date(0, 0, QDate(2015, 1, 1).addDays(row % 3000));
        case 6:
            return Cell::num(0, 0, between(2, 45));
        case 7:
            return Cell::txt(0, 0, drivers.at(row % drivers.size()) + QString::number(row % 97));
        default:
            return Cell::dateTime(0, 0, QDateTime(QDate(2024, 1, 1).addDays(row % 365), QTime(8 + row % 10, row % 60)));
        }
    };
}

// Processor time of this process in ms: beside the wall clock, since other programs may share
// the machine.
double cpuMs() {
    return std::clock() * 1000.0 / CLOCKS_PER_SEC;
}

// The same rows as comma-separated text in UTF-8 with its byte-order mark (Excel's "CSV UTF-8").
bool writeCsvGrid(const QString& path, const QString&, int rows, int columns, const fixtures::CellMaker& make) {
    QByteArray out("\xEF\xBB\xBF");
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= columns; ++c) {
            const Cell cell = make(r, c);
            if (c > 1)
                out += ',';
            switch (cell.kind) {
            case Cell::Number:
                out += QByteArray::number(cell.number, 'g', 15);
                break;
            case Cell::Date:
                out += cell.when.date().toString(Qt::ISODate).toUtf8();
                break;
            case Cell::DateTime:
                out += cell.when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
                break;
            default:
                out += cell.text.toUtf8();
                break;
            }
        }
        out += "\r\n";
    }
    return fixtures::writeFile(path, out);
}

template <typename F>
double best(int runs, F&& f, double* bestCpuMs = nullptr) {
    double bestMs = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        const double cpu0 = cpuMs();
        t.start();
        f();
        const double wall = bench::ms(t);
        if (wall < bestMs && bestCpuMs)
            *bestCpuMs = cpuMs() - cpu0;
        bestMs = std::min(bestMs, wall);
    }
    return bestMs;
}

struct Figures {
    double rawMs = 0;
    double xmlMs = 0;  // .xlsx: unzipping the parts and a bare pass of the XML reader over them
    double openMs = 0;
    double openCpuMs = 0;
    double readMs = 0;
    qint64 bytes = 0;
    qint64 filled = 0;
};

Figures measure(const QString& path, int rows, int columns) {
    Figures f;
    f.bytes = QFileInfo(path).size();
    f.rawMs = best(3, [&] {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        volatile qsizetype n = file.readAll().size();
        (void)n;
    });
    if (path.endsWith(u".xlsx"))
        f.xmlMs = best(3, [&] {
            sheets::ZipPackage zip;
            if (!zip.open(path))
                return;
            for (const char* part : {"xl/sharedStrings.xml", "xl/worksheets/sheet1.xml"}) {
                QXmlStreamReader r(zip.read(QString::fromLatin1(part), nullptr));
                while (!r.atEnd())
                    r.readNext();
            }
        });
    std::unique_ptr<sheets::Sheet> kept;
    f.openMs = best(3, [&] {
        QString error;
        auto book = sheets::openWorkbook(path, &error);
        if (!book) {
            std::printf("  cannot open: %s\n", qPrintable(error));
            return;
        }
        kept = book->sheet(0, &error);
        if (!kept)
            std::printf("  cannot read the sheet: %s\n", qPrintable(error));
    }, &f.openCpuMs);
    if (!kept)
        return f;
    f.readMs = best(3, [&] {
        qint64 n = 0;
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= columns; ++c)
                n += kept->cell(r, c).isNull() ? 0 : 1;
        f.filled = n;
    });
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 65535;
    const int columns = 8;
    // The workbooks are written once into bench-data beside the build's bin folder.
    const QDir dir(QFileInfo(bench::demoPath(0)).absolutePath());
    QDir().mkpath(dir.absolutePath());

    std::printf("import: opening a sheet of %d rows x %d columns and reading every cell (best of 3)\n", rows, columns);
    struct Kind {
        const char* name;
        QString path;
        bool (*write)(const QString&, const QString&, int, int, const fixtures::CellMaker&);
    };
    const Kind kinds[] = {{"xls ", dir.filePath(QStringLiteral("import_vehicles_%1.xls").arg(rows)), fixtures::writeXlsGrid},
                          {"xlsx", dir.filePath(QStringLiteral("import_vehicles_%1.xlsx").arg(rows)), fixtures::writeXlsxGrid},
                          {"csv ", dir.filePath(QStringLiteral("import_vehicles_%1.csv").arg(rows)), writeCsvGrid}};
    double slowestOpen = 0, xlsxRatio = 0;
    for (const Kind& k : kinds) {
        if (!QFileInfo::exists(k.path) && !k.write(k.path, QStringLiteral("车辆"), rows, columns, vehicleRows())) {
            QFile::remove(k.path);
            std::printf("%s: cannot write the workbook\n", k.name);
            continue;
        }
        const Figures f = measure(k.path, rows, columns);
        std::printf("%s: %.1f MB, %s\n", k.name, f.bytes / 1048576.0, qPrintable(k.path));
        std::printf("  raw read of the file      %8.1f ms\n", f.rawMs);
        if (f.xmlMs > 0)
            std::printf("  unzip + bare XML pass     %8.1f ms\n", f.xmlMs);
        std::printf("  open workbook and sheet   %8.1f ms  (%.1fx raw; goal <= 3000 ms: %s; processor time %.0f ms)\n",
                    f.openMs, f.rawMs > 0 ? f.openMs / f.rawMs : 0.0, f.openMs <= 3000 ? "met" : "MISSED", f.openCpuMs);
        if (f.xmlMs > 0)
            std::printf("  open against the bare XML pass: %.2fx\n", f.openMs / f.xmlMs);
        std::printf("  read every cell           %8.1f ms  (%lld cells with a value, %.0f ns a cell)\n", f.readMs,
                    static_cast<long long>(f.filled), f.readMs * 1e6 / (double(rows) * columns));
        std::fflush(stdout);
        if (f.filled <= 0) {
            std::printf("fault: %s gave no cell\n", k.name);
            return 1;
        }
        slowestOpen = std::max(slowestOpen, f.openMs);
        if (f.xmlMs > 0)
            xlsxRatio = f.openMs / f.xmlMs;
    }
    std::printf("ratio xlsx open/bare XML pass = %.2f (goal <= 2.0); slowest open %.0f ms (goal <= 3000 ms)\n", xlsxRatio, slowestOpen);
    return 0;
}
