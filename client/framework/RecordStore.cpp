#include "client/framework/RecordStore.h"
#include "client/framework/EditRecord.h"
#include "db/Transaction.h"

#include "db/Connection.h"

namespace RecordStore {

db::RowSet rows(db::Connection& con, const db::SqlWhere& statement) {
    return con.select(statement.text, statement.params);
}

void removeByKey(db::Connection& con, const QString& table, const QString& keyField, const QVariant& key) {
    con.execute(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ") + keyField + QStringLiteral("=?"), {key});
}

// WHERE 1=1 lets `extraWhere` begin with AND or be empty. Newest means the highest AutoID, not the
// highest code: with 009 inserted before 005, the result is 005.
QVariant newestCode(db::Connection& con, const QString& table, const QString& extraWhere, const QVariantList& params,
                    const QString& column) {
    return con.scalar(QStringLiteral("SELECT FIRST 1 ") + column + QStringLiteral(" FROM ") + table + QStringLiteral(" WHERE 1=1 ") + extraWhere +
                          QStringLiteral(" ORDER BY AutoID DESC"),
                      params);
}

std::optional<QString> vehicleStatus(db::Connection& con, const QVariant& carId, bool lock) {
    const db::RowSet r =
        con.select(QStringLiteral("SELECT STATUS FROM TCAR WHERE AUTOID=?") + (lock ? QStringLiteral(" WITH LOCK") : QString()), {carId});
    if (r.isEmpty())
        return std::nullopt;
    return r.value(0, 0).toString().trimmed();
}

QList<qint64> keysWithCode(db::Connection& con, const QString& table, const QString& code) {
    const db::RowSet rows = con.select(QStringLiteral("SELECT AUTOID FROM ") + table + QStringLiteral(" WHERE CODE=?"), {code});
    QList<qint64> keys;
    for (int r = 0; r < rows.rowCount(); ++r)
        keys << rows.value(r, 0).toLongLong();
    return keys;
}

bool codeTaken(db::Connection& con, const QString& table, const QString& code, const QString& extraWhere,
               const QVariantList& extraParams) {
    // The code comes first because its placeholder stands before those of `extraWhere`.
    QVariantList p{code};
    p += extraParams;
    return !con.select(QStringLiteral("SELECT CODE FROM ") + table + QStringLiteral(" WHERE CODE=?") + extraWhere, p).isEmpty();
}

void saveRetrying(db::Connection& con, EditRecord& record) {
    const EditRecord before = record;
    try {
        db::inTransaction(con, db::kRetryShared, [&](db::Transaction& tx) {
            record = before;
            record.save(con);
            tx.commit();
        });
    } catch (const db::DbError&) {
        record = before;
        throw;
    }
}

}  // namespace RecordStore
