#include "RowSetData.h"

#include "Decimal.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace db {

size_t fixedSize(ColumnType t) {
    switch (t) {
    case ColumnType::SmallInt:
    case ColumnType::Integer:
    case ColumnType::Date:
    case ColumnType::Time:
        return 4;
    case ColumnType::BigInt:
    case ColumnType::Decimal:
    case ColumnType::Double:
    case ColumnType::Timestamp:
        return 8;
    case ColumnType::Boolean:
        return 1;
    case ColumnType::Text:
    case ColumnType::TextBlob:
    case ColumnType::Blob:
        return 0;
    }
    return 0;
}

void RowSet::Data::setColumns(QVector<Column> cols) {
    columns = std::move(cols);
    index.clear();
    for (int i = 0; i < columns.size(); ++i) {
        const QString key = columns[i].name.toUpper();
        if (!index.contains(key))
            index.insert(key, i);
    }
}

size_t RowSet::Data::locate(int row, int column) const {
    size_t at = rowStart[row];
    for (int c = 0; c < column; ++c) {
        if (bytes[at] == 0) {
            ++at;
            continue;
        }
        ++at;
        const size_t f = fixedSize(columns[c].type);
        if (f) {
            at += f;
        } else {
            quint32 n;
            std::memcpy(&n, bytes.data() + at, sizeof n);
            at += sizeof n + n;
        }
    }
    return at;
}

namespace {
template <typename T>
T readAt(const std::vector<char>& b, size_t at) {
    T v;
    std::memcpy(&v, b.data() + at, sizeof(T));
    return v;
}
}  // namespace

QVariant RowSet::Data::decode(const Column& c, size_t at) const {
    if (bytes[at] == 0)
        return QVariant();
    ++at;
    switch (c.type) {
    case ColumnType::SmallInt:
    case ColumnType::Integer:
        return readAt<qint32>(bytes, at);
    case ColumnType::BigInt:
        return readAt<qint64>(bytes, at);
    case ColumnType::Decimal:
        return QVariant::fromValue(Decimal(readAt<qint64>(bytes, at), c.scale));
    case ColumnType::Double:
        return readAt<double>(bytes, at);
    case ColumnType::Date:
        return QDate::fromJulianDay(readAt<qint32>(bytes, at));
    case ColumnType::Time:
        return QTime::fromMSecsSinceStartOfDay(readAt<qint32>(bytes, at));
    case ColumnType::Timestamp:
        return QDateTime(QDate::fromJulianDay(readAt<qint32>(bytes, at)),
                         QTime::fromMSecsSinceStartOfDay(readAt<qint32>(bytes, at + 4)));
    case ColumnType::Boolean:
        return bytes[at] != 0;
    case ColumnType::Text:
    case ColumnType::TextBlob: {
        const quint32 n = readAt<quint32>(bytes, at);
        return QString::fromUtf8(bytes.data() + at + 4, n);
    }
    case ColumnType::Blob: {
        const quint32 n = readAt<quint32>(bytes, at);
        return QByteArray(bytes.data() + at + 4, n);
    }
    }
    return QVariant();
}

void RowSet::Data::putValue(const Column& c, const QVariant& v) {
    if (!v.isValid() || v.isNull()) {
        putNull();
        return;
    }
    switch (c.type) {
    case ColumnType::SmallInt:
    case ColumnType::Integer:
        putFixed<qint32>(v.toInt());
        return;
    case ColumnType::BigInt:
        putFixed<qint64>(v.toLongLong());
        return;
    case ColumnType::Decimal: {
        Decimal d;
        if (v.canConvert<Decimal>() && v.metaType() == QMetaType::fromType<Decimal>())
            d = v.value<Decimal>();
        else if (v.metaType().id() == QMetaType::Double)
            d = Decimal::fromDouble(v.toDouble(), c.scale);
        else
            d = Decimal::parse(v.toString()).value_or(Decimal());
        putFixed<qint64>(d.rescaled(c.scale).units());
        return;
    }
    case ColumnType::Double:
        putFixed<double>(v.metaType() == QMetaType::fromType<Decimal>() ? v.value<Decimal>().toDouble() : v.toDouble());
        return;
    case ColumnType::Date:
        putFixed<qint32>(static_cast<qint32>(v.toDate().toJulianDay()));
        return;
    case ColumnType::Time:
        putFixed<qint32>(v.toTime().msecsSinceStartOfDay());
        return;
    case ColumnType::Timestamp: {
        const QDateTime dt = v.toDateTime();
        const qint64 packed = (static_cast<qint64>(dt.time().msecsSinceStartOfDay()) << 32) |
                              static_cast<quint32>(static_cast<qint32>(dt.date().toJulianDay()));
        putFixed<qint64>(packed);
        return;
    }
    case ColumnType::Boolean:
        putFixed<char>(v.toBool() ? 1 : 0);
        return;
    case ColumnType::Text:
    case ColumnType::TextBlob: {
        const QByteArray u = v.toString().toUtf8();
        putBytes(u.constData(), static_cast<quint32>(u.size()));
        return;
    }
    case ColumnType::Blob: {
        const QByteArray b = v.toByteArray();
        putBytes(b.constData(), static_cast<quint32>(b.size()));
        return;
    }
    }
}

RowSet::RowSet() : d(std::make_shared<Data>()) {}

RowSet::RowSet(QVector<Column> columns) : d(std::make_shared<Data>()) {
    d->setColumns(std::move(columns));
}

void RowSet::detach() {
    if (d.use_count() > 1)
        d = std::make_shared<Data>(*d);
}

RowSet::Data& RowSet::data() {
    detach();
    return *d;
}
const RowSet::Data& RowSet::data() const {
    return *d;
}

int RowSet::rowCount() const {
    return static_cast<int>(d->rowStart.size());
}
int RowSet::columnCount() const {
    return static_cast<int>(d->columns.size());
}
const QVector<Column>& RowSet::columns() const {
    return d->columns;
}
int RowSet::indexOf(const QString& name) const {
    return d->index.value(name.toUpper(), -1);
}

QVariant RowSet::value(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return QVariant();
    return d->decode(d->columns[column], d->locate(row, column));
}

QVariant RowSet::value(int row, const QString& name) const {
    return value(row, indexOf(name));
}

bool RowSet::isNull(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return true;
    return d->bytes[d->locate(row, column)] == 0;
}

QString RowSet::text(int row, const QString& name) const {
    const QVariant v = value(row, name);
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>().toString();
    return v.toString();
}

qint64 RowSet::int64(int row, const QString& name) const {
    const QVariant v = value(row, name);
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>().toInt64();
    return v.toLongLong();
}

void RowSet::appendRow(const QVariantList& values) {
    Data& x = data();
    x.beginRow();
    for (int c = 0; c < x.columns.size(); ++c)
        x.putValue(x.columns[c], c < values.size() ? values[c] : QVariant());
}

void RowSet::removeRow(int row) {
    if (row < 0 || row >= rowCount())
        return;
    Data& x = data();
    const size_t b = x.rowStart[row];
    const size_t e = x.rowEnd(row);
    const size_t n = e - b;
    x.bytes.erase(x.bytes.begin() + b, x.bytes.begin() + e);
    x.rowStart.erase(x.rowStart.begin() + row);
    for (size_t i = row; i < x.rowStart.size(); ++i)
        x.rowStart[i] -= n;
}

}  // namespace db
