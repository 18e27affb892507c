#pragma once
#include "db/RowSet.h"
#include "db/SqlWhere.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <optional>

namespace db {
class Connection;
}
class EditRecord;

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

// The vehicle's state (TCAR.STATUS, trimmed); none when there is no such vehicle. With `lock`
// the row is locked for the caller's transaction, so that a dispatch, a visit and a collection
// at two workstations wait for each other and see what the other committed.
std::optional<QString> vehicleStatus(db::Connection& con, const QVariant& carId, bool lock);

// Saves the row in a transaction of its own. A conflict with another workstation (a fuel record
// and a top-up booking the same card: the database keeps the balance) is tried again on what
// that workstation committed, a few times with pauses (db::kRetryShared). Throws db::DbError
// with `record` as it was when the save fails.
void saveRetrying(db::Connection& con, EditRecord& record);

}  // namespace RecordStore
