#pragma once
// Excel 97-2003 workbooks (.xls) through FreeXL.

#include "Workbook.h"

namespace sheets {

// nullptr with *error a message for the user when the workbook cannot be read.
std::unique_ptr<Workbook> openXlsWorkbook(const QString& path, QString* error);

}  // namespace sheets
