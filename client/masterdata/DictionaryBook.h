#pragma once
#include <QString>
#include <QStringList>

namespace db {
class Connection;
}

// The statements of the dictionary (TDICTIONARY) by category (CCODE). Each throws db::DbError.
namespace DictionaryBook {

// The codes (trimmed) of the category's entries named `name` (letter case ignored).
QStringList codesNamed(db::Connection& con, const QString& category, const QString& name);

}  // namespace DictionaryBook
