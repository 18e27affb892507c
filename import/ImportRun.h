#pragma once
// One run of a spreadsheet import: the row loop over a sheet with the kind's checks, key
// codes, look-ups and computed values, inserting through one prepared statement.
//
// The run works in explicit transactions of the connection it is given (a connection of its
// own, so nothing else can join them) and commits every `batchSize` imported rows. Look-ups
// are cached for the run. A row is all or nothing: what it created before it failed (a new
// vehicle, card, driver or dictionary entry) goes back with it. When a row fails, the rows
// before it are committed and kept, and the run ends; the count and the log lines only ever
// report committed rows.
//
// Refused as the row's failure: text with control characters (NUL and the other C0 codes but
// tab, CR and LF), and negative numbers (the number columns of the kinds are amounts,
// quantities, prices, readings, distances and counts) except where the record's own window
// takes one: a fee's amount, an insurance premium and an income, which may be corrections.

#include "import/ImportKinds.h"
#include "import/ImportScheme.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace db {
class Connection;
}
namespace sheets {
class Sheet;
class Workbook;
}

namespace imp {

struct RunOptions {
    QDate today;
    QDateTime now;
    QString operatorName;
    int batchSize = 500;
    // Check the whole sheet without writing: every row is converted, looked up and inserted as
    // the import would, then undone; a failing row is listed and the check goes on; rows like a
    // record already stored (same vehicle, date and amount, and card for fuel) are warned of. At
    // the end everything is rolled back: the database is as it was.
    bool checkOnly = false;
    // The window is told of done rows at most this often (milliseconds).
    int showEveryMs = 100;
};

struct RunResult {
    enum Outcome { Completed, Failed };
    Outcome outcome = Completed;
    int imported = 0;    // rows committed
    int skipped = 0;     // rows refused by a check or as duplicates
    int failedRow = 0;   // the row that ended the run (Failed); a check: the first failing row
    int firstKept = 0;   // the first and last row of the records kept (0 when none)
    int lastKept = 0;
    int problems = 0;    // a check: rows that would fail
    int duplicates = 0;  // a check: rows like records already stored
    int conflictsRetried = 0;  // rows tried again after meeting another workstation's change
    QString message;     // "导入完成!" or the failure's message
    QStringList log;     // every log line, in order
};

class ImportRun {
public:
    ImportRun(db::Connection& con, const KindDef& kind, const Scheme& scheme, const RunOptions& options);
    ~ImportRun();

    // Lines as rows are done (at most every 100 ms, and at each commit), with the count of
    // rows imported so far. Lines of a batch whose commit then fails are not in the result's
    // log, and its rows not in the result's count: the result has the last word.
    std::function<void(const QStringList& lines, int imported)> onLog;
    // The row being read and the last row expected (an estimate when the end is detected).
    std::function<void(int row, int lastRow)> onProgress;

    // The scheme must have passed checkSettings. Never throws.
    RunResult run(const sheets::Sheet& sheet);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The sheet a scheme names: a whole number of at least 1 picks by position (1 = first), any
// other text by name. nullptr with *error a message for the user.
std::unique_ptr<sheets::Sheet> schemeSheet(sheets::Workbook& book, const QString& sheetSetting, QString* error);
// The same, keeping only the columns the run reads (its end column and those its mappings name),
// so that a cell far to the right costs nothing.
std::unique_ptr<sheets::Sheet> schemeSheet(sheets::Workbook& book, const KindDef& kind, const Scheme& scheme, QString* error);
// The last column (1 = A) the run reads.
int lastColumnRead(const KindDef& kind, const Scheme& scheme);

}  // namespace imp
