#include "DbError.h"

namespace db {

DbError::DbError(QString message, int sqlCode, long gdsCode)
    : m_message(std::move(message)), m_sqlCode(sqlCode), m_gdsCode(gdsCode), m_what(m_message.toStdString()) {}

}  // namespace db
