#pragma once
#include "client/framework/ListModel.h"

#include <QString>

// "数据导出" of a list: its rows as data in one Excel sheet, for sorting, filtering and sums in
// Excel. One header row with the columns' captions, then one row per record in the order given;
// numbers are written as numbers (in the column's pattern), dates and times as dates, check
// columns as TRUE/FALSE, code columns as the text they show, everything else as text. The
// printed layout of a report is the preview's export, not this one.
namespace ListExport {

// Writes `rows` through `columns` to a new workbook at `path` with one sheet named `sheetName`
// (cut to what Excel allows). False, with the reason in *error, when the file cannot be written.
bool writeXlsx(const QString& path, const QString& sheetName, const QList<ListColumn>& columns, const db::RowSet& rows,
               QString* error = nullptr);

// The Excel number format of a grid pattern: the first section as it stands, or "General" when
// its decimals are all optional ("0.##" would show 5 as "5." in Excel).
QString excelNumberFormat(const QString& pattern);

}  // namespace ListExport
