// The spreadsheet import of 10,000 fuel and charging rows (50 plates, 20 cards) against a bare
// prepared-insert loop into the same table in the same run, both committing every 500 rows.
// Goals: the import reaches at least half the bare loop's rate and 10,000 rows a second on the
// embedded engine.
#include "bench/BenchSupport.h"
#include "db/Connection.h"
#include "import/ImportKinds.h"
#include "import/ImportRun.h"
#include "import/ImportScheme.h"
#include "tests/support/SheetFixtures.h"
#include "import/Workbook.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>

#include <cstdio>

namespace {

// The headings printed by main spell out 10,000 in their text, so a change here needs those
// changed as well.
constexpr int kRows = 10000;
constexpr int kPlates = 50;
constexpr int kCards = 20;
// Used both for the import's batchSize and for the bare loop, so both sides are set to the same
// commit interval.
constexpr int kBatch = 500;

// The rows as a workbook reader gives them: numbers as text, dates as QDate.
class FuelSheet : public sheets::Sheet {
public:
    // withCards: every row paid by one of the 20 cards (the card is booked by the database's rule)
    explicit FuelSheet(bool withCards) {
        // Row i = 37 gets card 37 % 20 = 17 and so flag 1, plate 京A10037, the date 7 February
        // 2024, card C0017, money 237 and quantity 27.5. Without cards only the card cell becomes
        // empty; the flag keeps its value.
        m_rows.reserve(kRows);
        for (int i = 0; i < kRows; ++i) {
            const int card = i % kCards;
            m_rows.append({QString::number(card < kCards / 2 ? 0 : 1), QStringLiteral("京A%1").arg(10000 + i % kPlates),
                           QDate(2024, 1, 1).addDays(i % 365), QStringLiteral("城东加油站"), QString(),
                           withCards ? QStringLiteral("C%1").arg(card, 4, 10, QLatin1Char('0')) : QString(), QStringLiteral("92#"), QStringLiteral("7.85"),
                           QString::number(200 + i % 100), QStringLiteral("%1.5").arg(20 + i % 30), QString::number(10000 + i * 3),
                           QString::number(10000 + i * 3 - 400), QStringLiteral("400"), QStringLiteral("张三"), QStringLiteral("批量")});
        }
    }
    QString name() const override { return QStringLiteral("加油"); }
    // One more than the data rows, because row 1 stands for the heading.
    int rowCount() const override { return kRows + 1; }
    int columnCount() const override { return 15; }
    QVariant cell(int row, int column) const override {
        // Rows and columns count from 1. Row 1 gives an invalid value like anything out of range,
        // so data row 2 is m_rows[0] and row 10,001 is m_rows[9999].
        if (row < 2 || row > kRows + 1 || column < 1 || column > 15)
            return QVariant();
        const QVariant& v = m_rows.at(row - 2).at(column - 1);
        // An empty text is handed out as an invalid QVariant, so callers can test for an empty
        // cell with isNull, as bareLoop does for the card.
        return v.typeId() == QMetaType::QString && v.toString().isEmpty() ? QVariant() : v;
    }

private:
    QList<QVariantList> m_rows;
};

double importRun(db::Connection& con, const sheets::Sheet& sheet, int* imported) {
    // The pointer is dereferenced at once, so a kind named fuel must exist.
    const imp::KindDef& kind = *imp::kindByName(QStringLiteral("fuel"));
    imp::Scheme s;
    s.name = QStringLiteral("bench");
    // The order is that of the sheet's columns: CARID at index 1 is mapped to column 2, the plate.
    // Reordering the cells in FuelSheet means reordering this list too.
    const char* columns[] = {"YDFLAG", "CARID", "DTDATE", "UNITNAME", "JYFS", "YCODE", "YLNAME", "PRICE",
                             "MONEY", "ACOUNT", "JYLC", "SCLC", "BCXC", "HANDLER", "MEMO"};
    for (int c = 0; c < 15; ++c)
        s.setExpression(kind.field(QLatin1String(columns[c]))->label, sheets::columnLetters(c + 1));
    imp::RunOptions o;
    // A fixed day and time keep the run's options independent of the date on which the bench is
    // started.
    o.today = QDate(2024, 6, 1);
    o.now = QDateTime(o.today, QTime(8, 0));
    o.operatorName = QStringLiteral("bench");
    o.batchSize = kBatch;
    imp::ImportRun run(con, kind, s, o);
    QElapsedTimer t;
    // Building the scheme and the ImportRun object is not timed, only the run itself.
    t.start();
    const imp::RunResult r = run.run(sheet);
    const double elapsed = bench::ms(t);
    *imported = r.imported;
    // A failed run is reported but still returns its time; timeBoth judges the result by the
    // imported count.
    if (r.outcome != imp::RunResult::Completed)
        std::printf("import failed: %s\n", qPrintable(r.message));
    return elapsed;
}

// The same rows written as a workbook file: numbers as numbers, dates as date cells.
bool writeWorkbook(const QString& path, const FuelSheet& sheet) {
    // The writers call this for each cell of the grid. Row 1 gets made-up headings, since the
    // memory sheet has nothing there.
    const auto make = [&sheet](int row, int column) -> fixtures::Cell {
        if (row == 1)
            return fixtures::Cell::txt(row, column, QStringLiteral("列%1").arg(column));
        const QVariant v = sheet.cell(row, column);
        // Dates are picked out first, because the branches below turn the value into text.
        if (v.typeId() == QMetaType::QDate)
            return fixtures::Cell::date(row, column, v.toDate());
        // Columns 1 and 8 to 13 hold the flag, price, money, quantity and odometer figures.
        // FuelSheet keeps them as text, so they are converted to double here.
        const bool number = column == 1 || (column >= 8 && column <= 13);
        return number ? fixtures::Cell::num(row, column, v.toString().toDouble()) : fixtures::Cell::txt(row, column, v.toString());
    };
    // Any path that does not end in .xlsx is written in the .xls format.
    return path.endsWith(QLatin1String(".xlsx")) ? fixtures::writeXlsxGrid(path, QStringLiteral("加油"), kRows + 1, 15, make)
                                                 : fixtures::writeXlsGrid(path, QStringLiteral("加油"), kRows + 1, 15, make);
}

// Opening the file and its sheet, then the run, as the window and jy_dbadmin import do.
double importFile(db::Connection& con, const QString& path, int* imported) {
    QElapsedTimer t;
    t.start();
    QString error;
    const auto book = sheets::openWorkbook(path, &error);
    // A workbook that failed to open leaves the sheet null too, so the single test below covers
    // both failures. The book stays in scope until the run over its sheet has ended.
    const auto sheet = book ? imp::schemeSheet(*book, QStringLiteral("1"), &error) : nullptr;
    if (!sheet) {
        std::printf("%s: %s\n", qPrintable(path), qPrintable(error));
        return 1e18;
    }
    const double opened = bench::ms(t);
    // Adds two separate timings, so the scheme setup inside importRun, which lies between them, is
    // not counted.
    return opened + importRun(con, *sheet, imported);
}

// Does the lookups and conversions before its clock starts, leaving only the prepare, the inserts
// and the commits in the measured time. It returns milliseconds, like importRun.
double bareLoop(db::Connection& con, const sheets::Sheet& sheet) {
    // the values prepared beforehand: keys of the plates, typed numbers and dates
    QHash<QString, qint64> plates;
    // Maps each plate code to its AUTOID, because the table stores the key in CARID while the
    // sheet holds the code.
    const db::RowSet rs = con.select(QStringLiteral("SELECT AUTOID, CODE FROM TCAR"));
    for (int i = 0; i < rs.rowCount(); ++i)
        plates.insert(rs.text(i, "CODE"), rs.int64(i, "AUTOID"));
    QList<QVariantList> values;
    values.reserve(kRows);
    for (int r = 2; r <= kRows + 1; ++r) {
        const int flag = sheet.cell(r, 1).toInt();
        // The values follow the column list of the INSERT. Sheet column 5 is empty, so JYFS is
        // derived: no card gives 现金, a card with flag 1 gives 电卡, any other card 油卡. Each parse
        // result is dereferenced, so columns 8 to 13 must hold readable numbers. The sixteenth
        // value, YH, is not in the sheet and is the same for every row.
        values.append({qint64(flag), plates.value(sheet.cell(r, 2).toString()), sheet.cell(r, 3), sheet.cell(r, 4),
                       sheet.cell(r, 6).isNull() ? QStringLiteral("现金") : flag == 1 ? QStringLiteral("电卡") : QStringLiteral("油卡"),
                       sheet.cell(r, 6).isNull() ? QVariant(QString()) : sheet.cell(r, 6), sheet.cell(r, 7),
                       QVariant::fromValue(*db::Decimal::parse(sheet.cell(r, 8).toString())),
                       QVariant::fromValue(*db::Decimal::parse(sheet.cell(r, 9).toString())),
                       QVariant::fromValue(*db::Decimal::parse(sheet.cell(r, 10).toString())),
                       QVariant::fromValue(*db::Decimal::parse(sheet.cell(r, 11).toString())),
                       QVariant::fromValue(*db::Decimal::parse(sheet.cell(r, 12).toString())),
                       QVariant::fromValue(*db::Decimal::parse(sheet.cell(r, 13).toString())), sheet.cell(r, 14), sheet.cell(r, 15),
                       QVariant::fromValue(db::Decimal(5, 2))});
    }
    QElapsedTimer t;
    t.start();
    db::Statement insert = con.prepare(QStringLiteral(
        "INSERT INTO TJYGL (YDFLAG,CARID,DTDATE,UNITNAME,JYFS,YCODE,YLNAME,PRICE,MONEY,ACOUNT,JYLC,SCLC,BCXC,HANDLER,MEMO,YH) "
        "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    con.startTransaction();
    for (int i = 0; i < values.size(); ++i) {
        insert.execute(values.at(i));
        // Commits after i = 499, 999 and so on up to 9,999. A new transaction is opened each time,
        // so after the last full batch the commit below the loop closes an empty one; with a row
        // count that is no multiple of 500 it would save the remainder.
        if ((i + 1) % kBatch == 0) {
            con.commit();
            con.startTransaction();
        }
    }
    con.commit();
    return bench::ms(t);
}

// The bare loop and the import over the same rows, three rounds taking turns at going first (the
// table grows as they go, so neither always meets the bigger table), medians. Every import
// must have brought in every row.
bool timeBoth(const std::function<double()>& bare, const std::function<double()>& import, const int* imported, double* bareMs,
              double* importMs) {
    QList<double> b, i;
    for (int round = 0; round < 3; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            // True for the first turn of even rounds and the second turn of odd ones. The order is
            // therefore bare, import; import, bare; bare, import.
            if ((turn == 0) == (round % 2 == 0)) {
                b << bare();
            } else {
                i << import();
                // The pointer must be to the same variable that the import callback fills, since
                // this is the only check that its time stands for a complete import.
                if (*imported != kRows) {
                    std::printf("fault: the import brought in %d of %d rows\n", *imported, kRows);
                    return false;
                }
            }
        }
    }
    // Sorting puts the median in the middle: times of 120, 100 and 110 ms give index 3 / 2 = 1,
    // which is 110.
    std::sort(b.begin(), b.end());
    std::sort(i.begin(), i.end());
    *bareMs = b[b.size() / 2];
    *importMs = i[i.size() / 2];
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("import.fdb"));
    // Set before the tool is started and before this process opens its own connection.
    qputenv("JY_DB_NO_FORCED_WRITES", "1");
    const QString tool = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("jy_dbadmin"));
    // The tool creates the database, and the connection below then opens the finished file. The
    // bench relies on the tables it finds there: TCAR, TYCARD and TJYGL.
    if (!bench::runTool(tool, {QStringLiteral("create"), path})) {
        std::printf("could not create the database with %s\n", qPrintable(tool));
        return 1;
    }
    db::ConnectionParams p;
    p.database = path;
    p.user = QStringLiteral("SYSDBA");
    db::Connection con;
    con.open(p);
    // 50 plates and 20 cards (the first ten fuel cards, the others charging cards)
    for (int i = 0; i < kPlates; ++i)
        con.execute(QStringLiteral("INSERT INTO TCAR (CODE,STATUS,STOP) VALUES (?,'可用',0)"), {QStringLiteral("京A%1").arg(10000 + i)});
    // Codes and flags repeat the rule in FuelSheet: C0000 to C0009 have flag 0, C0010 to C0019
    // have flag 1. Change both places together, or the sheet's cards no longer match the table.
    for (int c = 0; c < kCards; ++c)
        con.execute(QStringLiteral("INSERT INTO TYCARD (CODE,DTDATE,STOP,YDFLAG) VALUES (?,current_date,0,?)"),
                    {QStringLiteral("C%1").arg(c, 4, 10, QLatin1Char('0')), c < kCards / 2 ? 0 : 1});

