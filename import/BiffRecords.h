#pragma once
// The cells of an Excel 97-2003 (BIFF8) Workbook stream, read record by record: shared
// strings, texts, numbers (RK, MULRK, NUMBER) shown by their cell formats as numbers, dates or
// times, cached formula results, booleans and errors.
//
// FreeXL checks the file and reports passwords, but its own cell reading turns every date
// into its day by walking the calendar from 1900 one day at a time, which makes a sheet of
// 65,535 rows with two date columns take a quarter of a minute; the records are plain enough
// to read here. Older BIFF versions (Excel 5 and 95) are left to FreeXL.

#include "import/CellValues.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace sheets {

class BiffRecords {
public:
    enum class Result { Ok, NotBiff8, Encrypted, Corrupt };

    // Reads the workbook's global records: the shared strings, number formats, cell formats,
    // date system and the list of worksheets.
    Result parse(QByteArray stream);
    QStringList sheetNames() const;
    // The cells of the worksheet at index; false when its records are damaged.
    bool readSheet(int index, GridSheet& sheet) const;

private:
    struct SheetEntry {
        QString name;
        quint32 offset;
    };
    bool readSharedStrings(const QList<QPair<const uchar*, int>>& segments);

    QByteArray m_stream;
    bool m_date1904 = false;
    QStringList m_strings;
    QHash<int, QString> m_formats;  // number format codes the workbook defines, by id
    std::vector<Shown> m_xfShown;    // how each cell format (XF) shows a number
    QList<SheetEntry> m_sheets;
};

}  // namespace sheets
