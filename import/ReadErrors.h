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
QString unreadableSheet(const QString& sheetName);

}  // namespace sheets::messages