    // Starts far above any real ratio, so the first case measured replaces it.
    double worstRatio = 1e9;
    for (const bool withCards : {true, false}) {
        const FuelSheet sheet(withCards);
        int imported = 0;
        double bestImport = 0, bestBare = 0;
        // Both callbacks share one connection and work on the same rows. The count is passed by
        // address because it is read after each import, not when the call is made.
        if (!timeBoth([&] { return bareLoop(con, sheet); }, [&] { return importRun(con, sheet, &imported); }, &imported, &bestBare,
                      &bestImport))
            return 1;
        // Milliseconds become rows per second: 800 ms gives 10,000 / 0.8 = 12,500.
        const double importRate = kRows / (bestImport / 1000.0);
        const double bareRate = kRows / (bestBare / 1000.0);
        std::printf("%s\n", withCards ? "10,000 rows paid by 20 cards (50 plates), median of 3:"
                                       : "10,000 rows paid in cash (50 plates), median of 3:");
        std::printf("  bare prepared insert:  %8.1f ms  %9.0f rows/s\n", bestBare, bareRate);
        std::printf("  import (memory sheet): %8.1f ms  %9.0f rows/s  (%d imported)\n", bestImport, importRate, imported);
        std::printf("  ratio import / bare:   %8.1f %%  (goal >= 50 %%)\n", 100.0 * importRate / bareRate);
        // The row count cancels out, so this equals bare time over import time: 600 ms against
        // 1,000 ms is 0.6, printed as 60 %.
        worstRatio = std::min(worstRatio, importRate / bareRate);
        std::printf("  rate goal:             %s (>= 10,000 rows/s)\n", importRate >= 10000 ? "met" : "missed");
    }

