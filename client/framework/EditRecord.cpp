/*
 * Holds one database row as values keyed by upper-case column name, plus the set of names set
 * since the last load, start or save. load() fills the column list that the write check and save()
 * walk, so it has to run before save() can write a value. save() inserts or updates depending on
 * whether load() found a row.
 */
#include "client/framework/EditRecord.h"

#include "db/Connection.h"

EditRecord::EditRecord(const DatasetDef& def) : m_def(def) {}

void EditRecord::load(db::Connection& con, const QString& key) {
    // Blank text and "-1" both query for "-1"; when no row matches, the columns are still filled
    // and the next save() inserts.
    const QString k = key.trimmed();
    const QVariant keyValue = k == QStringLiteral("-1") || k.isEmpty() ? QVariant(QStringLiteral("-1")) : QVariant(k);
    const db::SqlWhere sql = m_def.editStatement(keyValue);
    const db::RowSet rows = con.select(sql.text, sql.params);
    m_columns = rows.columns();
    m_values.clear();
    m_touched.clear();
    m_new = rows.isEmpty();
    if (!rows.isEmpty())
        for (int c = 0; c < rows.columnCount(); ++c)
            m_values.insert(m_columns[c].name.toUpper(), rows.value(0, c));
    m_loaded = true;
}

void EditRecord::startNew() {
    // The columns of the last load() stay, since save() picks what to write from them.
    m_values.clear();
    m_touched.clear();
    m_new = true;
}

bool EditRecord::hasColumn(const QString& name) const {
    return column(name) != nullptr;
}

const db::Column* EditRecord::column(const QString& name) const {
    for (const db::Column& c : m_columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

bool EditRecord::isWritable(const QString& name) const {
    const db::Column* c = column(name);
    if (!c)
        return false;
    if (c->name.compare(m_def.key, Qt::CaseInsensitive) == 0 || m_def.isDisplayOnly(c->name))
        return false;
    // A joined column (other relation) or an aliased one (field differs from name) is refused.
    return c->relation.compare(m_def.table, Qt::CaseInsensitive) == 0 &&
           c->field.compare(c->name, Qt::CaseInsensitive) == 0;
}

QStringList EditRecord::writableColumns() const {
    QStringList out;
    for (const db::Column& c : m_columns)
        if (isWritable(c.name))
            out << c.name;
    return out;
}

void EditRecord::setValue(const QString& name, const QVariant& v) {
    const QString k = name.toUpper();
    // The name counts as touched even when the value is unchanged.
    m_values.insert(k, v);
    m_touched.insert(k);
}

QVariant EditRecord::save(db::Connection& con) {
    QStringList cols;
    QVariantList params;
    for (const QString& c : writableColumns())
        if (isTouched(c)) {
            cols << u'"' + c + u'"';
            params << value(c);
        }
    const QString table = m_def.table;
    if (m_new) {
        QString sql;
        if (cols.isEmpty())
            sql = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" DEFAULT VALUES RETURNING ") + m_def.key;
        else
            sql = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + cols.join(u',') + QStringLiteral(") VALUES (") +
                  db::SqlWhere::placeholders(cols.size()) + QStringLiteral(") RETURNING ") + m_def.key;
        const db::RowSet r = con.select(sql, params);
        const QVariant newKey = r.value(0, 0);
        m_values.insert(m_def.key.toUpper(), newKey);
        // This follows the statement, not a commit: a caller that rolls back must restore the
        // record, or the next save() updates a missing row.
        m_new = false;
        m_touched.clear();
        return newKey;
    }
    if (!cols.isEmpty()) {
        QStringList sets;
        for (const QString& c : cols)
            sets << c + QStringLiteral("=?");
        // The key goes last to match the placeholders: SET "A"=?,"B"=? WHERE key=?.
        params << key();
        con.execute(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + sets.join(u',') + QStringLiteral(" WHERE ") +
                        m_def.key + QStringLiteral("=?"),
                    params);
    }
    m_touched.clear();
    return key();
}
