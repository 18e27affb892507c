/*
 * Stores and reads the packed rows behind a RowSet. A new row is encoded value by value into a
 * Builder, then copied into space from allocRow; a read walks the row with locate to the wanted
 * column and hands that position to decode. Rows carry no column offsets or types, so fixedSize,
 * putValue and decode must agree on the width of each type. Changes go through the non-const
 * data(), which first gives this RowSet its own copy if the rows are shared.
 */
#include "db/RowSetData.h"

#include "db/Decimal.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <sys/mman.h>

#include <cstdlib>
#include <new>

namespace db {

// Bytes that follow the tag of a value; 0 means a uint32 length and that many bytes. A width that
// differs from what putValue writes would make locate misread the later columns of the row.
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

// Has to run before rows are added, as stored rows are decoded by these columns. Of names equal
// apart from case the first wins: for ID, NAME, id the key ID gives 0.
void RowSet::Data::setColumns(QVector<Column> cols) {
    columns = std::move(cols);
    index.clear();
    for (int i = 0; i < columns.size(); ++i) {
        const QString key = columns[i].name.toUpper();
        if (!index.contains(key))
            index.insert(key, i);
    }
}

// Row pointers lead into the blocks of the other object, so they cannot simply be copied. Only
// listed rows are packed, which leaves behind the bytes of removed ones.
RowSet::Data::Data(const Data& other) : columns(other.columns), index(other.index) {
    // A deep copy: the rows are packed again into one block of the copy.
    size_t total = 0;
    std::vector<size_t> lengths;
    lengths.reserve(other.rows.size());
    for (size_t r = 0; r < other.rows.size(); ++r) {
        // Asking for the column after the last one gives the end of the row. Integer 7, NULL and
        // Text "ab" take 5 + 1 + 7 = 13 bytes.
        const char* end = other.locate(int(r), int(columns.size()));
        lengths.push_back(size_t(end - other.rows[r]));
        total += lengths.back();
    }
    rows.reserve(other.rows.size());
    for (size_t r = 0; r < other.rows.size(); ++r) {
        char* p = allocRow(lengths[r]);
        if (lengths[r])
            std::memcpy(p, other.rows[r], lengths[r]);
    }
    (void)total;
}

// The returned bytes are not initialised, yet the row is already listed, so the caller must fill
// them before anything reads it. Earlier rows stay valid when a block is added: the vector may
// move its Block entries, but not the memory they own.
char* RowSet::Data::allocRow(size_t size) {
    if (blocks.empty() || blocks.back().size - blocks.back().used < size) {
        // Blocks grow from 64 KiB to 4 MiB; the large ones ask for huge pages, so filling a big
        // result costs few page faults.
        constexpr size_t kFirst = size_t(1) << 16, kLargest = size_t(1) << 22, kHuge = size_t(1) << 21;
        size_t want = blocks.empty() ? kFirst : std::min(kLargest, blocks.back().size * 2);
        // A row larger than the next step gets a block of its own size; after a 5 MiB row the
        // growth returns to 4 MiB.
        want = std::max(want, size);
        Block b;
        b.size = want;
        // The size must be a multiple of the alignment for aligned_alloc, so a block of odd size
        // goes to malloc below, as does one whose aligned allocation failed. FreeDeleter suits
        // both, since both are released with free.
        if (want >= kHuge && want % kHuge == 0) {
            void* mem = std::aligned_alloc(kHuge, want);
            if (mem) {
#ifdef MADV_HUGEPAGE
                // Only a hint: the block is usable whether or not the kernel follows it, so the
                // result is not checked.
                madvise(mem, want, MADV_HUGEPAGE);
#endif
                b.bytes.reset(static_cast<char*>(mem));
            }
        }
        if (!b.bytes)
            b.bytes.reset(static_cast<char*>(std::malloc(want)));
        if (!b.bytes)
            throw std::bad_alloc();
        blocks.push_back(std::move(b));
    }
    Block& b = blocks.back();
    char* p = b.bytes.get() + b.used;
    b.used += size;
    rows.push_back(p);
    return p;
}

// Checks no bounds; callers do. The cost grows with the column number, because every earlier
// column has to be stepped over.
const char* RowSet::Data::locate(int row, int column) const {
    const char* at = rows[size_t(row)];
    for (int c = 0; c < column; ++c) {
        if (*at == 0) {
            ++at;
            continue;
        }
        ++at;
        const size_t f = fixedSize(columns[c].type);
        if (f) {
            at += f;
        } else {
            quint32 n;
            std::memcpy(&n, at, sizeof n);
            at += sizeof n + n;
        }
    }
    return at;
}

namespace {
// Values follow each other without padding and may start at any address, so they are copied out
// instead of being read through a cast pointer.
template <typename T>
T readAt(const char* at) {
    T v;
    std::memcpy(&v, at, sizeof(T));
    return v;
}
}  // namespace

QVariant RowSet::Data::decode(const Column& c, const char* at) {
    if (*at == 0)
        return QVariant();
    ++at;
    switch (c.type) {
    case ColumnType::SmallInt:
    case ColumnType::Integer:
        return readAt<qint32>(at);
    case ColumnType::BigInt:
        return readAt<qint64>(at);
    case ColumnType::Decimal:
        // The row holds only the units; the places come from the column. Units 1250 with scale 2
        // read as 12.50, so changing the scale of a filled column would change its values.
        return QVariant::fromValue(Decimal(readAt<qint64>(at), c.scale));
    case ColumnType::Double:
        return readAt<double>(at);
    case ColumnType::Date:
        return QDate::fromJulianDay(readAt<qint32>(at));
    case ColumnType::Time:
        return QTime::fromMSecsSinceStartOfDay(readAt<qint32>(at));
    case ColumnType::Timestamp:
        return QDateTime(QDate::fromJulianDay(readAt<qint32>(at)), QTime::fromMSecsSinceStartOfDay(readAt<qint32>(at + 4)));
    case ColumnType::Boolean:
        return *at != 0;
    case ColumnType::Text:
    case ColumnType::TextBlob: {
        const quint32 n = readAt<quint32>(at);
        // The text is converted into memory of its own, so the result outlives the block.
        return QString::fromUtf8(at + 4, n);
    }
    case ColumnType::Blob: {
        const quint32 n = readAt<quint32>(at);
        return QByteArray(at + 4, n);
    }
    }
    return QVariant();
}

void RowSet::Data::Builder::putValue(const Column& c, const QVariant& v) {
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
        // A Decimal loses its places toward zero here: 12.90 is stored as 12.
        putFixed<qint64>(v.metaType() == QMetaType::fromType<Decimal>() ? v.value<Decimal>().toInt64() : v.toLongLong());
        return;
    // Whatever the source, the value is brought to the column's scale, as decode relies on it.
    // With scale 2, Decimal 12.345 becomes 1235 units; an int 12 goes through its text "12" and
    // becomes 1200. Text that parse rejects is stored as 0, not as NULL.
    case ColumnType::Decimal: {
        Decimal d;
        if (v.metaType() == QMetaType::fromType<Decimal>())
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
        // The day takes the low half and the milliseconds the high half; on a little-endian
        // machine the day then comes first, where decode reads it. 2000-01-01 01:00 packs day
        // 2451545 and 3600000 ms. The cast to quint32 keeps a negative day from spreading its sign
        // bits over the time.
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
        // The length counts UTF-8 bytes, not characters: "é" is stored with length 2.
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

// Both constructors create a Data, and the methods use d without a check. A moved-from RowSet has
// none and must be assigned before it is used again.
RowSet::RowSet() : d(std::make_shared<Data>()) {}

RowSet::RowSet(QVector<Column> columns) : d(std::make_shared<Data>()) {
    d->setColumns(std::move(columns));
}

void RowSet::detach() {
    if (d.use_count() > 1)
        d = std::make_shared<Data>(*d);
}

// May copy all rows, even if the caller only reads. Do not keep the reference across a copy of the
// RowSet: both would then share the Data, and a write through it would show in both.
RowSet::Data& RowSet::data() {
    detach();
    return *d;
}
const RowSet::Data& RowSet::data() const {
    return *d;
}

int RowSet::rowCount() const {
    return static_cast<int>(d->rows.size());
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

// The range check has to come first, as locate has none. It also covers the -1 that indexOf gives
// for an unknown name.
QVariant RowSet::value(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return QVariant();
    return Data::decode(d->columns[column], d->locate(row, column));
}

QVariant RowSet::value(int row, const QString& name) const {
    return value(row, indexOf(name));
}

// Reads just the tag byte, so a large text or blob is not decoded. A position out of range counts
// as NULL.
bool RowSet::isNull(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return true;
    return *d->locate(row, column) == 0;
}

QString RowSet::text(int row, const QString& name) const {
    const QVariant v = value(row, name);
    // Keeps the stored places, so 1250 units with scale 2 give "12.50". NULL and unknown names end
    // as an empty string.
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
    Data::Builder b;
    // Runs over the columns, not the values: missing values become NULL and surplus ones are
    // ignored, so every row has an entry for each column, as locate requires.
    for (int c = 0; c < x.columns.size(); ++c)
        b.putValue(x.columns[c], c < values.size() ? values[c] : QVariant());
    x.addRow(b);
}

void RowSet::removeRow(int row) {
    // Checked before data(), so a call that removes nothing does not copy shared rows.
    if (row < 0 || row >= rowCount())
        return;
    Data& x = data();
    // Drops only the pointer; the bytes stay in their block until the Data goes. Later rows move
    // down by one index.
    x.rows.erase(x.rows.begin() + row);
}

}  // namespace db
