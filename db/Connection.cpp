/*
 * Talks to a Firebird database through its object interface and hands results back as Qt values.
 * SQL text becomes a cached prepared statement; running it binds the values into a message buffer,
 * opens a cursor or executes, and decodes or packs each row from the output buffer. Without an
 * explicit transaction, each run begins its own and ends it afterwards. Errors leave as DbError;
 * one that means the attachment is gone drops the handles, and the next use attaches and prepares
 * again. Cursors and statements lean on their connection's state, so they must not be used after
 * the Connection object is destroyed.
 */
#include "db/Connection.h"

#include "db/FbRef.h"
#include "db/ParameterNames.h"
#include "db/RowSetData.h"

#include <firebird/Interface.h>
#include <ibase.h>

#include <QDate>
#include <QHash>
#include <QElapsedTimer>
#include <QTime>

#include <algorithm>
#include <cstring>
#include <vector>

using namespace Firebird;

namespace db {
namespace {

constexpr qint64 kIscDateEpochJulian = 2400001;  // ISC_DATE 0 is 1858-11-17
constexpr unsigned kCharsetNone = 0;
constexpr unsigned kCharsetOctets = 1;
constexpr unsigned kCharsetUtf8 = 4;
// The longest text value the engine takes (a VARCHAR's count is 16 bits, its limit 32,765).
constexpr qsizetype kMaxTextBytes = 32765;

// The members are initialised in the order they are declared, so master must stay first: the other
// two are obtained from it.
struct Api {
    IMaster* master = fb_get_master_interface();
    IUtil* util = master->getUtilInterface();
    IProvider* provider = master->getDispatcher();
};

Api& api() {
    // Built on the first call and shared by the whole process, so the client library is not asked
    // for its interfaces until something needs them.
    static Api a;
    return a;
}

// A status wrapper owned by the caller's scope.
struct Status {
    // Each wrapper gets its own status object from the master interface, and the destructor gives
    // it back. The overloaded address operator lets the code write &st wherever a Firebird call
    // wants the wrapper. The wrapper throws FbException when a call fails, which is why the calls
    // below test no return codes for errors.
    ThrowStatusWrapper w{api().master->getStatus()};
    ~Status() { w.dispose(); }
    ThrowStatusWrapper* operator&() { return &w; }
};

// The codes Firebird gives when an attachment is gone: the network failed, the server or the
// database was shut down, or the server is not there.
bool meansConnectionLost(ISC_STATUS code) {
    // Only these codes make the connection drop its handles. Others, such as a constraint
    // violation or a lock conflict, leave the attachment and the explicit transaction as they are.
    switch (code) {
    case isc_network_error:
    case isc_net_read_err:
    case isc_net_write_err:
    case isc_net_connect_err:
    case isc_lost_db_connection:
    case isc_conn_lost:
    case isc_att_shutdown:
    case isc_shutdown:
    case isc_bad_db_handle:
        return true;
    default:
        return false;
    }
}

// Turns a status vector into the error type the rest of the program sees. The SQL code and the
// first Firebird code come from the head of the vector, but the loss of the connection is searched
// for in the whole of it, because the network code may stand behind a more general one.
DbError errorFrom(const IStatus* status) {
    char buf[2048];
    api().util->formatStatus(buf, sizeof buf, const_cast<IStatus*>(status));
    const ISC_STATUS* v = const_cast<IStatus*>(status)->getErrors();
    const int sqlCode = isc_sqlcode(v);
    const long gds = (v && v[0] == isc_arg_gds) ? static_cast<long>(v[1]) : 0;
    bool lost = false;
    // The vector is a list of (argument kind, value) pairs; strings take one value, the
    // counted-string kind two.
    for (const ISC_STATUS* p = v; p && *p != isc_arg_end && !lost;) {
        const ISC_STATUS kind = p[0];
        if (kind == isc_arg_gds)
            lost = meansConnectionLost(p[1]);
        // A counted string takes three slots: kind, length and pointer. Stepping by two there
        // would read the pointer as the next kind and lose the pairing for the rest of the vector.
        p += kind == isc_arg_cstring ? 3 : 2;
    }
    QString text = QString::fromUtf8(buf).trimmed();
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return DbError(text, sqlCode, gds, lost);
}

// Meant for catch blocks: it lets Firebird's exception type go no further, so callers need to
// catch only DbError. The noreturn mark lets functions that return a value end with this call.
[[noreturn]] void rethrow(const FbException& e) {
    throw errorFrom(e.getStatus());
}

FbBuilder<IXpbBuilder> newBuilder(Status& st, unsigned kind) {
    return FbBuilder<IXpbBuilder>(api().util->getXpbBuilder(&st, kind, nullptr, 0));
}

// Read committed, record version (or a snapshot), read-write; a row another transaction holds
// is waited for at most `lockWaitSeconds` (0: for ever).
std::vector<unsigned char> tpbBytes(int lockWaitSeconds, Isolation isolation = Isolation::ReadCommitted) {
    Status st;
    const FbBuilder<IXpbBuilder> tpb = newBuilder(st, IXpbBuilder::TPB);
    if (isolation == Isolation::Snapshot) {
        tpb->insertTag(&st, isc_tpb_concurrency);
    } else {
        tpb->insertTag(&st, isc_tpb_read_committed);
        tpb->insertTag(&st, isc_tpb_rec_version);
    }
    tpb->insertTag(&st, isc_tpb_wait);
    // Zero leaves the timeout tag out, and a waiting transaction without it waits until the other
    // one ends. With 10, a locked row gives an error after ten seconds.
    if (lockWaitSeconds > 0)
        tpb->insertInt(&st, isc_tpb_lock_timeout, lockWaitSeconds);
    tpb->insertTag(&st, isc_tpb_write);
    // The buffer belongs to the builder, which goes away with this scope, so the bytes are copied
    // out.
    const unsigned char* b = tpb->getBuffer(&st);
    return std::vector<unsigned char>(b, b + tpb->getBufferLength(&st));
}

// Maps a Firebird type to the program's column type. A scaled integer is a decimal: NUMERIC(9,2)
// arrives as SQL_LONG with scale -2 and becomes Decimal, while a plain INTEGER has scale 0.
// Character columns of the OCTETS set hold raw bytes and count as Blob, so that they are not
// decoded as text. The lowest bit of the type is only the nullable flag and is masked off first.
ColumnType columnTypeOf(unsigned type, int scale, int subType, unsigned charset) {
    switch (type & ~1u) {
    case SQL_VARYING:
    case SQL_TEXT:
        return charset == kCharsetOctets ? ColumnType::Blob : ColumnType::Text;
    case SQL_SHORT:
        return scale < 0 ? ColumnType::Decimal : ColumnType::SmallInt;
    case SQL_LONG:
        return scale < 0 ? ColumnType::Decimal : ColumnType::Integer;
    case SQL_INT64:
        return scale < 0 ? ColumnType::Decimal : ColumnType::BigInt;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return ColumnType::Double;
    case SQL_TYPE_DATE:
        return ColumnType::Date;
    case SQL_TYPE_TIME:
        return ColumnType::Time;
    case SQL_TIMESTAMP:
        return ColumnType::Timestamp;
    case SQL_BOOLEAN:
        return ColumnType::Boolean;
    case SQL_BLOB:
        return subType == 1 ? ColumnType::TextBlob : ColumnType::Blob;
    default:
        return ColumnType::Text;
    }
}

// ISC_TIME counts ten-thousandths of a second. One o'clock is 36,000,000 there and 3,600,000
// milliseconds here; the last decimal place is dropped, as QTime has no room for it.
qint32 msOfIscTime(ISC_TIME t) {
    return static_cast<qint32>(t / 10);
}

ISC_TIME iscTimeOf(const QTime& t) {
    return static_cast<ISC_TIME>(t.msecsSinceStartOfDay()) * 10;
}

// Shifts Qt's Julian day to Firebird's day count. 2000-01-01 is Julian day 2451545, so it is sent
// as 51544; decode and pack add the same constant back.
ISC_DATE iscDateOf(const QDate& d) {
    return static_cast<ISC_DATE>(d.toJulianDay() - kIscDateEpochJulian);
}

// Output field layout for decoding.
struct OutField {
    unsigned type;  // without the nullable bit
    unsigned offset;
    unsigned nullOffset;
    unsigned length;
    int scale;
    unsigned charset;
    int charLength;  // CHAR(n) columns: n
};

}  // namespace

// With a server the result is server:database, as in srv:/data/a.fdb. A blank server name, or one
// of spaces only, gives the database part alone, so no host is named to the client library.
QString ConnectionParams::connectionString() const {
    const QString s = server.trimmed();
    return s.isEmpty() ? database : s + u':' + database;
}

namespace {
// Declared ahead because Connection::Impl::attach uses it before its definition further down.
std::vector<unsigned char> dpbFor(const ConnectionParams& p, bool create, int pageSize, bool forcedWrites);
}

// ---------------------------------------------------------------------------------------------

struct Connection::Impl {
    FbRef<IAttachment> att;
    FbRef<ITransaction> tra;  // the explicit transaction, if any
    ConnectionParams params;
    // Keyed by the exact SQL text, so two texts that differ by one space are two entries. Entries
    // are shared with the Statement and Cursor objects in use, and trimCache looks at that sharing
    // before it drops one.
    QHash<QString, std::shared_ptr<Statement::Impl>> cache;

