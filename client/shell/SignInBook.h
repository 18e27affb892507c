#pragma once
#include "db/Decimal.h"
#include "db/SqlWhere.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace db {
class Connection;
}

// The statements of signing in: finding the user by what was typed, the company and system
// settings the session keeps, and the fleets the user sees. Each throws db::DbError.
namespace SignIn {

// The first user (in key order) whose code, name or initials are `typedUpper`, with the staff
// member's name, sex, initials and department; empty when there is none.
QVariantMap findUser(db::Connection& con, const QString& typedUpper);
// The company name (dictionary A999), trimmed.
QString companyName(db::Connection& con);
// The settings a session keeps: the mileage commission rate (B999) and the GPS web address (B804).
struct Settings {
    db::Decimal commissionRate;
    QString gpsWebAddress;
};
Settings settings(db::Connection& con);
// Whether any fleet (dictionary 020) exists: without one every user sees everything.
bool anyFleet(db::Connection& con);
// Stores a new hash of the user's password (an older hash form is replaced at sign-in).
void storePasswordHash(db::Connection& con, const QVariant& userKey, const QString& hash);

// The right codes granted to the user (directly or through a role) for use, trimmed, sorted.
QStringList grantedRights(db::Connection& con, const QString& userCode);
// The stored password hash of the user `codeUpper` (compared upper-cased); nullopt for none.
std::optional<QString> passwordHash(db::Connection& con, const QString& codeUpper);
// Replaces the password hash of the user `codeUpper`.
void changePasswordHash(db::Connection& con, const QString& codeUpper, const QString& hash);
// Requests waiting for a decision in the user's fleets (`scope` on the requester's fleet B.SSCD).
int waitingRequests(db::Connection& con, const db::SqlWhere& scope);
// Leave whose end has passed is marked ended (the main window's timer).
void endPassedLeave(db::Connection& con);

}  // namespace SignIn
