/*
 * Builds the exception and tells from its stored GDS code alone whether it is a conflict.
 */
#include "db/DbError.h"

#include <ibase.h>

namespace db {

// m_what is made from m_message, so the header must keep declaring m_message first.
DbError::DbError(QString message, int sqlCode, long gdsCode, bool connectionLost)
    : m_message(std::move(message)),
      m_sqlCode(sqlCode),
      m_gdsCode(gdsCode),
      m_connectionLost(connectionLost),
      m_what(m_message.toStdString()) {}

bool DbError::isConflict() const {
    switch (m_gdsCode) {
    case isc_deadlock:
    case isc_lock_conflict:
    case isc_update_conflict:
    case isc_concurrent_transaction:
    case isc_lock_timeout:
        return true;
    default:
        return false;
    }
}

}  // namespace db