    // From workbook files: opening and reading the file is part of the import's time.
    const FuelSheet cards(true);
    for (const QString& suffix : {QStringLiteral("xlsx"), QStringLiteral("xls")}) {
        const QString file = dir.filePath(QStringLiteral("fuel.") + suffix);
        // A format that cannot be written is skipped with a message, and the other one is still
        // measured.
        if (!writeWorkbook(file, cards)) {
            std::printf("could not write %s\n", qPrintable(file));
            continue;
        }
        int imported = 0;
        double bestImport = 0, bestBare = 0;
        // The bare side keeps reading the memory sheet, so the cost of opening and parsing the
        // file falls on the import alone.
        if (!timeBoth([&] { return bareLoop(con, cards); }, [&] { return importFile(con, file, &imported); }, &imported, &bestBare,
                      &bestImport))
            return 1;
        const double importRate = kRows / (bestImport / 1000.0);
        const double bareRate = kRows / (bestBare / 1000.0);
        std::printf("10,000 rows paid by 20 cards from .%s (open, read and import), median of 3:\n", qPrintable(suffix));
        std::printf("  bare prepared insert:  %8.1f ms  %9.0f rows/s\n", bestBare, bareRate);
        std::printf("  import (.%-4s file):   %8.1f ms  %9.0f rows/s  (%d imported)\n", qPrintable(suffix), bestImport, importRate,
                    imported);
        std::printf("  ratio import / bare:   %8.1f %%  (goal >= 50 %%)\n", 100.0 * importRate / bareRate);
        worstRatio = std::min(worstRatio, importRate / bareRate);
        std::printf("  rate goal:             %s (>= 10,000 rows/s)\n", importRate >= 10000 ? "met" : "missed");
    }
    // Closed explicitly while the temporary directory still exists; the directory and the database
    // file in it are removed when main returns.
    con.close();
    std::printf("worst rate ratio import/bare = %.1f %% (goal >= 50 %%)\n", 100.0 * worstRatio);
    // Missed goals are only printed. Status 1 is kept for a database that could not be created or
    // an import that lost rows.
    return 0;
}
