#pragma once
// What FreeXL does not hand out of an Excel 97-2003 Workbook stream, read from its records:
// the cached results of formulas (numbers, dates, texts, booleans, errors) and boolean and
// error cells (FreeXL reads those as numbers). Only BIFF8 (Excel 97 and later) is read.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

namespace sheets {

class BiffCells {
public:
    struct Cell {
        int row;     // from 1
        int column;  // from 1
        QVariant value;
    };

    // Reads the workbook's global records; false when the stream is not BIFF8.
    bool parse(const QByteArray& stream);
    // The workbook is enciphered (a FILEPASS record): its cells cannot be read.
    bool encrypted() const { return m_encrypted; }
    bool date1904() const { return m_date1904; }
    // Formula results, booleans and errors of the sheet with this name.
    QList<Cell> cells(const QString& sheetName) const;

private:
    QByteArray m_stream;
    bool m_encrypted = false;
    bool m_date1904 = false;
    QHash<int, QString> m_formats;  // defined format codes by id
    QList<int> m_xfFormats;          // format id of each cell format (XF)
    QHash<QString, quint32> m_sheetOffsets;
};

}  // namespace sheets
