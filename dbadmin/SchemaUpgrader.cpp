/*
 * Brings a database to the state that a list of SQL scripts declares, making or altering only the
 * objects that are missing or differ, while row statements run every time. apply() first looks for
 * values that would break new unique indexes, then passes each statement to runStatement, which
 * picks the method that compares it with the system tables. Log triggers follow once the columns
 * are final, and the generators of the declared tables come last. The methods share one open
 * transaction, m_tx with its kind in m_batch, so which statements are committed together depends
 * on the calls to beginBatch and endBatch.
 */
#include "dbadmin/SchemaUpgrader.h"

#include "db/Connection.h"
#include "dbadmin/SqlScript.h"
#include "schema/AuditLog.h"
#include "common/Log.h"

#include <QCryptographicHash>
#include <QHash>
#include <QRegularExpression>

using db::Connection;
using db::DbError;

namespace {

// Starts the description of what this code creates. An index whose description lacks it is left
// alone. createRoutine cuts the prefix off with mid(3), so its length matters there.
constexpr auto kFingerprintPrefix = "jy:";

// Captures the table name and the body. The body group is greedy and runs to the last parenthesis,
// so inner ones such as VARCHAR(20) stay inside it, and the dot option lets it span lines.
const QRegularExpression& reTable() {
    static const QRegularExpression re(QStringLiteral(R"(^CREATE\s+TABLE\s+("[^"]+"|[\w$]+)\s*\((.*)\)\s*$)"),
                                       QRegularExpression::CaseInsensitiveOption |
                                           QRegularExpression::DotMatchesEverythingOption);
    return re;
}
const QRegularExpression& reSequence() {
    static const QRegularExpression re(QStringLiteral(R"(^CREATE\s+(?:SEQUENCE|GENERATOR)\s+("[^"]+"|[\w$]+))"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}
const QRegularExpression& reIndex() {
    static const QRegularExpression re(
        QStringLiteral(R"(^CREATE\s+(?:UNIQUE\s+)?(?:(?:ASC|ASCENDING|DESC|DESCENDING)\s+)?INDEX\s+("[^"]+"|[\w$]+)\s+ON\s)"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}
// Captures index, table and column list for checkUniqueIndexes. Only a plain list up to the end of
// the statement matches, so an index on an expression gets no check beforehand.
const QRegularExpression& reUniqueIndex() {
    static const QRegularExpression re(
        QStringLiteral(R"(^CREATE\s+UNIQUE\s+(?:(?:ASC|ASCENDING|DESC|DESCENDING)\s+)?INDEX\s+("[^"]+"|[\w$]+)\s+ON\s+)"
                       R"(("[^"]+"|[\w$]+)\s*\(([^)]*)\)\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}
const QRegularExpression& reDropIndex() {
    static const QRegularExpression re(QStringLiteral(R"(^DROP\s+INDEX\s+("[^"]+"|[\w$]+)\s*$)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}
// Only the CREATE OR ALTER form matches, since createRoutine runs the same statement whether or
// not the object exists.
const QRegularExpression& reRoutine() {
    static const QRegularExpression re(
        QStringLiteral(R"(^CREATE\s+OR\s+ALTER\s+(TRIGGER|PROCEDURE|FUNCTION|EXCEPTION)\s+("[^"]+"|[\w$]+))"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}
const QRegularExpression& reCommit() {
    static const QRegularExpression re(QStringLiteral(R"(^COMMIT(\s+WORK)?$)"), QRegularExpression::CaseInsensitiveOption);
    return re;
}

// The name as the database keeps it: quoted names as written, others in upper case.
QString dbName(const QString& name) {
    if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"'))
        return name.mid(1, name.size() - 2);
    return name.toUpper();
}

// The name as it can be written in a statement.
QString sqlName(const QString& stored) {
    // The reverse of dbName: VEHICLE stays bare, Fleet needs quotes to keep its case, and ADMIN is
    // quoted although it looks plain, because it is listed as reserved.
    static const QRegularExpression plain(QStringLiteral("^[A-Z][A-Z0-9_$]*$"));
    static const QStringList reserved = {QStringLiteral("ADMIN")};
    if (plain.match(stored).hasMatch() && !reserved.contains(stored))
        return stored;
    QString s = stored;
    s.replace(u'"', QStringLiteral("\"\""));
    return u'"' + s + u'"';
}

// Removes -- and /* */ comments outside quotes.
QString stripComments(const QString& s) {
    QString out;
    const int n = s.size();
    for (int i = 0; i < n;) {
        const QChar c = s[i];
        // Quoted text is copied whole, so a -- inside a literal survives. A doubled quote does not
        // end the text: 'it''s' is one piece.
        if (c == u'\'' || c == u'"') {
            const int from = i++;
            while (i < n) {
                if (s[i] == c) {
                    if (i + 1 < n && s[i + 1] == c) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            out += QStringView(s).mid(from, i - from);
        } else if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
            // Stops before the line break, which is then copied and keeps the words on either side
            // apart.
            while (i < n && s[i] != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
            const int end = s.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            out += u' ';
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// Splits the body of CREATE TABLE at the commas that are not inside parentheses or quotes.
QStringList splitItems(const QString& body) {
    QStringList items;
    QString cur;
    // Counts open parentheses, so "A NUMERIC(10,2), B INTEGER" gives two items: the comma in
    // (10,2) is met at depth 1.
    int depth = 0;
    const int n = body.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = body[i];
        if (c == u'\'' || c == u'"') {
            const int from = i++;
            while (i < n) {
                if (body[i] == c) {
                    if (i + 1 < n && body[i + 1] == c) {
                        i += 2;
                        continue;
                    }
                    // Leaves i on the closing quote, which the copy below includes and the ++i of
                    // the outer loop then steps over.
                    break;
                }
                ++i;
            }
            cur += QStringView(body).mid(from, i - from + 1);  // up to and with the closing quote
            continue;
        }
        if (c == u'(')
            ++depth;
        else if (c == u')')
            --depth;
        if (c == u',' && depth == 0) {
            items.append(cur.trimmed());
            cur.clear();
        } else {
            cur += c;
        }
    }
    // A blank rest after the last comma is dropped here. A blank between two commas becomes an
    // empty item, which createTable skips.
    if (!cur.trimmed().isEmpty())
        items.append(cur.trimmed());
    return items;
}

// Tells a table constraint from a column definition. The \b keeps columns such as CHECKED or
// UNIQUE_NO from being taken for constraints, and a quoted name never matches because it starts
// with the quote.
bool isConstraint(const QString& item) {
    static const QRegularExpression re(QStringLiteral(R"(^(CONSTRAINT|PRIMARY\s+KEY|UNIQUE|FOREIGN\s+KEY|CHECK)\b)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(item).hasMatch();
}

// First token of a column definition.
QString columnToken(const QString& item) {
    // The closing quote ends a quoted name, so it may contain spaces; any other name ends at the
    // first white space.
    if (item.startsWith(u'"')) {
        const int end = item.indexOf(u'"', 1);
        return end < 0 ? item : item.left(end + 1);
    }
    const int sp = item.indexOf(QRegularExpression(QStringLiteral("\\s")));
    return sp < 0 ? item : item.left(sp);
}

QString scriptError(const QString& script, int line, const QString& message) {
    return QStringLiteral("%1, line %2: %3").arg(script).arg(line).arg(message);
}

}  // namespace

SchemaUpgrader::SchemaUpgrader(Connection& conn, Log log) : m_conn(conn), m_log(std::move(log)) {}

// Gives "jy:" and the first 20 hex digits of the SHA-1, 23 characters in all. White space is
// simplified first, so a statement that was only indented or wrapped differently keeps its
// fingerprint, while a change of letter case gives a new one.
QString SchemaUpgrader::fingerprint(const QString& statement) {
    const QByteArray h = QCryptographicHash::hash(statement.simplified().toUtf8(), QCryptographicHash::Sha1).toHex();
    return QString::fromLatin1(kFingerprintPrefix) + QString::fromLatin1(h.left(20));
}

void SchemaUpgrader::change(const QString& message) {
    ++m_changes;
    if (m_log)
        m_log(message);
}

// A warning is kept for the caller but not counted as a change.
void SchemaUpgrader::warn(const QString& message) {
    m_warnings.append(message);
    if (m_log)
        m_log(QStringLiteral("warning: ") + message);
}

// The query must have exactly one placeholder, which takes the name as the database stores it (see
// dbName).
bool SchemaUpgrader::exists(const QString& sql, const QString& name) {
    return !m_conn.select(sql, {name}).isEmpty();
}

// An object without a description and a missing object both give an empty string; `found` tells
// them apart.
QString SchemaUpgrader::description(const QString& sql, const QString& name, bool* found) {
    const db::RowSet rs = m_conn.select(sql, {name});
    *found = !rs.isEmpty();
    return *found ? rs.value(0, 0).toString().trimmed() : QString();
}

int SchemaUpgrader::apply(const QList<schema::Script>& scripts) {
    // Cleared at the start, so the same object can run apply() again and report only the latest
    // run.
    m_changes = 0;
    m_warnings.clear();
    m_tables.clear();
    try {
        // Comes before the first statement, so clashing values stop the upgrade while the database
        // is still as it was.
        checkUniqueIndexes(scripts);
        for (const schema::Script& script : scripts) {
            const auto statements = SqlScript::split(script.text);
            for (const auto& st : statements) {
                try {
                    runStatement(script.name, st.line, st.text);
                } catch (const DbError& e) {
                    // Adds the script's name and line to the message and carries over the error
                    // codes and the statement, so callers can still tell errors apart by code.
                    DbError located(scriptError(script.name, st.line, e.message()), e.sqlCode(), e.gdsCode());
                    located.setStatement(e.statement());
                    throw located;
                }
            }
        }
        // Must follow the scripts, because the trigger texts are built from the columns that the
        // tables have by then. endBatch() then commits the last batch, triggers included, before
        // the generators are compared with the stored keys.
        createLogTriggers();
        endBatch();
        syncGenerators();
    } catch (...) {
        // Lets go of the open batch without committing it. Batches committed earlier stay, and the
        // next run finds their objects in place and goes on from there.
        m_tx.reset();
        m_batch = Batch::None;
        throw;
    }
    return m_changes;
}

void SchemaUpgrader::runStatement(const QString& scriptName, int line, const QString& text) {
    Q_UNUSED(scriptName);
    Q_UNUSED(line);
    const QString bare = SqlScript::withoutLeadingComments(text);
    // Transactions are controlled by the batches alone, so a COMMIT in a script is passed over and
    // an open batch simply continues.
    if (reCommit().match(bare).hasMatch())
        return;
    // Rows (code lists, rights, seed) go in together in one transaction; everything else
    // changes metadata and runs on its own after the rows before it are committed.
    static const QRegularExpression reRows(QStringLiteral(R"(^(INSERT|UPDATE|DELETE|MERGE|EXECUTE\s+BLOCK)\b)"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (reRows.match(bare).hasMatch()) {
        beginBatch(Batch::Rows);
        // Runs at every upgrade, with no look at what is already there and no entry in the change
        // count.
        m_conn.execute(bare);
        return;
    }
    // Metadata changes share a transaction too (far fewer waits for the disk), apart from
    // indexes, which are built when their statement commits and may fail then.
    if (reIndex().match(bare).hasMatch() || reDropIndex().match(bare).hasMatch())
        endBatch();
    else
        beginBatch(Batch::Metadata);
    if (auto m = reTable().match(bare); m.hasMatch()) {
        createTable(dbName(m.captured(1)), m.captured(2), bare);
        return;
    }
    if (auto m = reSequence().match(bare); m.hasMatch()) {
        createSequence(dbName(m.captured(1)), bare);
        return;
    }
    if (auto m = reIndex().match(bare); m.hasMatch()) {
        createIndex(dbName(m.captured(1)), bare);
        return;
    }
    if (auto m = reDropIndex().match(bare); m.hasMatch()) {
        dropIndex(dbName(m.captured(1)));
        return;
    }
    if (auto m = reRoutine().match(bare); m.hasMatch()) {
        createRoutine(m.captured(1).toUpper(), dbName(m.captured(2)), bare);
        return;
    }
    // Whatever no pattern recognises runs as written at every upgrade, within the metadata batch
    // and without being counted.
    m_conn.execute(bare);
}

void SchemaUpgrader::beginBatch(Batch kind) {
    // Statements of the same kind join the open transaction. Two inserts followed by a CREATE
    // TABLE, for example, give one transaction for the inserts, a commit, and a new one for the
    // table.
    if (m_batch == kind && m_tx && m_tx->isActive())
        return;
    endBatch();
    m_tx.emplace(m_conn);
    m_batch = kind;
}

// May be called with no batch open; it then only resets the state.
void SchemaUpgrader::endBatch() {
    if (m_tx && m_tx->isActive())
        m_tx->commit();
    m_tx.reset();
    m_batch = Batch::None;
}

void SchemaUpgrader::createTable(const QString& table, const QString& body, const QString& statement) {
    // Noted whether the table is new or not, since syncGenerators has to visit both.
    m_tables.append(table);
    if (!exists(QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?"), table)) {
        m_conn.execute(statement);
        change(QStringLiteral("created table %1").arg(table));
        return;
    }
    // Existing table: compare its columns with the declared ones.
    const db::RowSet cols = m_conn.select(QStringLiteral(
        "SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, F.RDB$CHARACTER_LENGTH "
        "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
        "WHERE RF.RDB$RELATION_NAME = ?"), {table});
    QHash<QString, int> varcharLength;  // column -> characters, -1 for other types
    for (int r = 0; r < cols.rowCount(); ++r) {
        const QString name = cols.value(r, 0).toString().trimmed();
        const int type = cols.value(r, 1).toInt();
        // 37 is the type code of VARCHAR. The -1 given to other types keeps them out of the
        // widening below.
        varcharLength.insert(name, type == 37 ? cols.value(r, 2).toInt() : -1);
    }
    static const QRegularExpression reVarchar(QStringLiteral(R"(^VARCHAR\s*\(\s*(\d+)\s*\))"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression reNotNull(QStringLiteral(R"(\bNOT\s+NULL\b)"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression reDefault(QStringLiteral(R"(\bDEFAULT\b)"), QRegularExpression::CaseInsensitiveOption);
    // The look for rows is made at most once per table, and only when a missing column is NOT NULL
    // without a default.
    bool rowsKnown = false;
    bool hasRows = false;
    for (const QString& rawItem : splitItems(stripComments(body))) {
        // Simplified so that the patterns and columnToken see single spaces, even if the script
        // breaks a definition over several lines.
        const QString item = rawItem.simplified();
        if (item.isEmpty() || isConstraint(item))
            continue;
        const QString token = columnToken(item);
        const QString column = dbName(token);
        const QString definition = item.mid(token.size()).trimmed();
        if (!varcharLength.contains(column)) {
            QString add = item;
            // Rows already in the table would have no valid value for such a column. With a
            // default, or in an empty table, the definition goes in as declared.
            if (reNotNull.match(definition).hasMatch() && !reDefault.match(definition).hasMatch()) {
                if (!rowsKnown) {
                    hasRows = !m_conn.select(QStringLiteral("SELECT FIRST 1 1 FROM %1").arg(sqlName(table))).isEmpty();
                    rowsKnown = true;
                }
                if (hasRows) {
                    // For example, "KIND INTEGER NOT NULL" is added as "KIND INTEGER".
                    add = token + u' ' + QString(definition).remove(reNotNull).simplified();
                    warn(QStringLiteral("column %1.%2 added without NOT NULL because the table has rows")
                             .arg(table, column));
                }
            }
            m_conn.execute(QStringLiteral("ALTER TABLE %1 ADD %2").arg(sqlName(table), add));
            change(QStringLiteral("added column %1.%2").arg(table, column));
            continue;
        }
        const auto vm = reVarchar.match(definition);
        const int have = varcharLength.value(column);
        // Columns only ever grow: VARCHAR(20) declared as 50 is widened, VARCHAR(50) declared as
        // 20 stays, so stored text is not cut. Other differences in type, default or NOT NULL are
        // not compared, and columns the script does not name are left in place.
        if (vm.hasMatch() && have >= 0 && have < vm.captured(1).toInt()) {
            m_conn.execute(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE VARCHAR(%3)")
                               .arg(sqlName(table), sqlName(column), vm.captured(1)));
            change(QStringLiteral("widened column %1.%2 to VARCHAR(%3)").arg(table, column, vm.captured(1)));
        }
    }
}

void SchemaUpgrader::createSequence(const QString& name, const QString& statement) {
    // An existing generator is left as it is, which keeps its current value; syncGenerators may
    // raise it later.
    if (exists(QStringLiteral("SELECT 1 FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = ?"), name))
        return;
    m_conn.execute(statement);
    change(QStringLiteral("created generator %1").arg(name));
}

// A missing index is created, and one that carries another fingerprint of ours is dropped and made
// again. The fingerprint in the index's description is what decides, so a changed column list is
// noticed without reading the index's columns.
void SchemaUpgrader::createIndex(const QString& name, const QString& statement) {
    const QString fp = fingerprint(statement);
    bool found = false;
    const QString desc = description(
        QStringLiteral("SELECT RDB$DESCRIPTION FROM RDB$INDICES WHERE RDB$INDEX_NAME = ?"), name, &found);
    if (found && (desc == fp || !desc.startsWith(QLatin1String(kFingerprintPrefix))))
        return;  // up to date, or an index that these scripts did not make
    // The index must not share a transaction with other metadata changes, as a failed build would
    // then put those at risk too.
    endBatch();
    try {
        if (found)
            m_conn.execute(QStringLiteral("DROP INDEX %1").arg(sqlName(name)));
        m_conn.execute(statement);
        // Written only after the index was made, so an index that could not be built has no
        // fingerprint and is tried again at the next upgrade.
        m_conn.execute(QStringLiteral("COMMENT ON INDEX %1 IS '%2'").arg(sqlName(name), fp));
        change(QStringLiteral("%1 index %2").arg(found ? QStringLiteral("recreated") : QStringLiteral("created"), name));
    } catch (const DbError& e) {
        ::Log::dbFailure(lcBackup(), e);
        // A failed index does not stop the upgrade; the remaining statements still run and the
        // caller finds the reason among the warnings.
        warn(QStringLiteral("index %1 not created: %2").arg(name, e.message()));
    }
}

// Unlike in createIndex, an error here is not caught and ends the whole upgrade through apply().
void SchemaUpgrader::dropIndex(const QString& name) {
    bool found = false;
    const QString desc = description(
        QStringLiteral("SELECT RDB$DESCRIPTION FROM RDB$INDICES WHERE RDB$INDEX_NAME = ?"), name, &found);
    if (!found || !desc.startsWith(QLatin1String(kFingerprintPrefix)))
        return;  // gone already, or an index that these scripts did not make
    m_conn.execute(QStringLiteral("DROP INDEX %1").arg(sqlName(name)));
    change(QStringLiteral("dropped index %1").arg(name));
}

// Looks in all scripts for unique indexes not yet in force and searches the present rows for
// values held more than once. All clashes are gathered before the error is thrown, so they can be
// put right in one go.
void SchemaUpgrader::checkUniqueIndexes(const QList<schema::Script>& scripts) {
    // The look-ups run on an attachment of their own: statements that an attachment has
    // prepared hold the indexes of their plans, and the upgrade may drop those indexes.
    Connection probe;
    probe.open(m_conn.params());
    QStringList clashes;
    for (const schema::Script& script : scripts) {
        for (const auto& st : SqlScript::split(script.text)) {
            const auto m = reUniqueIndex().match(SqlScript::withoutLeadingComments(st.text));
            if (!m.hasMatch())
                continue;
            const QString index = dbName(m.captured(1));
            const QString table = dbName(m.captured(2));
            // The flag is part of the test because an index of that name may exist without being
            // unique; the values must then still be checked before it is remade.
            if (!probe.select(QStringLiteral("SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = ? AND RDB$UNIQUE_FLAG = 1"), {index}).isEmpty())
                continue;  // in force already
            QStringList have;
            const db::RowSet cols = probe.select(
                QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = ?"), {table});
            for (int r = 0; r < cols.rowCount(); ++r)
                have.append(cols.value(r, 0).toString().trimmed());
            // The lists run in parallel, one entry per index column. For (CODE, NAME), `present`
            // becomes "CODE IS NOT NULL AND NAME IS NOT NULL" and `equal` becomes "CODE = ? AND
            // NAME = ?", with the values bound in the same order.
            QStringList columns, named, present, equal;
            // No columns at all means that the table does not exist yet.
            bool complete = !have.isEmpty();
            for (const QString& c : m.captured(3).split(u',')) {
                const QString column = dbName(c.trimmed());
                complete = complete && have.contains(column);
                columns.append(column);
                named.append(sqlName(column));
                present.append(named.last() + QStringLiteral(" IS NOT NULL"));
                equal.append(named.last() + QStringLiteral(" = ?"));
            }
            if (!complete)
                continue;  // a table or column still to be made holds no values yet
            const QString list = named.join(QStringLiteral(", "));
            // Rows with an empty (NULL) column never clash in a unique index.
            const db::RowSet dup = probe.select(QStringLiteral("SELECT %1, COUNT(*) FROM %2 WHERE %3 GROUP BY %1 HAVING COUNT(*) > 1 ORDER BY %1")
                                                     .arg(list, sqlName(table), present.join(QStringLiteral(" AND "))));
            // Each row is one clashing value: the key columns come first, and the count follows at
            // index columns.size().
            for (int r = 0; r < dup.rowCount(); ++r) {
                QVariantList key;
                QStringList shown;
                for (int c = 0; c < columns.size(); ++c) {
                    key.append(dup.value(r, c));
                    shown.append(QStringLiteral("'%1'").arg(dup.value(r, c).toString()));
                }
                QString rows = QStringLiteral("%1 rows").arg(dup.value(r, columns.size()).toLongLong());
                // With an AUTOID column the message names the rows themselves, such as "AUTOID 12,
                // 40"; otherwise it gives only their number.
                if (have.contains(QLatin1String("AUTOID"))) {
                    const db::RowSet keys = probe.select(QStringLiteral("SELECT AUTOID FROM %1 WHERE %2 ORDER BY AUTOID")
                                                              .arg(sqlName(table), equal.join(QStringLiteral(" AND "))), key);
                    QStringList ids;
                    for (int k = 0; k < keys.rowCount(); ++k)
                        ids.append(keys.value(k, 0).toString());
                    rows = QStringLiteral("AUTOID ") + ids.join(QStringLiteral(", "));
                }
                clashes.append(QStringLiteral("  %1.%2 = %3: %4").arg(table, columns.join(u','), shown.join(u','), rows));
            }
        }
    }
    if (!clashes.isEmpty())
        throw DbError(QStringLiteral("cannot upgrade: these values must be unique but are held by more than one row. "
                                     "Nothing was changed; give each row a value of its own and run upgrade again:\n") +
                      clashes.join(u'\n'));
}

void SchemaUpgrader::createRoutine(const QString& kind, const QString& name, const QString& statement) {
    // The description keeps two fingerprints: of the script's statement and of the source the
    // database stored for it (for an exception: its message). The object is made again when the
    // script changed, and also when someone altered the object in the database since.
    QString sql;
    // Each query returns the description in column 0 and the source or message in column 1, which
    // the code below relies on. The package condition keeps a packaged routine of the same name
    // from being taken for this one.
    if (kind == QLatin1String("EXCEPTION"))
        sql = QStringLiteral("SELECT RDB$DESCRIPTION, RDB$MESSAGE FROM RDB$EXCEPTIONS WHERE RDB$EXCEPTION_NAME = ?");
    else if (kind == QLatin1String("TRIGGER"))
        sql = QStringLiteral("SELECT RDB$DESCRIPTION, RDB$TRIGGER_SOURCE FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = ?");
    else if (kind == QLatin1String("PROCEDURE"))
        sql = QStringLiteral("SELECT RDB$DESCRIPTION, RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES "
                             "WHERE RDB$PROCEDURE_NAME = ? AND RDB$PACKAGE_NAME IS NULL");
    else
        sql = QStringLiteral("SELECT RDB$DESCRIPTION, RDB$FUNCTION_SOURCE FROM RDB$FUNCTIONS "
                             "WHERE RDB$FUNCTION_NAME = ? AND RDB$PACKAGE_NAME IS NULL");
    // Fingerprints what the database holds now, not what the script says. It is called before the
    // change to detect alterations and again afterwards to record the new state.
    auto stored = [&](bool* found) {
        const db::RowSet rs = m_conn.select(sql, {name});
        *found = !rs.isEmpty();
        if (!*found)
            return QString();
        return fingerprint(rs.value(0, 1).toString());
    };
    const QString wanted = fingerprint(statement);
    bool found = false;
    QString source = stored(&found);
    if (found) {
        const QString desc = m_conn.select(sql, {name}).value(0, 0).toString().trimmed();
        // The description reads "jy:", 20 digits, a slash and 20 more digits, 44 characters in
        // all; mid(3) drops the second prefix. Anything else there, even no description, makes the
        // routine be created again, so unlike an index it is replaced whoever made it.
        if (desc == wanted + u'/' + source.mid(3)) {
            // Being switched off does not show in the source, so a trigger with matching
            // fingerprints still needs this check.
            if (kind == QLatin1String("TRIGGER"))
                activateTrigger(name);
            return;
        }
    }
    m_conn.execute(statement);
    bool now = false;
    // Read back from the database, because it stores only part of the statement as the source; a
    // fingerprint of the script's text would not match at the next upgrade.
    source = stored(&now);
    m_conn.execute(QStringLiteral("COMMENT ON %1 %2 IS '%3/%4'").arg(kind, sqlName(name), wanted, source.mid(3)));
    change(QStringLiteral("%1 %2 %3").arg(found ? QStringLiteral("updated") : QStringLiteral("created"),
                                          kind.toLower(), name));
}

void SchemaUpgrader::createLogTriggers() {
    // Without the log table the triggers would have nowhere to write, so none are made.
    if (!exists(QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?"),
                QString::fromLatin1(schema::audit::kTable)))
        return;
    beginBatch(Batch::Metadata);
    // The columns of every user table in one read, by table.
    QHash<QString, QList<schema::audit::Column>> columnsOf;
    // Computed columns are left out. The fixed order by name keeps the generated trigger text, and
    // with it the fingerprint, the same from run to run.
    const db::RowSet cols = m_conn.select(QStringLiteral(
        "SELECT TRIM(RF.RDB$RELATION_NAME), TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, F.RDB$FIELD_SUB_TYPE, F.RDB$CHARACTER_LENGTH "
        "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
        "WHERE COALESCE(RF.RDB$SYSTEM_FLAG, 0) = 0 AND F.RDB$COMPUTED_SOURCE IS NULL "
        "ORDER BY RF.RDB$RELATION_NAME, RF.RDB$FIELD_NAME"));
    for (int r = 0; r < cols.rowCount(); ++r)
        columnsOf[cols.value(r, 0).toString().trimmed()].append(
            {cols.value(r, 1).toString().trimmed(), schema::audit::kindOf(cols.value(r, 2).toInt(), cols.value(r, 3).toInt()),
             cols.value(r, 4).toInt()});
    for (const schema::audit::LoggedTable& table : schema::audit::tables()) {
        const QList<schema::audit::Column> columns = columnsOf.value(table.name);
        // A logged table that this database does not have is passed over.
        if (columns.isEmpty())
            continue;
        // Goes through the same comparison as script routines, so a trigger is remade only when
        // its generated text or its stored source has changed.
        createRoutine(QStringLiteral("TRIGGER"), schema::audit::triggerName(table.name),
                      schema::audit::triggerStatement(table, columns));
    }
}

void SchemaUpgrader::activateTrigger(const QString& name) {
    // The database's rules are always on: a trigger left switched off (for example by an
    // import of an older version that ended without switching it on again) is switched on.
    const QVariant inactive = m_conn.scalar(QStringLiteral(
        "SELECT RDB$TRIGGER_INACTIVE FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = ?"), {name});
    // Only the value 1 counts as switched off; NULL converts to 0 and is taken as active.
    if (inactive.toInt() != 1)
        return;
    m_conn.execute(QStringLiteral("ALTER TRIGGER %1 ACTIVE").arg(sqlName(name)));
    change(QStringLiteral("activated trigger %1").arg(name));
}

// Raises generators that lag behind the highest stored key, as can happen when rows were put in
// with keys of their own. Only tables declared in the scripts and having a generator named GEN_
// plus the table name take part.
void SchemaUpgrader::syncGenerators() {
    for (const QString& table : std::as_const(m_tables)) {
        const QString gen = QStringLiteral("GEN_") + table.toUpper();
        if (!exists(QStringLiteral("SELECT 1 FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = ?"), gen))
            continue;
        const db::RowSet key = m_conn.select(QStringLiteral(
            "SELECT F.RDB$FIELD_TYPE, F.RDB$FIELD_SCALE FROM RDB$RELATION_FIELDS RF "
            "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
            "WHERE RF.RDB$RELATION_NAME = ? AND RF.RDB$FIELD_NAME = 'AUTOID'"), {table});
        // The table has no AUTOID column to compare with.
        if (key.isEmpty())
            continue;
        const int type = key.value(0, 0).toInt();
        if (type != 7 && type != 8 && type != 16)  // SMALLINT, INTEGER, BIGINT/NUMERIC
            continue;
        const QVariant maxKey = m_conn.scalar(QStringLiteral("SELECT MAX(AUTOID) FROM %1").arg(sqlName(table)));
        // MAX over an empty table is NULL; the generator then keeps its value.
        if (!maxKey.isValid() || maxKey.isNull())
            continue;
        const qint64 top = maxKey.toLongLong();
        // A step of 0 reads the generator without advancing it.
        const qint64 current = m_conn.scalar(QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(sqlName(gen))).toLongLong();
        // Generators are never moved back: with a highest key of 120, one standing at 95 is
        // restarted with 120, while one at 150 stays, so numbers already given out do not come
        // again.
        if (top > current) {
            m_conn.execute(QStringLiteral("ALTER SEQUENCE %1 RESTART WITH %2").arg(sqlName(gen)).arg(top));
            change(QStringLiteral("moved generator %1 to %2").arg(gen).arg(top));
        }
    }
}
