#pragma once
#include <QList>
#include <QPair>
#include "db/RowSet.h"
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <optional>

namespace db {
class Connection;
}

// The statements of the user register (TUSER) and of what a user may do: the roles
// (TUSERROLE) and fleets (TRUCDAUTH) granted by user code. Each throws db::DbError.
namespace Users {

// A staff member a new user is made from.
struct StaffName {
    QVariant code, name, py;
};
std::optional<StaffName> staffByKey(db::Connection& con, const QVariant& key);

// A stopped user's telephone receives no more pushes: its device token and id are cleared.
void forgetDevices(db::Connection& con, const QVariant& userKey);

// A role or fleet a user can be given: its key and name, in the register's order.
struct Grantable {
    QVariant key;
    QString name;
};
QList<Grantable> roles(db::Connection& con);
QList<Grantable> fleets(db::Connection& con);

// The role and fleet keys granted to the user `code` (as text; fleets in grant order).
QStringList rolesOf(db::Connection& con, const QString& code);
QStringList fleetsOf(db::Connection& con, const QString& code);
// Replaces the user's roles and fleets; run inside the caller's transaction.
void grant(db::Connection& con, const QString& code, const QVariantList& roleKeys, const QVariantList& fleetKeys);

// ---- rights: the catalogue (TAUTHLIST) and the grants of a role or user (TRUAUTH)
// The catalogue's rows in code order: CODE, PCODE, PATH, NAME.
db::RowSet rightsCatalogue(db::Connection& con);
// The grants of `key` (a role's key or a user's code; `flag` says which): right code → state.
QList<QPair<QString, int>> grantsOf(db::Connection& con, const QString& key, int flag);
// Replaces the grants of `key`; run inside the caller's transaction.
void writeGrants(db::Connection& con, const QString& key, int flag, const QList<QPair<QString, int>>& grants);

}  // namespace Users
