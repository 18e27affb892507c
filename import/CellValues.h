#pragma once
// Cell values as the readers hand them out: numbers as plain text, serial dates as QDate or
// QDateTime, and the sheet that keeps a whole worksheet's cells in memory.

#include "import/Workbook.h"

#include <QDate>
#include <QDateTime>
#include <QVariant>
#include <vector>

namespace sheets {

// A number as the spreadsheet shows it in a General cell, without exponent or grouping:
// at most 15 significant digits, trailing zeros dropped ("13812345678", "12.5", "-3", "0.3"
// for 0.30000000000000004).
QString numberText(double value);

// A serial day number of the workbook's date system (1900: day 1 = 1900-01-01, with the
// leap day 1900-02-29 that Excel counts; 1904: day 0 = 1904-01-01) as a QDate, or as a
// QDateTime when it has a time of day (rounded to the second). A time of day alone (a serial
// below 1 under a time format) is its text "HH:mm:ss". Invalid (negative or beyond 9999-12-31):
// the number's text.
QVariant serialDate(double serial, bool date1904, bool timeOnly = false);

// Whether a number format code shows a date or a time: y, m, d, h or s outside quoted text,
// bracketed parts ([Red], [$-804]), escaped characters and padding, in the first section.
bool isDateFormatCode(const QString& code);
// Built-in number formats that show a date or a time (14-22, 27-36, 45-47, 50-58).
bool isBuiltinDateFormat(int id);
// Whether a date format shows no date, only a time of day (h, m, s but no y or d).
bool isTimeOnlyFormatCode(const QString& code);

// How a number format shows a number: given by its id, and by its code when the workbook
// defines one for the id (a defined code wins over the built-in meaning).
enum class Shown : char { Number, Date, Time };
Shown shownBy(int formatId, const QString* definedCode);
// A number cell's value as it is shown.
QVariant numberValue(double value, Shown shown, bool date1904);

// A worksheet read whole: rows of cells, numbered from 1. Rows are sparse (a cell far to the
// right costs what a near one does), and the cells a sheet may hold are bounded: past the budget
// the sheet is `full()` and takes no more, and its reader gives up with a message.
class GridSheet : public Sheet {
public:
    // About 200 MB of cells in memory: some two million cells of ordinary length.
    static constexpr qint64 kBudgetBytes = 200LL * 1024 * 1024;

    explicit GridSheet(QString name, int columnLimit = 0) : m_name(std::move(name)), m_columnLimit(columnLimit) {}
    QString name() const override { return m_name; }
    int rowCount() const override { return m_rowCount; }
    int columnCount() const override { return m_columnCount; }
    QVariant cell(int row, int column) const override;

    // Puts a value; a null value or an empty text leaves the cell empty, and so does a column
    // past the column limit (the last column a reader was asked for; 0: no limit).
    void set(int row, int column, QVariant value);
    // A column the sheet does not keep (past its column limit): a reader need not work it out.
    bool beyondLimit(int column) const { return m_columnLimit > 0 && column > m_columnLimit; }
    // The memory budget is spent; cells set afterwards are dropped.
    bool full() const { return m_full; }
    void setBudget(qint64 bytes) { m_budget = bytes; }

private:
    struct Cell {
        int column;
        QVariant value;
    };
    QString m_name;
    int m_columnLimit = 0;
    std::vector<std::vector<Cell>> m_rows;  // each row's cells in column order
    int m_rowCount = 0;
    int m_columnCount = 0;
    qint64 m_bytes = 0;
    qint64 m_budget = kBudgetBytes;
    bool m_full = false;
};

}  // namespace sheets
