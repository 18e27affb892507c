#pragma once
// Excel 97-2003 workbooks (.xls) through FreeXL, with formula results, booleans and errors
// read from the Workbook stream's records.

#include "Workbook.h"

#include <QByteArray>

namespace sheets {

// workbookStream: the file's Workbook stream. nullptr with *error a message for the user
// when the workbook cannot be read.
std::unique_ptr<Workbook> openXlsWorkbook(const QString& path, const QByteArray& workbookStream, QString* error);

}  // namespace sheets
