#pragma once
#include "client/framework/DatasetDef.h"
#include "db/RowSet.h"

#include <QSet>
#include <QStringList>
#include <QVariantMap>
#include <QVector>

namespace db {
class Connection;
}
class EditRecord;

// The lines of one master record (a workshop visit's parts and labour), held in memory while
// the master is edited and stored together with it. Lines are linked to their master by a
// link column (PCODE) and keyed by a text the client makes (a GUID in braces), so a new line
// has its key before it is stored. Storing writes the deletes of removed lines, the updates
// of changed lines and the inserts of new ones; every stored line takes the master's link.
class DetailLines {
public:
    DetailLines() = default;
    // `def`: the line table's data set (key column `def.key`); `linkColumn`: the column of the
    // line table that names the master.
    DetailLines(const DatasetDef& def, const QString& linkColumn);

    // A new line key: a GUID in its usual text form, "{6F9619FF-8B86-D011-B42D-00CF4FC964FF}".
    static QString newKey();

    // Reads the lines of `link` (none for an empty link). Throws db::DbError.
    void load(db::Connection& con, const QVariant& link);

    int count() const { return int(m_lines.size()); }
    const QVector<db::Column>& columns() const { return m_columns; }
    bool hasColumn(const QString& column) const;
    QVariant value(int line, const QString& column) const;
    void setValue(int line, const QString& column, const QVariant& v);
    QVariant key(int line) const { return value(line, m_def.key); }

    // Appends a new line with a new key; returns its position.
    int append();
    // Removes a line (a stored one is deleted when the lines are stored next).
    void remove(int line);
    // Removes every line.
    void removeAll();
    // Something to store: a new, changed or removed line.
    bool isChanged() const;

    // Writes the changes with `link` in every stored line. Throws db::DbError; the caller's
    // transaction decides (see saveWithMaster).
    void apply(db::Connection& con, const QVariant& link);

    // The lines as a result set with the table's columns (printing, the view).
    db::RowSet rows() const;

private:
    struct Line {
        QVariantMap values;  // upper-case column → value
        QSet<QString> touched;
        bool stored = false;  // exists in the table
    };
    QStringList writable() const;

    DatasetDef m_def;
    QString m_link;
    QVector<db::Column> m_columns;
    QVector<Line> m_lines;
    QVariantList m_removed;  // keys of stored lines removed since the last load or store
    QVariant m_storedLink;  // the link the stored lines carry
};

// Stores a master record and its lines in one transaction (joining one already open): the
// master first, then its lines with the master's `linkColumn`. When anything fails both the
// record and the lines are left as they were before and the error is rethrown, so a second
// try writes everything again. Throws db::DbError.
void saveWithLines(db::Connection& con, EditRecord& master, DetailLines& lines, const QString& linkColumn);
