#pragma once
#include "client/framework/DatasetDef.h"
#include "db/RowSet.h"

#include <QSet>
#include <QVariantMap>

namespace db {
class Connection;
}

// One record of a data set being viewed, added or edited. Saving writes one INSERT or UPDATE
// located by the key alone, with the writable columns the edit touched (the database keeps
// its defaults and the columns its rules maintain); the last save wins.
class EditRecord {
public:
    explicit EditRecord(const DatasetDef& def = DatasetDef());

    // Loads the row with this key; a key of "-1" (or none found) gives an empty record that
    // still knows its columns. Throws db::DbError.
    void load(db::Connection& con, const QString& key);
    // Starts a new record (after "保存并添加").
    void startNew();

    bool isNew() const { return m_new; }
    bool isLoaded() const { return m_loaded; }
    const DatasetDef& definition() const { return m_def; }
    const QVector<db::Column>& columns() const { return m_columns; }
    bool hasColumn(const QString& name) const;
    const db::Column* column(const QString& name) const;
    // Written columns: of the data set's table, not the key, not display-only.
    bool isWritable(const QString& name) const;
    QStringList writableColumns() const;

    QVariant value(const QString& name) const { return m_values.value(name.toUpper()); }
    void setValue(const QString& name, const QVariant& v);
    bool isTouched(const QString& name) const { return m_touched.contains(name.toUpper()); }
    QVariant key() const { return value(m_def.key); }

    // INSERT ... RETURNING key, or UPDATE ... WHERE key=?. Returns the key. Throws db::DbError.
    QVariant save(db::Connection& con);

private:
    DatasetDef m_def;
    QVector<db::Column> m_columns;
    QVariantMap m_values;  // upper-case column name → value
    QSet<QString> m_touched;
    bool m_new = true;
    bool m_loaded = false;
};
