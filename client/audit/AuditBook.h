#pragma once
#include "schema/AuditLog.h"

#include <QList>
#include <QString>

namespace db {
class Connection;
}

// The statements of the operation log's window.
namespace AuditBook {

// The columns of one entry (an empty list for an insert, or an entry that is gone).
QList<schema::audit::Change> changes(db::Connection& conn, const QVariant& entry);

}  // namespace AuditBook
