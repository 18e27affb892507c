#pragma once
#include <QString>
#include <QStringList>

// The Firebird backup tool. It is looked for in the program's folder first ("gbak" or
// "gbak.exe"), then among the system's Firebird utilities (/usr/bin/gbak). The database user
// and password reach it through its environment (ISC_USER, ISC_PASSWORD), never its command line.
class Gbak {
public:
    // Empty when there is no tool.
    static QString locate(const QString& programDir);
    // Where the tool is looked for, in order: the program folder, then the system's utilities.
    static QStringList candidates(const QString& programDir);
    // The first candidate that is an executable file; empty when none is.
    static QString firstExecutable(const QStringList& candidates);

    struct Result {
        bool started = false;
        int exitCode = -1;
        QString output;  // what the tool printed (verbose lines)
    };
    // Runs the tool to its end without blocking the event loop.
    static Result run(const QString& tool, const QStringList& args, const QString& user, const QString& password,
                      int timeoutMs = -1);
    // "-v -t <database> <file>": a transportable backup.
    static QStringList backupArgs(const QString& database, const QString& file);
    // "-c -v <file> <database>": a new database from a backup file.
    static QStringList restoreArgs(const QString& file, const QString& database);
};
