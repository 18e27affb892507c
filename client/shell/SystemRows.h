#pragma once
#include <QHash>
#include <QString>
#include <QStringList>

namespace db {
class Connection;
}

// The system's own settings kept as dictionary rows by code (CCODE): the company name (A999),
// the mileage commission (B999) and the GPS settings (B801–B807). Each throws db::DbError.
namespace SystemRows {

// The value (NAME) of each of `codes` that has a row; of a doubled row the first one counts.
QHash<QString, QString> read(db::Connection& con, const QStringList& codes);
// Writes one value: the row is updated when it `exists`, else made.
void write(db::Connection& con, const QString& code, const QString& value, bool exists);

}  // namespace SystemRows

// The administrator's SQL console ("执行SQL"): runs what was typed, as typed; running it is the
// console's purpose. Throws db::DbError with the server's answer.
namespace SqlConsole {
void run(db::Connection& con, const QString& statement);
}  // namespace SqlConsole
