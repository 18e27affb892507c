/*
 * Fetches the stored change text of one log entry by its AUTOID and parses it into a list of
 * column changes.
 */
#include "client/audit/AuditBook.h"

#include "db/Connection.h"

namespace AuditBook {

QList<schema::audit::Change> changes(db::Connection& conn, const QVariant& entry) {
    const QVariant text = conn.scalar(QStringLiteral("SELECT %1 FROM TAUDITLOG A WHERE A.AUTOID = ?").arg(QLatin1String(schema::audit::kChangesExpr)), {entry});
    if (text.isNull())
        return {};
    return schema::audit::parseChanges(text.toString());
}

}  // namespace AuditBook
