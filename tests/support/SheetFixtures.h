#pragma once
// Spreadsheet files for tests and benchmarks, written on the spot: Excel 2007+ workbooks
// through libxlsxwriter or part by part into a zip package, Excel 97-2003 workbooks by a small
// BIFF8 writer of our own (one compound document with one Workbook stream).

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>

namespace fixtures {

// One cell; rows and columns count from 1 as the spreadsheet shows them.
struct Cell {
    enum Kind { Text, Number, Date, DateTime, Time, Formula, FormulaText, Boolean, RichText, Error };
    int row = 1;
    int column = 1;
    Kind kind = Text;
    QString text;      // Text, RichText (runs split at '|'), FormulaText's cached text; the formula of a Formula*
    double number = 0; // Number, Formula's cached value
    QDateTime when;    // Date, DateTime, Time (its time of day)
    bool flag = false; // Boolean
    QString formula;   // Formula, FormulaText: "=1+2"
    QString format;    // a number format code for Number, Date, DateTime, Time; empty: the kind's own

    static Cell txt(int row, int column, const QString& text) { return make(row, column, Text, text); }
    static Cell num(int row, int column, double value) { return make(row, column, Number, {}, value); }
    static Cell date(int row, int column, QDate d) { return make(row, column, Date, {}, 0, QDateTime(d, QTime(0, 0))); }
    static Cell dateTime(int row, int column, const QDateTime& dt) { return make(row, column, DateTime, {}, 0, dt); }
    static Cell time(int row, int column, QTime t) { return make(row, column, Time, {}, 0, QDateTime(QDate(1899, 12, 31), t)); }
    static Cell formulaNumber(int row, int column, const QString& formula, double cached) {
        return make(row, column, Formula, {}, cached, {}, false, formula);
    }
    static Cell formulaText(int row, int column, const QString& formula, const QString& cached) {
        return make(row, column, FormulaText, cached, 0, {}, false, formula);
    }
    static Cell boolean(int row, int column, bool value) { return make(row, column, Boolean, {}, 0, {}, value); }
    static Cell rich(int row, int column, const QString& runs) { return make(row, column, RichText, runs); }
    // An error value ("#DIV/0!", "#N/A"): a BOOLERR record in .xls, a formula with that result in .xlsx.
    static Cell error(int row, int column, const QString& text) { return make(row, column, Error, text); }
    static Cell make(int row, int column, Kind kind, const QString& text = {}, double number = 0, const QDateTime& when = {},
                     bool flag = false, const QString& formula = {}) {
        Cell c;
        c.row = row;
        c.column = column;
        c.kind = kind;
        c.text = text;
        c.number = number;
        c.when = when;
        c.flag = flag;
        c.formula = formula;
        return c;
    }
    Cell withFormat(const QString& code) const {
        Cell c = *this;
        c.format = code;
        return c;
    }
};

struct SheetSpec {
    QString name;
    QList<Cell> cells;
};

// A sheet of rows × columns made by a function of (row, column), for big fixtures.
using CellMaker = std::function<Cell(int row, int column)>;

// Excel 2007+ through libxlsxwriter (shared strings, styles, cached formula values). With
// constantMemory the library writes its strings inline, as streaming writers do.
bool writeXlsx(const QString& path, const QList<SheetSpec>& sheets, bool constantMemory = false);
bool writeXlsxGrid(const QString& path, const QString& sheetName, int rows, int columns, const CellMaker& make);

// A zip package from the given parts (name, content), for layouts libxlsxwriter never writes.
// A `marker` in a part stands for `paddingMb` megabytes of blanks, written as a stream (a part
// that inflates far beyond what the fixture holds in memory: a zip bomb).
bool writeZip(const QString& path, const QList<QPair<QString, QByteArray>>& parts, const QByteArray& marker = {},
              int paddingMb = 0);

// Excel 97-2003: a BIFF8 Workbook stream in a compound document. Texts go to the shared
// string table; numbers that fit an RK value are written as RK, others as NUMBER; dates carry
// date formats (built-in and custom); formulas carry their cached values.
struct XlsOptions {
    bool date1904 = false;
    bool password = false;  // a FILEPASS record, as Excel writes for a workbook with a password
    // Excel 5/95 (BIFF5, a "Book" stream, texts in GBK as Chinese Windows writes them); texts,
    // numbers and dates only.
    bool excel95 = false;
    bool miniStream = false;  // a Workbook stream below 4096 bytes kept in the mini stream
};
bool writeXls(const QString& path, const QList<SheetSpec>& sheets, const XlsOptions& options = {});
bool writeXlsGrid(const QString& path, const QString& sheetName, int rows, int columns, const CellMaker& make);

// A compound document holding the given streams: the container of .xls files and of
// password-protected .xlsx files. Streams below 4096 bytes are padded to that size as Excel
// does, or with miniStream kept in the mini stream as other programs write them.
QByteArray compoundDocument(const QList<QPair<QString, QByteArray>>& streams, bool miniStream = false);

bool writeFile(const QString& path, const QByteArray& bytes);

}  // namespace fixtures
