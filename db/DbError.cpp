#include "DbError.h"

namespace db {

DbError::DbError(QString message, int sqlCode, long gdsCode, bool connectionLost)
    : m_message(std::move(message)),
      m_sqlCode(sqlCode),
      m_gdsCode(gdsCode),
      m_connectionLost(connectionLost),
      m_what(m_message.toStdString()) {}

}  // namespace db
