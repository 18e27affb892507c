#pragma once
// Excel 97-2003 workbooks (.xls): FreeXL checks the file and reports a password; the cells of
// Excel 97 and later come from the Workbook stream's records (BiffRecords), those of Excel 5
// and 95 from FreeXL.

#include "import/Workbook.h"

#include <QByteArray>

namespace sheets {

// workbookStream: the file's Workbook stream. nullptr with *error a message for the user
// when the workbook cannot be read.
std::unique_ptr<Workbook> openXlsWorkbook(const QString& path, const QByteArray& workbookStream, QString* error);

}  // namespace sheets
