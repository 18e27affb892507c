#pragma once
#include "report/Document.h"

#include <QString>

namespace report {

// Writes the report as an Excel workbook, one sheet per page ("第1页", "第2页", …): the page's
// distinct left/right and top/bottom edges become the sheet's columns and rows (edges closer
// than 0.8 mm count as one), each text goes into the cell range it covers (merged when it
// covers several), frames, lines and rectangles become cell borders, pictures are inserted
// at their places. Numbers printed alone in a box are written as numbers.
bool writeXlsx(const Document& doc, const QString& path, QString* error = nullptr);

}  // namespace report
