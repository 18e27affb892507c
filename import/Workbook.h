#pragma once
// Reading spreadsheet files for the import: Excel 97-2003 (.xls), Excel 2007+ (.xlsx) and
// comma-separated text (.csv). Qt Core only, so the command-line import and the window share it.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace sheets {

// One worksheet, read whole when it is opened. Rows and columns are numbered from 1 as the
// spreadsheet shows them (row 1, column A = 1).
class Sheet {
public:
    virtual ~Sheet() = default;
    virtual QString name() const = 0;
    // The last row and column holding a value (0 for an empty sheet).
    virtual int rowCount() const = 0;
    virtual int columnCount() const = 0;
    // The cell's value:
    //  - empty cell, or outside the used range: a null QVariant;
    //  - text: the text as stored (not trimmed);
    //  - number: its text without exponent or grouping ("13812345678", "12.5", "-3");
    //  - a number formatted as a date: QDate, or QDateTime when it has a time of day;
    //  - a number formatted as a time alone (no date in the format, less than a day): its text
    //    "HH:mm:ss";
    //  - a formula: its cached value, by the same rules;
    //  - a boolean: "TRUE" or "FALSE"; an error value: its text as Excel shows it ("#N/A").
    // A .csv file has text cells only.
    virtual QVariant cell(int row, int column) const = 0;
};

class Workbook {
public:
    virtual ~Workbook() = default;
    virtual QStringList sheetNames() const = 0;
    // The sheet at index (0 = first); nullptr with *error set when it cannot be read.
    virtual std::unique_ptr<Sheet> sheet(int index, QString* error) = 0;
    // Cells right of this column (1 = A) are not kept by `sheet`; 0 keeps every column.
    void setColumnLimit(int column) { m_columnLimit = column > 0 ? column : 0; }

protected:
    int m_columnLimit = 0;
};

// Opens a workbook by its content (the extension only decides between .csv and a guess).
// nullptr with *error a message for the user when the file is missing, unreadable, corrupt,
// password-protected or of a kind that is not read.
std::unique_ptr<Workbook> openWorkbook(const QString& path, QString* error);

// Column letters to a number and back: "A" = 1, "Z" = 26, "AA" = 27; 0 / empty when invalid.
int columnNumber(const QString& letters);
QString columnLetters(int column);

}  // namespace sheets
