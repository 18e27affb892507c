#include "client/audit/AuditBook.h"

#include "db/Connection.h"

namespace AuditBook {

QList<schema::audit::Change> changes(db::Connection& conn, const QVariant& entry) {
    const QVariant text = conn.scalar(QStringLiteral("SELECT CHANGES FROM TAUDITLOG WHERE AUTOID = ?"), {entry});
    if (text.isNull())
        return {};
    return schema::audit::parseChanges(text.toString());
}

}  // namespace AuditBook
