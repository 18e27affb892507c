#pragma once
#include <QList>
#include <QString>

#include <utility>

namespace db {
class Connection;
}

// Who works at which workstation, told to the database for its operation log. Every
// workstation signs in with the same database account, so the programs name the user and
// the workstation as context variables of their attachment (USER_SESSION JY_USER, JY_HOST);
// the log triggers read them. They stay with the connection's parameters, so an attachment
// made again after a loss, or made from the parameters (an import's own connection), has
// them too.
namespace OperatorContext {

// This computer's host name.
QString workstation();
// The context variables naming `user` at this workstation (for ConnectionParams::sessionContext).
QList<std::pair<QString, QString>> variables(const QString& user);
// Names `user` at this workstation on the connection. Throws db::DbError.
void set(db::Connection& conn, const QString& user);

}  // namespace OperatorContext