    // Re-attaching after a lost attachment. `wanted`: opened by the program and not closed.
    // A transaction open when the attachment went stays "lost" until the program rolls it
    // back (or its commit fails): its statements are never run again outside it.
    bool wanted = false;
    bool transactionLost = false;
    int lockWaitSeconds = kDefaultLockWaitSeconds;
    std::vector<unsigned char> tpb;  // made on first use, again after the lock wait changes
    // The pause now in force between attempts to attach; 0 means the next attempt need not wait.
    // It starts at firstPauseMs after a failure and doubles up to longestPauseMs, and sinceTry
    // measures from the start of the last attempt.
    int retryPauseMs = 0;
    int firstPauseMs = 1000;
    int longestPauseMs = 30000;
    QElapsedTimer sinceTry;

    ~Impl();
    void detach();
    void attach();
    void applyContext(const QList<std::pair<QString, QString>>& variables);
    // Attaches again when the attachment was lost; throws while the server stays away.
    void ensureAttached();
    // Notes a failure: a lost attachment drops every handle at once.
    void failed(const DbError& e);
    void lose();
    FbRef<ITransaction> begin(const TransactionOptions* options = nullptr);
    // Both end the transaction and let go of it, whatever happens.
    static void commitTra(FbRef<ITransaction>& t);
    static void rollbackTra(FbRef<ITransaction>& t);
    std::shared_ptr<Statement::Impl> statement(const QString& sql);
    void trimCache();
};

// One prepared statement with the layout of its input and output messages. It outlives the
// server's handle: after a loss stmt is empty, but the SQL text and the column descriptions stay,
// so the same object can be prepared again for whoever still holds it.
struct Statement::Impl {
    Connection::Impl* conn = nullptr;
    FbRef<IStatement> stmt;
    FbRef<IMessageMetadata> inMeta;
    FbRef<IMessageMetadata> outMeta;
    unsigned kind = 0;
    QString sql;
    QVector<Column> columns;
    std::vector<OutField> out;
    unsigned outLength = 0;
    QStringList parameterNames;  // read from the text when an error needs them

    ~Impl() { free(); }
    // "TCAR.CODE", or "parameter 3" when the text does not say.
    QString parameterName(unsigned i);
    void free();
    void prepare(ITransaction* tra);
    bool returnsRows() const { return outMeta && !columns.isEmpty(); }
    // Builds the input message for the values; creates blobs in `tra`.
    IMessageMetadata* bind(Status& st, ITransaction* tra, const QVariantList& values, std::vector<unsigned char>& buf);
    void checkTextLength(unsigned i, const QByteArray& bytes, unsigned charset);
    // What each parameter takes as text, read once when the statement is prepared: a text
    // column's length in bytes and whether it counts UTF8 characters (0 for other types, which
    // take text up to the engine's limit).
    struct TextTarget {
        // The index is the parameter's position. A UTF8 VARCHAR(10) is stored as 40 bytes with
        // utf8 true, since the engine reserves four bytes for each character.
        qsizetype bytes;
        bool utf8;
    };
    std::vector<TextTarget> textTargets;
    // Ready to run: attached again after a loss and prepared again when needed.
    void ensureOpen() {
        if (!conn)
            throw DbError(QStringLiteral("The database connection is closed."));
        // The order matters: attaching may be what shows that the handle is needed again, and
        // prepareAgain can only work on a live attachment.
        conn->ensureAttached();
        if (!stmt)
            prepareAgain();
    }
    void prepareAgain();
};

// The state of one running result. It shares the statement, which keeps trimCache from freeing it
// in mid-fetch, and its buffer holds exactly one row that each fetch overwrites. tra is borrowed:
// when it points to the connection's explicit transaction, the cursor may be read only while that
// one is open.
struct Cursor::Impl {
    std::shared_ptr<Statement::Impl> st;
    FbRef<ITransaction> ownTra;  // autocommit transaction, committed on close
    ITransaction* tra = nullptr;  // ownTra or the connection's transaction
    FbRef<IResultSet> rs;
    std::vector<unsigned char> buf;
    bool haveRow = false;
    Status status;  // reused by every fetch

