#include "common/OperatorContext.h"

#include "db/Connection.h"

#include <QSysInfo>

namespace OperatorContext {

QString workstation() {
    return QSysInfo::machineHostName();
}

QList<std::pair<QString, QString>> variables(const QString& user) {
    // As long as the log's USERCODE and HOSTNAME columns take (a context value takes 255).
    return {{QStringLiteral("JY_USER"), user.left(60)}, {QStringLiteral("JY_HOST"), workstation().left(255)}};
}

void set(db::Connection& conn, const QString& user) {
    for (const auto& [name, value] : variables(user))
        conn.setSessionContext(name, value);
}

}  // namespace OperatorContext
