#pragma once
// The names of the streams in a compound document (the container of Excel 97-2003
// workbooks and of password-protected Excel 2007+ workbooks).

#include <QByteArray>
#include <QStringList>

namespace sheets {

bool hasCompoundSignature(const QByteArray& head);

// The names of all streams and storages of the document; false when its header, sector table
// or directory is damaged.
bool compoundEntryNames(const QByteArray& file, QStringList* names);

}  // namespace sheets
