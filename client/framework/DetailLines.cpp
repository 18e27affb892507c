/*
 * Keeps a master record's lines in memory between load and apply. Edits mark columns as touched
 * and removals remember keys; apply turns these marks into DELETE, UPDATE and INSERT statements.
 * load must come first, because its result columns decide what apply may write. saveWithLines
 * saves master and lines in one transaction and restores both objects on failure.
 */
#include "client/framework/DetailLines.h"

#include "db/Connection.h"
#include "client/framework/EditRecord.h"
#include "db/Transaction.h"

#include <QUuid>

DetailLines::DetailLines(const DatasetDef& def, const QString& linkColumn) : m_def(def), m_link(linkColumn.toUpper()) {}

QString DetailLines::newKey() {
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

void DetailLines::load(db::Connection& con, const QVariant& link) {
    const QString linkText = link.toString().trimmed();
    // The query runs even for an empty link, because its columns are needed by hasColumn and
    // writable; its rows are then ignored.
    db::SqlWhere sql = m_def.listStatement(db::SqlWhere(QStringLiteral(" AND A.") + m_link + QStringLiteral("=?"),
                                                        {linkText.isEmpty() ? QVariant(QString()) : link}));
    const db::RowSet rows = con.select(sql.text, sql.params);
    m_columns = rows.columns();
    m_lines.clear();
    m_removed.clear();
    m_storedLink = link;
    if (linkText.isEmpty())
        return;
    for (int r = 0; r < rows.rowCount(); ++r) {
        Line l;
        l.stored = true;
        for (int c = 0; c < rows.columnCount(); ++c)
            l.values.insert(m_columns[c].name.toUpper(), rows.value(r, c));
        m_lines << l;
    }
}

bool DetailLines::hasColumn(const QString& column) const {
    for (const db::Column& c : m_columns)
        if (c.name.compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QVariant DetailLines::value(int line, const QString& column) const {
    if (line < 0 || line >= m_lines.size())
        return QVariant();
    return m_lines[line].values.value(column.toUpper());
}

void DetailLines::setValue(int line, const QString& column, const QVariant& v) {
    if (line < 0 || line >= m_lines.size())
        return;
    const QString k = column.toUpper();
    m_lines[line].values.insert(k, v);
    // Marked even if the value is the same, so the next apply writes it.
    m_lines[line].touched.insert(k);
}

int DetailLines::append() {
    Line l;
    // The key is made here, so a new line can be identified before it is saved.
    l.values.insert(m_def.key.toUpper(), newKey());
    m_lines << l;
    return int(m_lines.size()) - 1;
}

void DetailLines::remove(int line) {
    if (line < 0 || line >= m_lines.size())
        return;
    // Only a line already in the table needs a DELETE; one appended and removed before saving
    // leaves no trace.
    if (m_lines[line].stored)
        m_removed << key(line);
    m_lines.remove(line);
}

void DetailLines::removeAll() {
    while (!m_lines.isEmpty())
        remove(int(m_lines.size()) - 1);
}

bool DetailLines::isChanged() const {
    if (!m_removed.isEmpty())
        return true;
    for (const Line& l : m_lines)
        if (!l.stored || !l.touched.isEmpty())
            return true;
    return false;
}

QStringList DetailLines::writable() const {
    QStringList out;
    // Joined columns fail the table test and renamed ones the name test, so neither is written.
    for (const db::Column& c : m_columns)
        if (c.relation.compare(m_def.table, Qt::CaseInsensitive) == 0 && c.field.compare(c.name, Qt::CaseInsensitive) == 0 &&
            c.name.compare(m_def.key, Qt::CaseInsensitive) != 0)
            out << c.name.toUpper();
    return out;
}

void DetailLines::apply(db::Connection& con, const QVariant& link) {
    const QString table = m_def.table;
    const QString keyColumn = m_def.key.toUpper();
    for (const QVariant& k : std::as_const(m_removed))
        con.execute(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ") + keyColumn + QStringLiteral("=?"), {k});
    const bool relinked = link.toString() != m_storedLink.toString();
    const QStringList columns = writable();
    for (Line& l : m_lines) {
        // Not marked as touched: a stored line writes its link only when it differs from the
        // loaded one. Loaded under 7 and applied with 7, an untouched line sends no statement;
        // applied with 9, it updates just the link column, if writable.
        l.values.insert(m_link, link);
        QStringList names;
        QVariantList params;
        for (const QString& c : columns)
            if (!l.stored || l.touched.contains(c) || (c == m_link && relinked)) {
                names << u'"' + c + u'"';
                params << l.values.value(c);
            }
        if (!l.stored) {
            // writable() leaves the key out, so the INSERT adds it here.
            names.prepend(u'"' + keyColumn + u'"');
            params.prepend(l.values.value(keyColumn));
            con.execute(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + names.join(u',') +
                            QStringLiteral(") VALUES (") + db::SqlWhere::placeholders(int(names.size())) + u')',
                        params);
        } else if (!names.isEmpty()) {
            QStringList sets;
            for (const QString& n : std::as_const(names))
                sets << n + QStringLiteral("=?");
            // The key goes last because its placeholder follows those of SET.
            params << l.values.value(keyColumn);
            con.execute(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + sets.join(u',') + QStringLiteral(" WHERE ") +
                            keyColumn + QStringLiteral("=?"),
                        params);
        }
        l.stored = true;
        l.touched.clear();
    }
    m_removed.clear();
    m_storedLink = link;
}

db::RowSet DetailLines::rows() const {
    db::RowSet out(m_columns);
    for (const Line& l : m_lines) {
        QVariantList values;
        for (const db::Column& c : m_columns)
            values << l.values.value(c.name.toUpper());
        out.appendRow(values);
    }
    return out;
}

void saveWithLines(db::Connection& con, EditRecord& master, DetailLines& lines, const QString& linkColumn) {
    // save and apply alter the objects before the commit. Without these copies, a new line would
    // count as stored after a failure, and the next attempt would send an UPDATE for a missing
    // row.
    const EditRecord masterBefore = master;
    const DetailLines linesBefore = lines;
    try {
        db::Transaction tx(con, {.join = true});
        master.save(con);
        // Read after the master is saved, so the lines get the link value it has then.
        lines.apply(con, master.value(linkColumn));
        tx.commit();
    } catch (...) {
        master = masterBefore;
        lines = linesBefore;
        throw;
    }
}
