#pragma once
// Comma-separated text: one sheet named after the file, text cells only.

#include "Workbook.h"

#include <QByteArray>

namespace sheets {

// The text of the file's bytes: UTF-8 (with or without its byte-order mark) when the bytes are
// valid UTF-8, UTF-16 with a byte-order mark, otherwise GBK (the code page of Chinese Windows).
QString decodeCsvText(const QByteArray& bytes);

// Fields of comma-separated text; a quoted field may hold commas, doubled quotes and line
// breaks. Line ends are CR LF, LF or CR; a last empty line is no row.
QList<QStringList> parseCsv(const QString& text);

std::unique_ptr<Workbook> openCsvWorkbook(const QString& path, const QByteArray& bytes);

}  // namespace sheets
