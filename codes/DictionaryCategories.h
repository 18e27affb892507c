#pragma once
#include <QList>
#include <QPair>
#include <QString>

// The categories of the dictionary (TDICTIONARY.CCODE) with their names, in the order the
// dictionary window lists them. The import of dictionary entries finds a category by its name.
namespace Codes {
const QList<QPair<QString, QString>>& dictionaryCategories();
// The code of the category named `name` (trimmed; "目的地" is also taken for "目 的 地"); empty
// for a name that is no category.
QString dictionaryCategoryCode(const QString& name);
}  // namespace Codes
