#pragma once
#include "db/DbError.h"
#include "db/Decimal.h"
#include "db/RowSet.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <memory>

namespace db {

// Where the database is. An empty server means the embedded engine opens the file
// `database` itself; otherwise "server:database" is reached over the network.
struct ConnectionParams {
    QString server;
    QString database;
    QString user;
    QString password;
    QString role;
    // Context variables (namespace USER_SESSION) set on every attachment made with these
    // parameters, also when a lost attachment is made again: who works at which workstation,
    // for the operation log that the database keeps.
    QList<std::pair<QString, QString>> sessionContext;
    QString connectionString() const;
};

class Statement;
class Cursor;

// How an explicit transaction sees the others: read committed (each statement sees what is
// committed when it runs; the default) or a snapshot (the whole transaction sees the database
// as it was when it started).
enum class Isolation { ReadCommitted, Snapshot };

struct TransactionOptions {
    Isolation isolation = Isolation::ReadCommitted;
    // How long a statement waits for a row another transaction holds; -1 takes the
    // connection's setting (setLockWait), 0 waits until the other transaction ends.
    int lockWaitSeconds = -1;
    // With a transaction already open on the connection, db::Transaction joins it instead of
    // failing; its caller then commits or rolls back.
    bool join = false;
};

// One attachment to a Firebird database (SQL dialect 3, connection character set UTF8).
//
// Transactions are read committed, record version, wait on locks, read-write. A statement run
// while no explicit transaction is open runs in a short transaction of its own that commits at
// once (autocommit); a SELECT's rows are all fetched before that commit.
//
// Statements take parameters only ('?'); values are QVariants:
//   null / invalid QVariant → NULL; QString → text; int, qint64 → integer; db::Decimal → exact
//   numeric; double → floating; bool → boolean (or 1/0 for integer columns); QDate, QTime,
//   QDateTime → date, time, timestamp; QByteArray → blob (or binary text).
// Results: see RowSet. Every failure throws DbError with the server's message.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Attaches. When the attachment is later lost (network failure, server or database shut
    // down), the next statement attaches again with the same parameters; while the server
    // stays away, tries are spaced by a growing pause (1 s doubling up to 30 s by default) and
    // statements in between fail at once. A transaction open at the loss is reported as failed
    // (its statements and its commit throw until it is rolled back) and never replayed.
    void open(const ConnectionParams& params);
    // Rolls back an open explicit transaction and detaches; never throws.
    void close();
    bool isOpen() const;
    // Opened, but the attachment was lost and not yet re-established.
    bool isLost() const;
    void setRetryPauses(int firstMs, int longestMs);
    const ConnectionParams& params() const;
    // Sets a context variable of the attachment (namespace USER_SESSION) now and keeps it in
    // the parameters, so that a new attachment (after a loss, or one made from params()) has it
    // too. Throws DbError.
    void setSessionContext(const QString& name, const QString& value);

    // Creates a new database file (or a file on the server) with UTF8 as its default
    // character set and dialect 3, and leaves this connection attached to it.
    void create(const ConnectionParams& params, int pageSize = 8192);
    // Drops the attached database (tests and tools only).
    void dropDatabase();

    // Explicit transaction.
    bool inTransaction() const;
    // How long a statement waits for a row that another transaction holds (changed or locked
    // and not yet committed) before it fails with a conflict (DbError::isConflict); 0 waits
    // until the other transaction ends. Applies to transactions started afterwards.
    static constexpr int kDefaultLockWaitSeconds = 10;
    void setLockWait(int seconds);
    int lockWait() const;
    // The primitives under db::Transaction, which writers use instead.
    void startTransaction(const TransactionOptions& options = {});  // DbError when one is already open
    void commit();
    void rollback();  // never throws; does nothing without a transaction

    // Prepared statements are cached by text for the life of the connection.
    Statement prepare(const QString& sql);
    // Any statement; returns the number of rows it changed (0 for DDL).
    qint64 execute(const QString& sql, const QVariantList& params = {});
    // A statement that returns rows (SELECT, INSERT ... RETURNING, EXECUTE PROCEDURE).
    RowSet select(const QString& sql, const QVariantList& params = {});
    // First column of the first row; a null QVariant when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    // The plan of a statement, prepared but not run (see Statement::plan).
    QString plan(const QString& sql, bool detailed = false);
    // Streams the rows of a SELECT (large results, benchmarks).
    Cursor openCursor(const QString& sql, const QVariantList& params = {});

    // The server's current timestamp and date.
    QDateTime serverNow();

    // A transportable backup of the attached database into `file`, made by the service manager
    // of the engine this connection uses. For an embedded database this is the only way while
    // the file is open, since the engine holds it exclusively. Returns the verbose lines.
    QString backupTo(const QString& file);

    struct Impl;
    Impl& impl() { return *d; }

private:
    std::unique_ptr<Impl> d;
};

// A prepared statement of a connection; cheap to copy (shared).
class Statement {
public:
    Statement() = default;
    // A statement whose attachment was lost is prepared again on its next use.
    qint64 execute(const QVariantList& params = {});
    RowSet select(const QVariantList& params = {});
    Cursor open(const QVariantList& params = {});
    // Column descriptions of the result (empty for statements without one).
    QVector<Column> columns() const;
    bool isSelect() const;
    // The engine's access plan of the statement as the optimizer chose it when preparing
    // ("PLAN JOIN (A INDEX (IX_...), B INDEX (PK_...))"); `detailed` gives the explained form.
    // Lets a test see that a condition still uses its index. Throws DbError.
    QString plan(bool detailed = false) const;

    struct Impl;
    explicit Statement(std::shared_ptr<Impl> impl) : d(std::move(impl)) {}

private:
    qint64 executeNow(const QVariantList& params);
    Cursor openNow(const QVariantList& params);
    std::shared_ptr<Impl> d;
};

// A forward-only cursor over a SELECT. In autocommit mode it owns its transaction and commits
// it when closed or destroyed.
class Cursor {
public:
    Cursor();
    Cursor(Cursor&&) noexcept;
    Cursor& operator=(Cursor&&) noexcept;
    ~Cursor();

    bool next();  // false at the end
    int columnCount() const;
    const QVector<Column>& columns() const;
    int indexOf(const QString& name) const;
    QVariant value(int column) const;
    QVariant value(const QString& name) const;
    bool isNull(int column) const;
    void close();
    // Appends the current row to a RowSet with the same columns.
    void appendTo(RowSet& set) const;
    // The raw output message of the current row (benchmarks).
    const unsigned char* rawBuffer() const;

    struct Impl;
    explicit Cursor(std::unique_ptr<Impl> impl);

private:
    std::unique_ptr<Impl> d;
};

}  // namespace db
