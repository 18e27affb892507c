#pragma once
#include <QString>
#include <QStringList>
#include <QTextStream>

// The commands of jy_dbadmin. Kept apart from main() so that tests can run them in-process.
//
//   create [--server HOST] PATH [--user U] [--password P] [--replace] [--admin-password P]
//   upgrade [--server HOST] PATH [--user U] [--password P]
//   demo [--server HOST] PATH [--user U] [--password P] [--scale N] [--user-password P]
//   import [--server HOST] PATH --kind KIND (--scheme NAME | --map LABEL=EXPR ...) [--sheet N|NAME]
//          [--first-row N] [--last-row N] [--end-column C] [--operator NAME] FILE
//   cipher encrypt TEXT | cipher decrypt LETTERS
//
// PATH is a database file for the embedded engine, or HOST:PATH on a Firebird server
// (--server HOST does the same). Without --user/--password the environment's ISC_USER and
// ISC_PASSWORD are used, and SYSDBA when ISC_USER is not set either.
namespace admintool {

enum ExitCode { Ok = 0, Failed = 1, Usage = 2 };

int run(const QStringList& args, QTextStream& out, QTextStream& err);

QString usage();

// The value kept in TUSER.PWD for a password: a salted argon2id hash (libsodium's string
// form) of the password trimmed and in upper case; the empty text for an empty password.
// Empty when hashing fails.
QString passwordHash(const QString& password);

}  // namespace admintool
