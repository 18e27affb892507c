#pragma once
// Internal layout of a RowSet: every row is packed into one byte vector.
// Per column: one tag byte (0 = NULL, 1 = value) followed, for a value, by
//   SmallInt, Integer: int32 | BigInt, Decimal (units): int64 | Double: double
//   Date: int32 Julian day | Time: int32 milliseconds | Timestamp: int32 Julian day + int32 ms
//   Boolean: one byte | Text, TextBlob (UTF-8), Blob: uint32 length + bytes
#include "RowSet.h"

#include <QHash>

#include <cstring>
#include <vector>

namespace db {

struct RowSet::Data {
    QVector<Column> columns;
    QHash<QString, int> index;  // upper-cased name → first column of that name
    std::vector<char> bytes;
    std::vector<size_t> rowStart;

    void setColumns(QVector<Column> cols);

    // Row building.
    void beginRow() { rowStart.push_back(bytes.size()); }
    void putNull() { bytes.push_back(0); }
    template <typename T>
    void putFixed(T v) {
        bytes.push_back(1);
        const size_t at = bytes.size();
        bytes.resize(at + sizeof(T));
        std::memcpy(bytes.data() + at, &v, sizeof(T));
    }
    void putBytes(const char* p, quint32 n) {
        bytes.push_back(1);
        const size_t at = bytes.size();
        bytes.resize(at + sizeof(quint32) + n);
        std::memcpy(bytes.data() + at, &n, sizeof(quint32));
        if (n)
            std::memcpy(bytes.data() + at + sizeof(quint32), p, n);
    }
    void putValue(const Column& c, const QVariant& v);

    // Position of a column's tag byte in a row.
    size_t locate(int row, int column) const;
    QVariant decode(const Column& c, size_t at) const;
    size_t rowEnd(int row) const { return row + 1 < int(rowStart.size()) ? rowStart[row + 1] : bytes.size(); }
};

size_t fixedSize(ColumnType t);

}  // namespace db
