#pragma once
#include <QLoggingCategory>
#include <QString>

namespace db {
class DbError;
}

// Logging categories, one per module. Warnings and information are written by default;
// QT_LOGGING_RULES raises the level ("jy.*.debug=true", "jy.db.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcDb)        // jy.db: connection and statements
Q_DECLARE_LOGGING_CATEGORY(lcUi)        // jy.ui: windows and their data
Q_DECLARE_LOGGING_CATEGORY(lcImport)    // jy.import
Q_DECLARE_LOGGING_CATEGORY(lcReport)    // jy.report
Q_DECLARE_LOGGING_CATEGORY(lcDispatch)  // jy.dispatch: requests, trips, messages
Q_DECLARE_LOGGING_CATEGORY(lcRecords)   // jy.records: the operating records
Q_DECLARE_LOGGING_CATEGORY(lcBackup)    // jy.backup: backup, restore, the database tool

// The log file of a program: one per user and program, in the user's state folder
// ($XDG_STATE_HOME, else ~/.local/state)/jy-clgl/<program>.log. When it passes 2 MB it becomes
// <program>.log.1 (the older ones move on to .2 and .3; the oldest is dropped).
namespace Log {

inline constexpr qint64 kRotateBytes = 2 * 1024 * 1024;
inline constexpr int kKeptFiles = 3;

// The file of `program` for this user.
QString defaultPath(const QString& program);
// Every message of the program from now on goes to `path` as well (stderr keeps what Qt
// writes there). An empty path: defaultPath of the application's name.
void install(const QString& path = QString());
// The file messages go to; empty before install().
QString currentPath();

// A database failure for the log: the server's message, its codes and the text of the
// statement that failed, which the error carries (never the values bound to it: they hold
// personal data).
void dbFailure(const QLoggingCategory& category, const db::DbError& error);

}  // namespace Log
