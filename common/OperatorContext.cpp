#include "common/OperatorContext.h"

#include "db/Connection.h"

#include <QSysInfo>

namespace OperatorContext {

QString workstation() {
    return QSysInfo::machineHostName();
}

void set(db::Connection& conn, const QString& user) {
    conn.setSessionContext(QStringLiteral("JY_USER"), user.left(60));
    conn.setSessionContext(QStringLiteral("JY_HOST"), workstation().left(255));
}

}  // namespace OperatorContext
