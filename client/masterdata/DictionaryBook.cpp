/*
 * Finds dictionary codes by name within a category, upper-casing the name on both sides of the
 * comparison; several matches give several codes, and no match gives an empty list.
 */
#include "client/masterdata/DictionaryBook.h"

#include "db/Connection.h"

namespace DictionaryBook {

QStringList codesNamed(db::Connection& con, const QString& category, const QString& name) {
    const db::RowSet rows =
        con.select(QStringLiteral("SELECT CODE FROM TDICTIONARY WHERE UPPER(NAME)=? AND CCODE=?"), {name.toUpper(), category});
    QStringList codes;
    for (int i = 0; i < rows.rowCount(); ++i)
        codes << rows.value(i, 0).toString().trimmed();
    return codes;
}

}  // namespace DictionaryBook
