#pragma once
#include "schema/SchemaScripts.h"
#include "db/Transaction.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace db {
class Connection;
}

// Brings a database up to the schema scripts: runs them statement by statement and, for the
// statements that create something, first looks whether the database already has it.
//
//   CREATE TABLE                      missing table: created; existing table: missing columns
//                                     added, VARCHAR columns narrower than declared widened
//   CREATE SEQUENCE / GENERATOR       created when missing
//   CREATE [UNIQUE] INDEX             created when missing; an index made by an earlier
//                                     version of the scripts is made again when it differs
//   DROP INDEX                        run when the database has the index and an earlier
//                                     version of the scripts made it
//   CREATE OR ALTER TRIGGER /         run when the object is missing or differs from the
//     PROCEDURE / FUNCTION /          script (a fingerprint is kept in its description)
//     EXCEPTION
//   COMMIT                            ignored (every statement commits by itself)
//   anything else (code lists,        run as written; these statements are written so that
//     rights, seed rows ...)          running them again changes nothing
//
// Before anything runs, every unique index of the scripts that the database does not enforce
// yet is checked against the rows: values held by more than one row stop the upgrade with a
// list of them (value and keys), and nothing is changed. No row is ever changed or deleted to
// make an index fit.
// Then every table of the operation log gets its log trigger <TABLE>_LOG, made from its
// columns (schema/AuditLog.h), created or replaced like the scripts' triggers.
// Afterwards every generator GEN_<table> is moved up to the table's largest AUTOID.
// On a fresh database this creates everything; on an up-to-date one it changes nothing.
class SchemaUpgrader {
public:
    using Log = std::function<void(const QString&)>;

    explicit SchemaUpgrader(db::Connection& conn, Log log = {});

    // Runs the scripts. Returns the number of changes to the database's structure
    // (objects created, altered, columns added or widened, generators moved).
    // A failing statement throws db::DbError with the script name and line in front of the
    // server's message; a failing index only adds a warning. Rows that a new unique index
    // would refuse throw db::DbError listing them, before any change.
    int apply(const QList<schema::Script>& scripts);

    const QStringList& warnings() const { return m_warnings; }

    // The fingerprint kept in an object's description.
    static QString fingerprint(const QString& statement);

private:
    void runStatement(const QString& scriptName, int line, const QString& text);
    void createTable(const QString& table, const QString& body, const QString& statement);
    void createSequence(const QString& name, const QString& statement);
    void createIndex(const QString& name, const QString& statement);
    void dropIndex(const QString& name);
    void checkUniqueIndexes(const QList<schema::Script>& scripts);
    void createRoutine(const QString& kind, const QString& name, const QString& statement);
    void activateTrigger(const QString& name);
    // The log trigger of every logged table, made from the table's columns as they are now
    // (in the order of their names, so that a column added again makes the same trigger).
    void createLogTriggers();
    void syncGenerators();
    enum class Batch { None, Metadata, Rows };
    void beginBatch(Batch kind);
    void endBatch();
    bool exists(const QString& sql, const QString& name);
    QString description(const QString& sql, const QString& name, bool* found);
    void change(const QString& message);
    void warn(const QString& message);

    db::Connection& m_conn;
    Log m_log;
    int m_changes = 0;
    Batch m_batch = Batch::None;
    std::optional<db::Transaction> m_tx;  // the batch under way
    QStringList m_warnings;
    QStringList m_tables;  // tables named by the scripts, for the generator check
};
