#pragma once
// Internal layout of a RowSet. Rows are packed into large blocks that never move, so a big
// result is read without re-copying what was already fetched.
// Per column: one tag byte (0 = NULL, 1 = value) followed, for a value, by
//   SmallInt, Integer: int32 | BigInt, Decimal (units): int64 | Double: double
//   Date: int32 Julian day | Time: int32 milliseconds | Timestamp: int32 Julian day + int32 ms
//   Boolean: one byte | Text, TextBlob (UTF-8), Blob: uint32 length + bytes
#include "db/RowSet.h"

#include <QHash>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace db {

struct RowSet::Data {
    QVector<Column> columns;
    QHash<QString, int> index;  // upper-cased name → first column of that name

    struct FreeDeleter {
        void operator()(char* p) const { std::free(p); }
    };
    struct Block {
        std::unique_ptr<char, FreeDeleter> bytes;
        size_t size = 0;
        size_t used = 0;
    };
    std::vector<Block> blocks;
    std::vector<const char*> rows;  // start of each row inside a block

    Data() = default;
    Data(const Data& other);
    Data& operator=(const Data&) = delete;

    void setColumns(QVector<Column> cols);
    // Space for a new row of exactly `size` bytes, registered as the last row.
    char* allocRow(size_t size);

    // Building a row whose size is not known in advance.
    struct Builder {
        std::vector<char> bytes;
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
    };
    void addRow(const Builder& b) {
        char* p = allocRow(b.bytes.size());
        if (!b.bytes.empty())
            std::memcpy(p, b.bytes.data(), b.bytes.size());
    }

    // Position of a column's tag byte in a row.
    const char* locate(int row, int column) const;
    static QVariant decode(const Column& c, const char* at);
};

size_t fixedSize(ColumnType t);

}  // namespace db