    ~Impl() { finish(true); }
    void finish(bool quiet);
    QVariant decode(int i) const;
    QByteArray readBlob(const ISC_QUAD& id) const;
    void pack(RowSet::Data& d) const;
    void packSlow(RowSet::Data& d) const;
};

// ---------------------------------------------------------------------------------------------
// Connection

Connection::Impl::~Impl() {
    detach();
}

// Lets go of everything in order of dependence: statements, then the open transaction, which is
// rolled back, then the attachment. Errors are swallowed, because this runs from the destructor
// and from the clean-up in attach, where an exception would end the program or hide the first
// error.
void Connection::Impl::detach() {
    for (auto& s : cache)
        s->free();
    cache.clear();
    if (tra)
        rollbackTra(tra);
    try {
        Status st;
        att.finish([&](IAttachment* a) { a->detach(&st); });
    } catch (const FbException&) {
        att.reset();
    }
}

// Shared by open and the re-attach in ensureAttached. The attachment must be in att before
// applyContext runs, because that prepares a statement and so comes back through ensureAttached,
// which then returns at once.
void Connection::Impl::attach() {
    const auto dpb = dpbFor(params, false, 0, true);
    const QByteArray name = params.connectionString().toUtf8();
    try {
        Status st;
        att.reset(api().provider->attachDatabase(&st, name.constData(), static_cast<unsigned>(dpb.size()), dpb.data()));
    } catch (const FbException& e) {
        rethrow(e);
    }
    try {
        applyContext(params.sessionContext);
    } catch (...) {
        // A connection without its session variables is not kept: either both steps succeed or the
        // attachment is given up again.
        detach();
        throw;
    }
}

void Connection::Impl::applyContext(const QList<std::pair<QString, QString>>& variables) {
    // One statement for all of them: an attachment made again sets them in one round trip.
    if (variables.isEmpty())
        return;
    // Two variables give one SELECT with two calls and four values in the order name, value, name,
    // value. RDB$DATABASE has one row, so each call runs once. The casts give the parameters a
    // declared type and length, 80 characters for a name and 255 for a value.
    QStringList calls;
    QVariantList values;
    for (const auto& [name, value] : variables) {
        calls.append(QStringLiteral("RDB$SET_CONTEXT('USER_SESSION', CAST(? AS VARCHAR(80)), CAST(? AS VARCHAR(255)))"));
        values << name << value;
    }
    Statement(statement(QStringLiteral("SELECT ") + calls.join(QStringLiteral(", ")) + QStringLiteral(" FROM RDB$DATABASE")))
        .select(values);
}

// The gate that work on the database passes. A lost transaction is refused first, so that
// statements meant for it can't run alone on a fresh attachment; the program has to call rollback
// or commit before anything attaches again. A connection that was closed, or never opened, is not
// attached here.
void Connection::Impl::ensureAttached() {
    if (transactionLost)
        throw DbError(QStringLiteral("The transaction was lost with the connection to the database; nothing of it "
                                     "was saved."),
                      0, isc_network_error, true);
    if (att)
        return;
    if (!wanted)
        throw DbError(QStringLiteral("The database connection is closed."));
    // A growing pause between tries while the server is away; the first try is at once.
    if (sinceTry.isValid() && sinceTry.elapsed() < retryPauseMs)
        throw DbError(QStringLiteral("The database cannot be reached."), 0, isc_network_error, true);
    sinceTry.start();
    try {
        attach();
    } catch (const DbError&) {
        // With the default limits, repeated failures give pauses of 1, 2, 4, 8 and 16 seconds,
        // then 30, as 32 is over the limit. Within a pause, calls fail at once instead of each
        // waiting for the network.
        retryPauseMs = retryPauseMs ? std::min(retryPauseMs * 2, longestPauseMs) : firstPauseMs;
        throw;
    }
    retryPauseMs = 0;
}

void Connection::Impl::failed(const DbError& e) {
    // The test on att makes repeated reports harmless: an error passing through several catch
    // blocks drops the handles once. It also protects the pause, since the "cannot be reached"
    // error counts as a loss too and would otherwise reset the waiting time through lose.
    if (e.connectionLost() && att)
        lose();
}

// Drops all handles after a loss. Statement objects still held by the program stay usable, as
// ensureOpen prepares them again. An explicit transaction is let go without a rollback call and
// marked as lost, so the program hears of it. The clock and the pause are reset, which lets the
// next use try to attach at once.
void Connection::Impl::lose() {
    for (auto& s : cache)
        s->free();
    cache.clear();
    if (tra) {
        tra.reset();
        transactionLost = true;
    }
    att.reset();
    sinceTry.invalidate();
    retryPauseMs = 0;
}

FbRef<ITransaction> Connection::Impl::begin(const TransactionOptions* options) {
    ensureAttached();
    try {
        Status st;
        if (tpb.empty())
            tpb = tpbBytes(lockWaitSeconds);
        // Options that ask for nothing special use the stored parameter block. A negative lock
        // wait in the options means the connection's own setting, while 0 means waiting without
        // limit; either a wait of 0 or more or another isolation gets a block of its own for this
        // one transaction.
        if (options && (options->isolation != Isolation::ReadCommitted || options->lockWaitSeconds >= 0)) {
            const std::vector<unsigned char> own = tpbBytes(
                options->lockWaitSeconds >= 0 ? options->lockWaitSeconds : lockWaitSeconds, options->isolation);
            return FbRef<ITransaction>(att->startTransaction(&st, static_cast<unsigned>(own.size()), own.data()));
        }
        return FbRef<ITransaction>(att->startTransaction(&st, static_cast<unsigned>(tpb.size()), tpb.data()));
    } catch (const FbException& e) {
        rethrow(e);
    }
}

// A commit that fails is followed by a rollback, so the reference is empty on return either way
// and the caller can't go on in a half-ended transaction. The commit's error is the one reported.
void Connection::Impl::commitTra(FbRef<ITransaction>& t) {
    try {
        Status st;
        t.finish([&](ITransaction* x) { x->commit(&st); });
    } catch (const FbException& e) {
        rollbackTra(t);
        rethrow(e);
    }
}

// Errors are dropped: the caller is either already handling one or wants the work undone, and
// releasing the handle is all that is left to do. This makes it fit for catch blocks.
void Connection::Impl::rollbackTra(FbRef<ITransaction>& t) {
    try {
        Status st;
        t.finish([&](ITransaction* x) { x->rollback(&st); });
    } catch (const FbException&) {
        t.reset();
    }
}

void Connection::Impl::trimCache() {
    // Works only once 256 statements are stored. It then drops those that nothing but the cache
    // refers to; a count above 1 means a Statement or Cursor still uses the entry. If all are in
    // use, the cache grows past 256.
    if (cache.size() < 256)
        return;
    for (auto it = cache.begin(); it != cache.end();) {
        if (it.value().use_count() == 1) {
            it.value()->free();
            it = cache.erase(it);
        } else {
            ++it;
        }
    }
}

// Gives the cached statement for this text or prepares a new one. An entry whose handle is empty
// is not handed out but replaced. The new one is stored only after it has been prepared and the
// short transaction has ended, so a text with a syntax error leaves nothing in the cache.
std::shared_ptr<Statement::Impl> Connection::Impl::statement(const QString& sql) {
    auto it = cache.find(sql);
    if (it != cache.end() && it.value()->stmt)
        return it.value();
    trimCache();
    auto s = std::make_shared<Statement::Impl>();
    s->conn = this;
    s->sql = sql;
    // Firebird prepares within a transaction. An open explicit one is used; otherwise a short one
    // is begun just for this. own is filled only in the second case, so ending it never ends the
    // program's transaction.
    FbRef<ITransaction> own = tra ? FbRef<ITransaction>() : begin();
    try {
        s->prepare(tra ? tra.get() : own.get());
    } catch (...) {
        rollbackTra(own);
        throw;
    }
    commitTra(own);
    cache.insert(sql, s);
    return s;
}

// Constructor and destructor are defined here, where Impl is a complete type, which the unique_ptr
// needs in order to destroy it.
Connection::Connection() : d(std::make_unique<Impl>()) {}
Connection::~Connection() = default;

namespace {
// Builds the parameter block for attaching or creating. The file name tag tells the engine that
// the names are UTF-8, matching the toUtf8 calls. The UTF8 connection character set makes text
// columns arrive as UTF-8, which decode and the division of lengths by four rely on. pageSize and
// forcedWrites count only when create is true.
std::vector<unsigned char> dpbFor(const ConnectionParams& p, bool create, int pageSize, bool forcedWrites) {
    Status st;
    std::vector<unsigned char> out;
    try {
        const FbBuilder<IXpbBuilder> dpb = newBuilder(st, IXpbBuilder::DPB);
        dpb->insertTag(&st, isc_dpb_utf8_filename);
        if (!p.user.isEmpty())
            dpb->insertString(&st, isc_dpb_user_name, p.user.toUtf8().constData());
        if (!p.password.isEmpty())
            dpb->insertString(&st, isc_dpb_password, p.password.toUtf8().constData());
        if (!p.role.isEmpty())
            dpb->insertString(&st, isc_dpb_sql_role_name, p.role.toUtf8().constData());
        dpb->insertString(&st, isc_dpb_lc_ctype, "UTF8");
        dpb->insertInt(&st, isc_dpb_sql_dialect, 3);
        if (create) {
            dpb->insertInt(&st, isc_dpb_page_size, pageSize);
            dpb->insertString(&st, isc_dpb_set_db_charset, "UTF8");
            dpb->insertInt(&st, isc_dpb_set_db_sql_dialect, 3);
            dpb->insertInt(&st, isc_dpb_force_write, forcedWrites ? 1 : 0);
        }
        const unsigned char* b = dpb->getBuffer(&st);
        out.assign(b, b + dpb->getBufferLength(&st));
    } catch (const FbException& e) {
        rethrow(e);
    }
    return out;
}
}  // namespace

void Connection::open(const ConnectionParams& params) {
    close();
    d->params = params;
    d->attach();
    // Set only after a successful attach, so a failed open is not tried again behind the program's
    // back by a later statement.
    d->wanted = true;
}

void Connection::create(const ConnectionParams& params, int pageSize) {
    close();
    // The presence of the environment variable is what counts, not its value: setting it to 0 also
    // turns forced writes off. Without them the operating system may hold back pages of the new
    // database, which is faster but can lose data in a crash.
    const auto dpb = dpbFor(params, true, pageSize, !qEnvironmentVariableIsSet("JY_DB_NO_FORCED_WRITES"));
    const QByteArray name = params.connectionString().toUtf8();
    try {
        Status st;
        d->att.reset(api().provider->createDatabase(&st, name.constData(), static_cast<unsigned>(dpb.size()), dpb.data()));
    } catch (const FbException& e) {
        rethrow(e);
    }
    d->params = params;
    d->wanted = true;
}

void Connection::dropDatabase() {
    if (!d->att)
        return;
    // Statements and the open transaction go first, since they belong to the attachment that the
    // drop ends. Uncommitted work is rolled back.
    for (auto& s : d->cache)
        s->free();
    d->cache.clear();
    Impl::rollbackTra(d->tra);
    try {
        Status st;
        d->att.finish([&](IAttachment* a) { a->dropDatabase(&st); });
    } catch (const FbException& e) {
        rethrow(e);
    }
}

void Connection::close() {
    // Cleared before the detach, so that a Statement the program still holds gets "closed" as its
    // error instead of attaching again. An open transaction is rolled back by detach, not
    // committed.
    d->wanted = false;
    d->transactionLost = false;
    d->detach();
}

void Connection::setRetryPauses(int firstMs, int longestMs) {
    d->firstPauseMs = firstMs;
    d->longestPauseMs = longestMs;
}

bool Connection::isOpen() const {
    return bool(d->att);
}

const ConnectionParams& Connection::params() const {
    return d->params;
}

void Connection::setSessionContext(const QString& name, const QString& value) {
    // The value is stored before it is sent. When the connection is lost or not open it waits in
    // the parameters, and the next re-attach sets it with the others. A name that is already there
    // gets the new value in its place, so the list holds one entry for it.
    auto& context = d->params.sessionContext;
    auto it = std::find_if(context.begin(), context.end(), [&](const auto& p) { return p.first == name; });
    if (it == context.end())
        context.append({name, value});
    else
        it->second = value;
    if (!d->att)
        return;
    try {
        d->applyContext({{name, value}});
    } catch (DbError& e) {
        d->failed(e);
        throw;
    }
}

bool Connection::inTransaction() const {
    // A lost transaction still counts as active, so a program that asks before it rolls back will
    // do so and clear the mark.
    return bool(d->tra) || d->transactionLost;
}

void Connection::setLockWait(int seconds) {
    // Negative values become 0, which means waiting without limit, not "do not wait". Clearing the
    // stored block makes begin build a new one; a transaction that is already running keeps the
    // wait it started with.
    d->lockWaitSeconds = std::max(0, seconds);
    d->tpb.clear();
}

int Connection::lockWait() const {
    return d->lockWaitSeconds;
}

void Connection::startTransaction(const TransactionOptions& options) {
    // Transactions don't nest. One that was lost also blocks a new start until commit or rollback
    // has acknowledged it.
    if (d->tra || d->transactionLost)
        throw DbError(QStringLiteral("A transaction is already active."));
    try {
        d->tra = d->begin(&options);
    } catch (const DbError& e) {
        d->failed(e);
        throw;
    }
}

// After any failure here the transaction is over and its changes are not to be counted on: the
// program must begin a new one and repeat its work. A loss noticed earlier is reported by this
// call once, and the next statement may then attach again.
void Connection::commit() {
    if (d->transactionLost) {
        // Reported as failed, never replayed: the program starts again from its own data.
        d->transactionLost = false;
        throw DbError(QStringLiteral("The transaction was lost with the connection to the database; nothing of it "
                                     "was saved."),
                      0, isc_network_error, true);
    }
    try {
        Impl::commitTra(d->tra);
    } catch (const DbError& e) {
        d->failed(e);
        d->transactionLost = false;  // reported here
        throw;
    }
}

// Reports no error, not even a loss, because undoing the work is what was asked for and a broken
// connection has that effect too. It also clears the mark that keeps ensureAttached from attaching
// again.
void Connection::rollback() {
    d->transactionLost = false;
    Impl::rollbackTra(d->tra);
}

Statement Connection::prepare(const QString& sql) {
    try {
        d->ensureAttached();
        return Statement(d->statement(sql));
    } catch (DbError& e) {
        // The SQL text is added only when the error has none, so the statement that failed first
        // keeps its name on the way up. The exception is caught by reference, which is why the
        // plain throw passes on the changed object.
        if (e.statement().isEmpty())
            e.setStatement(sql);
        d->failed(e);
        throw;
    }
}

qint64 Connection::execute(const QString& sql, const QVariantList& params) {
    return prepare(sql).execute(params);
}

RowSet Connection::select(const QString& sql, const QVariantList& params) {
    return prepare(sql).select(params);
}

// Takes the first column of the first row. The result is an invalid QVariant both when there is no
// row and when the value is NULL, so a caller can't tell the two apart from it. The explicit close
// lets a failing commit be reported; the destructor would keep quiet about it.
QVariant Connection::scalar(const QString& sql, const QVariantList& params) {
    Cursor c = prepare(sql).open(params);
    QVariant v;
    if (c.next())
        v = c.value(0);
    c.close();
    return v;
}

QString Connection::plan(const QString& sql, bool detailed) {
    return prepare(sql).plan(detailed);
}

bool Connection::isLost() const {
    // True from the moment a loss is noticed until a re-attach succeeds. A connection closed by
    // the program is not lost.
    return d->wanted && !d->att;
}

Cursor Connection::openCursor(const QString& sql, const QVariantList& params) {
    return prepare(sql).open(params);
}

QDateTime Connection::serverNow() {
    return scalar(QStringLiteral("SELECT CURRENT_TIMESTAMP FROM RDB$DATABASE")).toDateTime();
}

// Runs the backup through the server's service manager, on an attachment separate from the
// database one. The server writes the file, so the path is one on the server's machine. The call
// returns the verbose log and blocks while the service is still producing output.
QString Connection::backupTo(const QString& file) {
    if (!d->att)
        throw DbError(QStringLiteral("The database connection is closed."));
    const ConnectionParams& p = d->params;
    const QString manager = p.server.trimmed().isEmpty() ? QStringLiteral("service_mgr")
                                                         : p.server.trimmed() + QStringLiteral(":service_mgr");
    QString log;
    FbRef<IService> svc;
    try {
        Status st;
        const FbBuilder<IXpbBuilder> attach = newBuilder(st, IXpbBuilder::SPB_ATTACH);
        if (!p.user.isEmpty())
            attach->insertString(&st, isc_spb_user_name, p.user.toUtf8().constData());
        if (!p.password.isEmpty())
            attach->insertString(&st, isc_spb_password, p.password.toUtf8().constData());
        attach->insertString(&st, isc_spb_expected_db, p.database.toUtf8().constData());
        svc.reset(api().provider->attachServiceManager(&st, manager.toUtf8().constData(), attach->getBufferLength(&st),
                                                       attach->getBuffer(&st)));
        const FbBuilder<IXpbBuilder> start = newBuilder(st, IXpbBuilder::SPB_START);
        start->insertTag(&st, isc_action_svc_backup);
        start->insertString(&st, isc_spb_dbname, p.database.toUtf8().constData());
        start->insertString(&st, isc_spb_bkp_file, file.toUtf8().constData());
        start->insertTag(&st, isc_spb_verbose);
        svc->start(&st, start->getBufferLength(&st), start->getBuffer(&st));
        const unsigned char items[] = {isc_info_svc_line};
        std::vector<unsigned char> buf(16384);
        // Each query fetches more of the log as an item byte, a two-byte length with the low byte
        // first, and the text. Bytes 5 and 0 after the item mean five characters follow. A length
        // of zero adds nothing and leaves more false, which ends the loop.
        for (;;) {
            svc->query(&st, 0, nullptr, sizeof items, items, static_cast<unsigned>(buf.size()), buf.data());
            const unsigned char* q = buf.data();
            const unsigned char* end = q + buf.size();
            bool more = false;
            while (q < end && *q != isc_info_end) {
                const unsigned char item = *q++;
                if (item == isc_info_svc_line) {
                    const auto len = static_cast<unsigned short>(isc_vax_integer(reinterpret_cast<const char*>(q), 2));
                    q += 2;
                    if (len > 0) {
                        log += QString::fromUtf8(reinterpret_cast<const char*>(q), len) + u'\n';
                        more = true;
                    }
                    q += len;
                } else if (item == isc_info_truncated || item == isc_info_svc_timeout || item == isc_info_data_not_ready) {
                    // The service has more to say but the buffer was full or nothing was ready
                    // yet, so it is asked again rather than taken as finished.
                    more = true;
                } else {
                    // The length of an unknown item is not known either, so the rest of this
                    // buffer can't be walked.
                    break;
                }
            }
            if (!more)
                break;
        }
        svc.finish([&](IService* x) { x->detach(&st); });
    } catch (const FbException& e) {
        rethrow(e);
    }
    return log;
}

// ---------------------------------------------------------------------------------------------
// Statement

void Statement::Impl::free() {
    try {
        Status st;
        stmt.finish([&](IStatement* x) { x->free(&st); });
    } catch (const FbException&) {
        stmt.reset();
    }
    inMeta.reset();
    outMeta.reset();
}

// Prepares a statement whose handle was dropped, with the same rule as the first time: in the
// explicit transaction if there is one, otherwise in a short one of its own.
void Statement::Impl::prepareAgain() {
    FbRef<ITransaction> own = conn->tra ? FbRef<ITransaction>() : conn->begin();
    try {
        prepare(conn->tra ? conn->tra.get() : own.get());
    } catch (...) {
        Connection::Impl::rollbackTra(own);
        throw;
    }
    Connection::Impl::commitTra(own);
}

void Statement::Impl::prepare(ITransaction* tra) {
    try {
        Status st;
        const QByteArray text = sql.toUtf8();
        stmt.reset(conn->att->prepare(&st, tra, 0, text.constData(), 3, IStatement::PREPARE_PREFETCH_METADATA));
        kind = stmt->getType(&st);
        inMeta.reset(stmt->getInputMetadata(&st));
        // Lists are emptied before they are filled, because the same object may be prepared more
        // than once; leftovers would shift the indexes against the parameters and columns.
        textTargets.clear();
        for (unsigned i = 0, n = inMeta ? inMeta->getCount(&st) : 0; i < n; ++i) {
            const unsigned type = inMeta->getType(&st, i) & ~1u;
            if (type == SQL_TEXT || type == SQL_VARYING)
                textTargets.push_back({qsizetype(inMeta->getLength(&st, i)), inMeta->getCharSet(&st, i) == kCharsetUtf8});
            else
                textTargets.push_back({0, false});
        }
        outMeta.reset(stmt->getOutputMetadata(&st));
        const unsigned n = outMeta ? outMeta->getCount(&st) : 0;
        outLength = outMeta ? outMeta->getMessageLength(&st) : 0;
        columns.clear();
        out.clear();
        for (unsigned i = 0; i < n; ++i) {
            OutField f;
            f.type = outMeta->getType(&st, i) & ~1u;
            f.offset = outMeta->getOffset(&st, i);
            f.nullOffset = outMeta->getNullOffset(&st, i);
            f.length = outMeta->getLength(&st, i);
            f.scale = outMeta->getScale(&st, i);
            f.charset = outMeta->getCharSet(&st, i);
            // The length is in bytes. A UTF8 CHAR(3) gives 12, hence 3 characters, and decode cuts
            // the value back to that.
            f.charLength = (f.type == SQL_TEXT && f.charset == kCharsetUtf8) ? static_cast<int>(f.length / 4) : int(f.length);
            Column c;
            c.name = QString::fromUtf8(outMeta->getAlias(&st, i));
            c.field = QString::fromUtf8(outMeta->getField(&st, i));
            c.relation = QString::fromUtf8(outMeta->getRelation(&st, i));
            c.type = columnTypeOf(f.type, f.scale, outMeta->getSubType(&st, i), f.charset);
            // Firebird gives the scale as a negative exponent, the column as the number of
            // decimals: -2 becomes 2.
            c.scale = f.scale < 0 ? -f.scale : 0;
            c.length = (f.type == SQL_TEXT || f.type == SQL_VARYING)
                           ? (f.charset == kCharsetUtf8 ? int(f.length / 4) : int(f.length))
                           : 0;
            c.nullable = outMeta->isNullable(&st, i);
            columns.push_back(c);
            // columns and out get one entry each per field, so one index serves both; decode, pack
            // and isNull depend on that.
            out.push_back(f);
        }
    } catch (const FbException& e) {
        // Leaves no half-described statement behind: with the handle freed, the next use prepares
        // it from the start.
        free();
        rethrow(e);
    }
}

namespace {

// Creates a blob in the transaction and fills in its id, which the caller then puts into the
// message. The data goes in pieces, as a segment's length has only 16 bits: 70,000 bytes are sent
// as 32768, 32768 and 4464. Empty data sends no piece and gives an empty blob, which is not NULL.
void writeBlob(Status& st, IAttachment* att, ITransaction* tra, ISC_QUAD* id, const QByteArray& data) {
    FbRef<IBlob> blob(att->createBlob(&st, tra, id, 0, nullptr));
    try {
        qsizetype pos = 0;
        while (pos < data.size()) {
            const unsigned n = static_cast<unsigned>(std::min<qsizetype>(data.size() - pos, 32768));
            blob->putSegment(&st, n, data.constData() + pos);
            pos += n;
        }
        blob.finish([&](IBlob* b) { b->close(&st); });
    } catch (...) {
        try {
            Status st2;
            blob.finish([&](IBlob* b) { b->cancel(&st2); });
        } catch (const FbException&) {
        }
        throw;  // a blob neither closed nor cancelled is released by its holder
    }
}

// Decides which values bind sends as a 64-bit integer. Bool is left out because bind gives it a
// type of its own.
bool isIntegral(const QVariant& v) {
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

}  // namespace

QString Statement::Impl::parameterName(unsigned i) {
    if (parameterNames.isEmpty())
        parameterNames = db::parameterNames(sql);
    // The index counts from 0 and the text from 1: index 2 without a known name gives "parameter
    // 3".
    const QString name = int(i) < parameterNames.size() ? parameterNames.at(int(i)) : QString();
    return name.isEmpty() ? QStringLiteral("parameter %1").arg(i + 1) : name;
}

// Text is bound whole or refused: never longer than the column it goes to (counted in characters
// for UTF8 columns, in bytes otherwise), and never longer than the engine takes for a text value
// at all, whatever the target's type. The message names the column.
void Statement::Impl::checkTextLength(unsigned i, const QByteArray& bytes, unsigned charset) {
    const TextTarget& target = textTargets[i];
    const bool inCharacters = target.utf8 && charset == kCharsetUtf8;
    qsizetype limit = kMaxTextBytes;
    if (target.bytes > 0)
        limit = std::min<qsizetype>(limit, inCharacters ? target.bytes / 4 : target.bytes);
    // A quick way out: a text never has more characters than bytes, so one whose bytes fit the
    // limit fits in either unit, and short texts need no counting.
    if (bytes.size() <= limit)
        return;
    qsizetype given = bytes.size();
    // For a UTF8 VARCHAR(10) the limit is 10. Ten Chinese characters take 30 bytes, so the byte
    // test fails, but the count gives 10 and the text is accepted; an eleventh is refused with 11
    // as the given number.
    if (inCharacters) {
        // characters of UTF-8: the bytes that do not continue a character
        given = std::count_if(bytes.cbegin(), bytes.cend(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
        if (given <= limit && bytes.size() <= kMaxTextBytes)
            return;
    }
    throw DbError(QStringLiteral("Text too long for %1: at most %2 %4, %3 given (string right truncation); nothing was written.")
                      .arg(parameterName(i))
                      .arg(limit)
                      .arg(given)
                      .arg(inCharacters ? QStringLiteral("characters") : QStringLiteral("bytes")),
                  -802, isc_string_truncation);
}

// Works in two passes. The first describes each value in the type it has in the program and lets
// the engine convert it to the column's type; the second writes the values at the offsets of the
// finished description. The caller owns the returned reference and must pass it to the engine
// together with buf.
IMessageMetadata* Statement::Impl::bind(Status& st, ITransaction* tra, const QVariantList& values,
                                         std::vector<unsigned char>& buf) {
    const unsigned n = inMeta ? inMeta->getCount(&st) : 0;
    if (static_cast<unsigned>(values.size()) != n)
        throw DbError(QStringLiteral("The statement expects %1 parameters, %2 were given.").arg(n).arg(values.size()));
    if (n == 0) {
        // The caller releases what it gets, so the statement's own description is handed out with
        // an extra reference.
        inMeta->addRef();
        return inMeta.get();
    }
    FbRef<IMetadataBuilder> b(inMeta->getBuilder(&st));
    // The UTF-8 bytes are kept from the first pass to the second, so the length declared and the
    // bytes copied come from the same conversion.
    std::vector<QByteArray> texts(n);
    for (unsigned i = 0; i < n; ++i) {
        const QVariant& v = values[int(i)];
        const unsigned target = inMeta->getType(&st, i) & ~1u;
        if (!v.isValid() || v.isNull() || target == SQL_BLOB)
            continue;  // keep the declared type
        auto setText = [&](const QByteArray& bytes, unsigned charset) {
            checkTextLength(i, bytes, charset);
            b->setType(&st, i, SQL_VARYING);
            b->setSubType(&st, i, 0);
            b->setScale(&st, i, 0);
            b->setCharSet(&st, i, charset);
            // The declared length is at least 1, also for an empty text; the count written in
            // front of the data is then 0, so the value stays empty and is not NULL.
            b->setLength(&st, i, static_cast<unsigned>(std::max<qsizetype>(bytes.size(), 1)));
            texts[i] = bytes;
        };
        auto setPlain = [&](unsigned type, unsigned length, int scale) {
            b->setType(&st, i, type);
            b->setSubType(&st, i, 0);
            b->setCharSet(&st, i, kCharsetNone);
            b->setLength(&st, i, length);
            b->setScale(&st, i, scale);
        };
        const int id = v.metaType().id();
        // A decimal travels as whole units with a negative scale: 12.34 is sent as 1234 with scale
        // -2, so no rounding through a floating-point number takes place.
        if (v.metaType() == QMetaType::fromType<Decimal>())
            setPlain(SQL_INT64, 8, -v.value<Decimal>().scale());
        else if (id == QMetaType::Bool)
            target == SQL_BOOLEAN ? setPlain(SQL_BOOLEAN, 1, 0) : setPlain(SQL_SHORT, 2, 0);
        else if (isIntegral(v))
            setPlain(SQL_INT64, 8, 0);
        else if (id == QMetaType::Double || id == QMetaType::Float)
            setPlain(SQL_DOUBLE, 8, 0);
        else if (id == QMetaType::QDate)
            setPlain(SQL_TYPE_DATE, 4, 0);
        else if (id == QMetaType::QTime)
            setPlain(SQL_TYPE_TIME, 4, 0);
        else if (id == QMetaType::QDateTime)
            setPlain(SQL_TIMESTAMP, 8, 0);
        else if (id == QMetaType::QByteArray)
            setText(v.toByteArray(), kCharsetOctets);
        else
            setText(v.toString().toUtf8(), kCharsetUtf8);
    }
    FbRef<IMessageMetadata> m(b->getMetadata(&st));
    b.reset();
    // The offsets must come from the new description, not from inMeta, since changed types and
    // lengths move the fields. Zero filling leaves defined bytes under the NULL values, which get
    // only their flag.
    buf.assign(m->getMessageLength(&st), 0);
    for (unsigned i = 0; i < n; ++i) {
        const QVariant& v = values[int(i)];
        unsigned char* p = buf.data() + m->getOffset(&st, i);
        auto* nullFlag = reinterpret_cast<short*>(buf.data() + m->getNullOffset(&st, i));
        if (!v.isValid() || v.isNull()) {
            *nullFlag = -1;
            continue;
        }
        *nullFlag = 0;
        const unsigned type = m->getType(&st, i) & ~1u;
        switch (type) {
        case SQL_VARYING: {
            const QByteArray& t = texts[i];
            // The count fits 16 bits because checkTextLength has refused anything over 32,765
            // bytes.
            const auto len = static_cast<unsigned short>(t.size());
            std::memcpy(p, &len, 2);
            std::memcpy(p + 2, t.constData(), len);
            break;
        }
        case SQL_INT64: {
            const qint64 x = v.metaType() == QMetaType::fromType<Decimal>() ? v.value<Decimal>().units() : v.toLongLong();
            std::memcpy(p, &x, 8);
            break;
        }
        case SQL_SHORT: {
            const short x = v.toBool() ? 1 : 0;
            std::memcpy(p, &x, 2);
            break;
        }
        case SQL_BOOLEAN:
            *p = v.toBool() ? 1 : 0;
            break;
        case SQL_DOUBLE: {
            const double x = v.toDouble();
            std::memcpy(p, &x, 8);
            break;
        }
        case SQL_TYPE_DATE: {
            const ISC_DATE x = iscDateOf(v.toDate());
            std::memcpy(p, &x, 4);
            break;
        }
        case SQL_TYPE_TIME: {
            const ISC_TIME x = iscTimeOf(v.toTime());
            std::memcpy(p, &x, 4);
            break;
        }
        case SQL_TIMESTAMP: {
            const QDateTime dt = v.toDateTime();
            ISC_TIMESTAMP x{iscDateOf(dt.date()), iscTimeOf(dt.time())};
            std::memcpy(p, &x, 8);
            break;
        }
        case SQL_BLOB: {
            // Byte arrays go in as they are, other values as UTF-8 text. The message holds only
            // the blob's id, so the blob is written first, and in the same transaction that runs
            // the statement.
            const QByteArray data = v.metaType().id() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
            ISC_QUAD id{};
            writeBlob(st, conn->att.get(), tra, &id, data);
            std::memcpy(p, &id, sizeof id);
            break;
        }
        default:
            // A declared type we did not change (cannot happen for non-null values).
            throw DbError(QStringLiteral("Unsupported parameter type %1.").arg(type));
        }
    }
    // Hands the reference over to the caller, so m does not release it at the end of the scope.
    return m.take();
}

QVector<Column> Statement::columns() const {
    return d ? d->columns : QVector<Column>();
}

QString Statement::plan(bool detailed) const {
    if (!d)
        throw DbError(QStringLiteral("No statement."));
    try {
        d->ensureOpen();
        Status st;
        const char* text = d->stmt->getPlan(&st, detailed);
        return text ? QString::fromUtf8(text).trimmed() : QString();
    } catch (const FbException& e) {
        rethrow(e);
    }
}

// Tells by the statement's kind, not by whether it returns columns. INSERT ... RETURNING has
// columns but is no select, so it is run by execute and gives its single row at once.
bool Statement::isSelect() const {
    return d && (d->kind == isc_info_sql_stmt_select || d->kind == isc_info_sql_stmt_select_for_upd);
}

// Wraps executeNow to put the SQL text on an error and to let the connection notice a loss. On a
// select, the number returned is that of the rows, which are all fetched to count them.
qint64 Statement::execute(const QVariantList& params) {
    if (!d)
        throw DbError(QStringLiteral("No statement."));
    try {
        return executeNow(params);
    } catch (DbError& e) {
        if (e.statement().isEmpty())
            e.setStatement(d->sql);
        if (d->conn)
            d->conn->failed(e);
        throw;
    }
}

qint64 Statement::executeNow(const QVariantList& params) {
    d->ensureOpen();
    if (isSelect())
        return select(params).rowCount();
    Connection::Impl* c = d->conn;
    // With no explicit transaction this call has its own: committed on success, rolled back on
    // failure. In an explicit one a failure ends nothing, and the program decides whether to go on
    // or roll back.
    FbRef<ITransaction> own = c->tra ? FbRef<ITransaction>() : c->begin();
    ITransaction* tra = c->tra ? c->tra.get() : own.get();
    qint64 affected = 0;
    try {
        Status st;
        std::vector<unsigned char> in;
        const FbRef<IMessageMetadata> m(d->bind(st, tra, params, in));
        // Receives the row of a RETURNING clause or a procedure. It is dropped here, as only the
        // count of affected records is returned; open is the way to read such a row.
        std::vector<unsigned char> outBuf(d->outLength ? d->outLength : 1);
        d->stmt->execute(&st, tra, m.get(), in.data(), d->returnsRows() ? d->outMeta.get() : nullptr,
                         d->returnsRows() ? outBuf.data() : nullptr);
        affected = static_cast<qint64>(d->stmt->getAffectedRecords(&st));
    } catch (const FbException& e) {
        Connection::Impl::rollbackTra(own);
        rethrow(e);
    } catch (...) {
        Connection::Impl::rollbackTra(own);
        throw;
    }
    Connection::Impl::commitTra(own);
    return affected;
}

// Reads the complete result into memory and closes the cursor before it returns, so the set does
// not depend on the connection. For results too large for that, open gives the rows one at a time.
RowSet Statement::select(const QVariantList& params) {
    if (!d)
        throw DbError(QStringLiteral("No statement."));
    RowSet set(d->columns);
    Cursor c = open(params);
    while (c.next())
        c.appendTo(set);
    c.close();
    return set;
}

// ---------------------------------------------------------------------------------------------
// Cursor

Cursor::Cursor() = default;
Cursor::Cursor(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}
// A cursor can be moved; the one moved from has no implementation left, and the members below
// treat that state as an empty result.
Cursor::Cursor(Cursor&&) noexcept = default;
Cursor& Cursor::operator=(Cursor&&) noexcept = default;
Cursor::~Cursor() = default;

// Does for cursors what execute does for other statements: the error gets the SQL text and a loss
// is passed to the connection before the exception goes on.
Cursor Statement::open(const QVariantList& params) {
    if (!d)
        throw DbError(QStringLiteral("No statement."));
    try {
        return openNow(params);
    } catch (DbError& e) {
        if (e.statement().isEmpty())
            e.setStatement(d->sql);
        if (d->conn)
            d->conn->failed(e);
        throw;
    }
}

Cursor Statement::openNow(const QVariantList& params) {
    d->ensureOpen();
    auto cur = std::make_unique<Cursor::Impl>();
    cur->st = d;
    Connection::Impl* c = d->conn;
    // The cursor's own transaction must last as long as the cursor, since later fetches and blob
    // reads need it. That is why it is stored in the cursor and ended by finish, not here.
    if (!c->tra)
        cur->ownTra = c->begin();
    cur->tra = c->tra ? c->tra.get() : cur->ownTra.get();
    try {
        Status st;
        std::vector<unsigned char> in;
        const FbRef<IMessageMetadata> m(d->bind(st, cur->tra, params, in));
        cur->buf.assign(d->outLength ? d->outLength : 1, 0);
        // Only selects get a server-side cursor. Other statements run completely at this point,
        // and a row they return is already in the buffer when open comes back.
        if (d->kind == isc_info_sql_stmt_select || d->kind == isc_info_sql_stmt_select_for_upd) {
            cur->rs.reset(d->stmt->openCursor(&st, cur->tra, m.get(), in.data(), d->outMeta.get(), 0));
        } else {
            // EXECUTE PROCEDURE, INSERT ... RETURNING: one row at most.
            d->stmt->execute(&st, cur->tra, m.get(), in.data(), d->returnsRows() ? d->outMeta.get() : nullptr,
                             d->returnsRows() ? cur->buf.data() : nullptr);
        }
    } catch (const FbException& e) {
        cur->finish(true);
        rethrow(e);
    } catch (...) {
        cur->finish(true);
        throw;
    }
    if (!cur->rs && d->returnsRows())
        cur->haveRow = true;  // the single row is already in the buffer; next() hands it out once
    return Cursor(std::move(cur));
}

// Closes the result set before it commits the cursor's own transaction. rs is moved out first, so
// a close that fails isn't tried a second time by the destructor. In an explicit transaction
// ownTra is empty and the program's transaction stays open. quiet suits destructors and clean-up
// after an error, where a second exception would do harm.
void Cursor::Impl::finish(bool quiet) {
    try {
        if (rs) {
            Status st;
            FbRef<IResultSet> r = std::move(rs);
            r.finish([&](IResultSet* x) { x->close(&st); });
        }
        Connection::Impl::commitTra(ownTra);
    } catch (const FbException& e) {
        Connection::Impl::rollbackTra(ownTra);
        if (!quiet)
            rethrow(e);
    } catch (const DbError&) {
        Connection::Impl::rollbackTra(ownTra);
        if (!quiet)
            throw;
    }
}

bool Cursor::next() {
    if (!d)
        return false;
    if (!d->rs) {
        // A singleton result: the row was fetched by execute.
        // haveRow marks the row as not yet handed out; the buffer keeps it for value().
        const bool pending = d->haveRow;
        d->haveRow = false;
        return pending;
    }
    try {
        // Each fetch overwrites the row in the buffer. Values taken earlier are copies and stay
        // valid, but the pointer from rawBuffer now shows the new row. The status object is
        // reused, so fetching a row does not need to create one.
        const int r = d->rs->fetchNext(&d->status, d->buf.data());
        d->haveRow = r == IStatus::RESULT_OK;
        return d->haveRow;
    } catch (const FbException& e) {
        // The result set and the cursor's transaction are ended before the connection is told,
        // because failed may drop the attachment they belong to.
        d->finish(true);
        DbError error = errorFrom(e.getStatus());
        if (d->st)
            error.setStatement(d->st->sql);
        if (d->st && d->st->conn)
            d->st->conn->failed(error);
        throw error;
    }
}

int Cursor::columnCount() const {
    return d ? static_cast<int>(d->st->columns.size()) : 0;
}

const QVector<Column>& Cursor::columns() const {
    static const QVector<Column> none;
    return d ? d->st->columns : none;
}

// Compares with the column's alias, ignoring case. If two columns carry the same name the first
// one is found. An unknown name gives -1, which value turns into an invalid QVariant and isNull
// into true.
int Cursor::indexOf(const QString& name) const {
    const auto& cols = columns();
    for (int i = 0; i < cols.size(); ++i)
        if (cols[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool Cursor::isNull(int column) const {
    if (!d || column < 0 || column >= columnCount())
        return true;
    const OutField& f = d->st->out[column];
    return *reinterpret_cast<const short*>(d->buf.data() + f.nullOffset) != 0;
}

QByteArray Cursor::Impl::readBlob(const ISC_QUAD& id) const {
    QByteArray data;
    try {
        Status s;
        // A local copy, because openBlob takes a pointer it may write through and id is const.
        ISC_QUAD blobId = id;
        FbRef<IBlob> blob(st->conn->att->openBlob(&s, tra, &blobId, 0, nullptr));
        char seg[32768];
        for (;;) {
            unsigned len = 0;
            const int r = blob->getSegment(&s, sizeof seg, seg, &len);
            // RESULT_SEGMENT means that the segment was longer than the buffer and the rest comes
            // with the next call, so both results add their bytes. Any other result is the end of
            // the blob.
            if (r == IStatus::RESULT_OK || r == IStatus::RESULT_SEGMENT)
                data.append(seg, static_cast<qsizetype>(len));
            else
                break;
        }
        blob.finish([&](IBlob* b) { b->close(&s); });
    } catch (const FbException& e) {
        rethrow(e);
    }
    return data;
}

// Turns one field of the current row into a QVariant; NULL gives an invalid one. Values are copied
// out with memcpy, so the buffer is never read through a pointer of the wrong type. A blob is read
// from the server at this moment, so it needs the cursor's transaction to be open still.
QVariant Cursor::Impl::decode(int i) const {
    const OutField& f = st->out[i];
    const unsigned char* p = buf.data() + f.offset;
    if (*reinterpret_cast<const short*>(buf.data() + f.nullOffset))
        return QVariant();
    const Column& c = st->columns[i];
    switch (f.type) {
    case SQL_VARYING: {
        unsigned short len;
        std::memcpy(&len, p, 2);
        if (c.type == ColumnType::Blob)
            return QByteArray(reinterpret_cast<const char*>(p + 2), len);
        return QString::fromUtf8(reinterpret_cast<const char*>(p + 2), len);
    }
    case SQL_TEXT: {
        if (c.type == ColumnType::Blob)
            return QByteArray(reinterpret_cast<const char*>(p), f.length);
        // CHAR values come padded to their full byte length: "ab" in a UTF8 CHAR(3) arrives as 12
        // bytes, two letters and ten spaces. Cutting to three characters leaves "ab" and the one
        // space that belongs to the column.
        QString s = QString::fromUtf8(reinterpret_cast<const char*>(p), f.length);
        if (f.charset == kCharsetUtf8 && s.size() > f.charLength)
            s.truncate(f.charLength);
        return s;
    }
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
        qint64 x = 0;
        if (f.type == SQL_SHORT) {
            short v;
            std::memcpy(&v, p, 2);
            x = v;
        } else if (f.type == SQL_LONG) {
            qint32 v;
            std::memcpy(&v, p, 4);
            x = v;
        } else {
            std::memcpy(&x, p, 8);
        }
        if (c.type == ColumnType::Decimal)
            return QVariant::fromValue(Decimal(x, c.scale));
        if (c.type == ColumnType::BigInt)
            return x;
        // SMALLINT and INTEGER both come out as int; only BIGINT stays 64 bits wide.
        return static_cast<int>(x);
    }
    case SQL_FLOAT: {
        float v;
        std::memcpy(&v, p, 4);
        return static_cast<double>(v);
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        double v;
        std::memcpy(&v, p, 8);
        return v;
    }
    case SQL_TYPE_DATE: {
        ISC_DATE v;
        std::memcpy(&v, p, 4);
        return QDate::fromJulianDay(v + kIscDateEpochJulian);
    }
    case SQL_TYPE_TIME: {
        ISC_TIME v;
        std::memcpy(&v, p, 4);
        return QTime::fromMSecsSinceStartOfDay(msOfIscTime(v));
    }
    case SQL_TIMESTAMP: {
        ISC_TIMESTAMP v;
        std::memcpy(&v, p, 8);
        return QDateTime(QDate::fromJulianDay(v.timestamp_date + kIscDateEpochJulian),
                         QTime::fromMSecsSinceStartOfDay(msOfIscTime(v.timestamp_time)));
    }
    case SQL_BOOLEAN:
        return *p != 0;
    case SQL_BLOB: {
        ISC_QUAD id;
        std::memcpy(&id, p, sizeof id);
        const QByteArray data = readBlob(id);
        if (c.type == ColumnType::TextBlob)
            return QString::fromUtf8(data);
        return data;
    }
    default:
        return QVariant();
    }
}

// Copies the current row into the row set in its compact form without making a QVariant for each
// value. Each field is a marker byte, 0 for NULL or 1, then the data. The integer 7, the text "ab"
// and a NULL take 5 + 7 + 1 = 13 bytes. Both passes must agree on every type's size, as the second
// writes without checking against the space taken.
void Cursor::Impl::pack(RowSet::Data& data) const {
    const auto& cols = st->columns;
    const size_t n = st->out.size();
    const unsigned char* b = buf.data();
    // Pass 1: the packed size of the row; columns that need the general decoder are done
    // separately afterwards (CHAR, FLOAT, blobs).
    size_t size = 0;
    bool slow = false;
    for (size_t i = 0; i < n; ++i) {
        const OutField& f = st->out[i];
        size += 1;
        if (*reinterpret_cast<const short*>(b + f.nullOffset))
            continue;
        switch (f.type) {
        case SQL_VARYING: {
            unsigned short len;
            std::memcpy(&len, b + f.offset, 2);
            size += 4 + len;
            break;
        }
        case SQL_SHORT:
        case SQL_LONG:
            // Decimals are stored as 64-bit units whatever their width in the database, other
            // small integers as 32 bits. The second pass widens the values to match.
            size += cols[int(i)].type == ColumnType::Decimal ? 8 : 4;
            break;
        case SQL_INT64:
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
        case SQL_TIMESTAMP:
            size += 8;
            break;
        case SQL_TYPE_DATE:
        case SQL_TYPE_TIME:
            size += 4;
            break;
        case SQL_BOOLEAN:
            size += 1;
            break;
        default:
            slow = true;
            break;
        }
    }
    // One such value sends the whole row through packSlow, before any space is taken for it. A
    // NULL in a blob or CHAR column doesn't count, since the loop has already passed over it.
    if (slow) {
        packSlow(data);
        return;
    }
    char* p = data.allocRow(size);
    auto put = [&p](const void* v, size_t len) {
        *p++ = 1;
        std::memcpy(p, v, len);
        p += len;
    };
    for (size_t i = 0; i < n; ++i) {
        const OutField& f = st->out[i];
        if (*reinterpret_cast<const short*>(b + f.nullOffset)) {
            *p++ = 0;
            continue;
        }
        const unsigned char* v = b + f.offset;
        switch (f.type) {
        case SQL_VARYING: {
            unsigned short len;
            std::memcpy(&len, v, 2);
            // The message counts a text with 16 bits, the packed row with 32, which is why four
            // bytes are reserved for it in the first pass.
            const quint32 len32 = len;
            *p++ = 1;
            std::memcpy(p, &len32, 4);
            std::memcpy(p + 4, v + 2, len);
            p += 4 + len;
            break;
        }
        case SQL_SHORT: {
            short x;
            std::memcpy(&x, v, 2);
            if (cols[int(i)].type == ColumnType::Decimal) {
                const qint64 y = x;
                put(&y, 8);
            } else {
                const qint32 y = x;
                put(&y, 4);
            }
            break;
        }
        case SQL_LONG: {
            qint32 x;
            std::memcpy(&x, v, 4);
            if (cols[int(i)].type == ColumnType::Decimal) {
                const qint64 y = x;
                put(&y, 8);
            } else {
                put(&x, 4);
            }
            break;
        }
        case SQL_INT64:
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            put(v, 8);
            break;
        case SQL_TYPE_DATE: {
            ISC_DATE x;
            std::memcpy(&x, v, 4);
            const qint32 jd = static_cast<qint32>(x + kIscDateEpochJulian);
            put(&jd, 4);
            break;
        }
        case SQL_TYPE_TIME: {
            ISC_TIME x;
            std::memcpy(&x, v, 4);
            const qint32 ms = msOfIscTime(x);
            put(&ms, 4);
            break;
        }
        case SQL_TIMESTAMP: {
            ISC_TIMESTAMP x;
            std::memcpy(&x, v, 8);
            // The time goes into the upper 32 bits, the Julian day into the lower. One second past
            // midnight on 2000-01-01 is 1000 shifted up, combined with 2451545. The cast to
            // unsigned keeps the day from spreading sign bits into the time.
            const qint64 packed = (static_cast<qint64>(msOfIscTime(x.timestamp_time)) << 32) |
                                  static_cast<quint32>(static_cast<qint32>(x.timestamp_date + kIscDateEpochJulian));
            put(&packed, 8);
            break;
        }
        case SQL_BOOLEAN: {
            const char x = *v ? 1 : 0;
            put(&x, 1);
            break;
        }
        default:
            break;
        }
    }
}

void Cursor::Impl::packSlow(RowSet::Data& data) const {
    RowSet::Data::Builder b;
    const auto& cols = st->columns;
    // Goes through decode for every column, also the simple ones, so a row with blobs costs extra
    // reads from the server for each of them.
    for (size_t i = 0; i < st->out.size(); ++i)
        b.putValue(cols[int(i)], decode(static_cast<int>(i)));
    data.addRow(b);
}

QVariant Cursor::value(int column) const {
    if (!d || column < 0 || column >= columnCount())
        return QVariant();
    return d->decode(column);
}

QVariant Cursor::value(const QString& name) const {
    // Searches the columns on each call; in a loop over many rows it is cheaper to call indexOf
    // once and pass the number.
    return value(indexOf(name));
}

void Cursor::close() {
    if (d) {
        // The implementation is moved out first, so the cursor is empty even if finish throws.
        // Errors in closing or in the final commit are reported here, which makes an explicit
        // close worthwhile; the destructor swallows them.
        auto impl = std::move(d);
        impl->finish(false);
    }
}

// Adds the row now in the buffer, so it belongs after a next that returned true.
void Cursor::appendTo(RowSet& set) const {
    if (d)
        d->pack(set.data());
}

const unsigned char* Cursor::rawBuffer() const {
    // Points at the raw message of the current row. It is overwritten by the next fetch and no
    // longer valid once the cursor is closed.
    return d ? d->buf.data() : nullptr;
}

}  // namespace db
