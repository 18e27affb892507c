#pragma once
#include <QString>
#include <QVariant>
#include <QVector>

#include <memory>
#include <vector>

namespace db {

enum class ColumnType { Text, SmallInt, Integer, BigInt, Decimal, Double, Date, Time, Timestamp, Boolean, Blob, TextBlob };

struct Column {
    QString name;      // the alias as the statement gives it (upper case unless quoted)
    QString field;     // the underlying column name
    QString relation;  // the table it comes from (empty for expressions)
    ColumnType type = ColumnType::Text;
    int scale = 0;      // places of a Decimal
    int length = 0;     // declared length of text in characters
    bool nullable = true;
};

// A fetched result: rows packed compactly, values decoded only when asked for.
// Copies share the rows (copy-on-write).
//   Text → QString (never trimmed); SmallInt, Integer → int; BigInt, NUMERIC(n,0) → qint64;
//   Decimal → db::Decimal; Double → double; Date → QDate; Time → QTime; Timestamp → QDateTime;
//   Boolean → bool; Blob → QByteArray (read whole); TextBlob → QString; NULL → an invalid QVariant.
class RowSet {
public:
    RowSet();
    explicit RowSet(QVector<Column> columns);

    int rowCount() const;
    int columnCount() const;
    bool isEmpty() const { return rowCount() == 0; }
    const QVector<Column>& columns() const;
    // Case-insensitive lookup by name; -1 when missing.
    int indexOf(const QString& name) const;

    QVariant value(int row, int column) const;
    QVariant value(int row, const QString& name) const;  // invalid QVariant for unknown names
    bool isNull(int row, int column) const;
    // Typed shortcuts (null → default).
    QString text(int row, const QString& name) const;
    qint64 int64(int row, const QString& name) const;

    // Building (used by the layer and by tests): appends a row of values in column order.
    void appendRow(const QVariantList& values);
    void removeRow(int row);

    struct Data;
    Data& data();
    const Data& data() const;

private:
    std::shared_ptr<Data> d;
    void detach();
};

}  // namespace db
