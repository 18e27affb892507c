#pragma once
// Excel 2007+ workbooks (.xlsx): the zip package read part by part, each part streamed.

#include "import/Workbook.h"

namespace sheets {

// nullptr with *error a message for the user when the package is no readable workbook.
std::unique_ptr<Workbook> openXlsxWorkbook(const QString& path, QString* error);

}  // namespace sheets
