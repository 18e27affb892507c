#pragma once
// The messages the workbook readers give the user when a file or a sheet cannot be read.

#include <QString>

namespace sheets::messages {

QString missingFile(const QString& path);
QString unreadableFile(const QString& path);
QString corruptFile(const QString& path);
QString passwordProtected(const QString& path);
QString unsupportedKind(const QString& path);
// A web page or an XML spreadsheet saved under a workbook's name, as some systems export them.
QString markupTable(const QString& path);
// index counts from 0; the message counts from 1 as the user types the sheet.
QString missingSheet(int index);
// A sheet asked for by its name that the workbook does not have.
QString missingSheet(const QString& name);
QString unreadableSheet(const QString& sheetName);
// A part of a package that inflates past its limit (or an implausible ratio): a zip bomb or a
// damaged file.
QString tooLarge(const QString& path);
// A sheet with more cells than the import keeps in memory.
QString tooManyCells(const QString& sheetName);
// XML with a document type declaration or entity references, which the import never resolves.
QString markupDeclarations(const QString& path);
// Comma-separated text in no encoding the import reads (UTF-8, UTF-16 with its mark, GBK).
QString unknownEncoding(const QString& path, int line);
// A quoted field that is not closed before the end of the file.
QString openQuote(const QString& path, int line);

}  // namespace sheets::messages
