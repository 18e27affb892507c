#pragma once
#include "RowSet.h"
#include "SqlWhere.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace db {
class Connection;
}

// The statements the base list and editor run for every table: a list's rows, deleting a row by
// its key, the newest code and whether a code is taken. Table, key column and extra conditions
// come from the windows' declarations, never from input; values are bound. Each throws
// db::DbError.
namespace RecordStore {

db::RowSet rows(db::Connection& con, const db::SqlWhere& statement);
void removeByKey(db::Connection& con, const QString& table, const QString& keyField, const QVariant& key);
// The code (`column`) of the table's newest row (by AUTOID) meeting `extraWhere` (" AND …");
// null for none.
QVariant newestCode(db::Connection& con, const QString& table, const QString& extraWhere, const QVariantList& params,
                    const QString& column = QStringLiteral("CODE"));
// The keys (AUTOID) of the rows with this code: more than one only in a damaged register.
QList<qint64> keysWithCode(db::Connection& con, const QString& table, const QString& code);
bool codeTaken(db::Connection& con, const QString& table, const QString& code, const QString& extraWhere,
               const QVariantList& extraParams);

}  // namespace RecordStore
