#pragma once
// Comma-separated text: one sheet named after the file, text cells only.

#include "import/Workbook.h"

#include <QByteArray>

#include <functional>
#include <optional>

namespace sheets {

// The text of the file's bytes, decided soundly and never by replacing what does not fit:
//  - a byte-order mark: UTF-8 or UTF-16, and the rest must be valid in it;
//  - valid UTF-8: UTF-8;
//  - mostly UTF-8 with a few bad bytes (a damaged UTF-8 file): refused, since read as GBK every
//    Chinese character would turn into two others;
//  - otherwise valid GBK (the code page of Chinese Windows): GBK.
// nullopt when none fits, with *badLine the first line (from 1) that does not.
std::optional<QString> decodeCsvText(const QByteArray& bytes, int* badLine = nullptr);

// Every field of comma-separated text in order, with its row and column (from 1); the field
// may be taken. Returns the line (from 1) where a quote opened that is still open at the end,
// else 0.
int scanCsv(const QString& text, const std::function<void(int row, int column, QString& field)>& cell);

// Fields of comma-separated text; a quoted field may hold commas, doubled quotes and line
// breaks. Line ends are CR LF, LF or CR; a last empty line is no row. A quote still open at the
// end of the text sets *openQuoteLine to the line where it opened (from 1), else 0.
QList<QStringList> parseCsv(const QString& text, int* openQuoteLine = nullptr);

// nullptr with *error when the text cannot be decoded; its sheet is nullptr with *error when a
// quote is never closed.
std::unique_ptr<Workbook> openCsvWorkbook(const QString& path, const QByteArray& bytes, QString* error);

}  // namespace sheets
