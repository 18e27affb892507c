/*
 * Builds spreadsheet files for tests from lists of cells with 1-based rows and columns. The newer
 * Excel format goes through libxlsxwriter, and writeZip() packs arbitrary parts into a zip. The
 * older .xls files are assembled byte by byte: sheet and workbook records are put together into
 * one stream, which compoundDocument() wraps in sectors, tables and a directory before writeFile()
 * stores it. In the .xls path the order matters, since sheets collect the strings and formats that
 * the workbook part must list, and many positions are computed before the bytes they point to are
 * written.
 */
#include "tests/support/SheetFixtures.h"

#include <QFile>
#include <QHash>
#include <QStringEncoder>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <minizip/zip.h>
#include <vector>
#include <xlsxwriter.h>

namespace fixtures {

// Replaces an existing file; true only when the file opens and takes all the bytes.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// ---------------------------------------------------------------------------------------------
// Excel 2007+ through libxlsxwriter

namespace {

// The formats of one workbook. libxlsxwriter owns them and frees them in workbook_close(), so
// nothing is released here and no pointer may be used after the close.
struct XlsxFormats {
    lxw_workbook* book;
    std::map<QString, lxw_format*> custom;
    lxw_format* date = nullptr;
    lxw_format* dateTime = nullptr;
    lxw_format* time = nullptr;
    lxw_format* bold = nullptr;

    explicit XlsxFormats(lxw_workbook* b) : book(b) {
        date = workbook_add_format(book);
        format_set_num_format_index(date, 14);  // the built-in short date
        dateTime = workbook_add_format(book);
        format_set_num_format(dateTime, "yyyy-mm-dd hh:mm:ss");
        time = workbook_add_format(book);
        format_set_num_format(time, "hh:mm:ss");
        bold = workbook_add_format(book);
        format_set_bold(bold);
    }
    // Cells with the same code share one format; otherwise a large grid would add a format for
    // each cell.
    lxw_format* forCode(const QString& code) {
        auto it = custom.find(code);
        if (it != custom.end())
            return it->second;
        lxw_format* f = workbook_add_format(book);
        format_set_num_format(f, code.toUtf8().constData());
        custom[code] = f;
        return f;
    }
};

// With timeOnly the date fields stay 0, which the library takes as a time without a date: 12:00 is
// stored as 0.5. Milliseconds are not carried over.
lxw_datetime toLxw(const QDateTime& dt, bool timeOnly) {
    lxw_datetime out{};
    if (!timeOnly) {
        out.year = dt.date().year();
        out.month = dt.date().month();
        out.day = dt.date().day();
    }
    out.hour = dt.time().hour();
    out.min = dt.time().minute();
    out.sec = dt.time().second();
    return out;
}

bool writeXlsxCell(lxw_worksheet* ws, XlsxFormats& formats, const Cell& c) {
    // Cells count from 1, the library from 0.
    const lxw_row_t row = static_cast<lxw_row_t>(c.row - 1);
    const lxw_col_t col = static_cast<lxw_col_t>(c.column - 1);
    // Null means that the cell brings no format code: dates and times then get the defaults of
    // XlsxFormats, numbers the library's general format.
    lxw_format* own = c.format.isEmpty() ? nullptr : formats.forCode(c.format);
    lxw_error rc = LXW_NO_ERROR;
    switch (c.kind) {
    case Cell::Text:
        rc = worksheet_write_string(ws, row, col, c.text.toUtf8().constData(), nullptr);
        break;
    case Cell::Number:
        rc = worksheet_write_number(ws, row, col, c.number, own);
        break;
    case Cell::Date: {
        lxw_datetime d = toLxw(c.when, false);
        rc = worksheet_write_datetime(ws, row, col, &d, own ? own : formats.date);
        break;
    }
    case Cell::DateTime: {
        lxw_datetime d = toLxw(c.when, false);
        rc = worksheet_write_datetime(ws, row, col, &d, own ? own : formats.dateTime);
        break;
    }
    case Cell::Time: {
        lxw_datetime d = toLxw(c.when, true);
        rc = worksheet_write_datetime(ws, row, col, &d, own ? own : formats.time);
        break;
    }
    case Cell::Formula:
        // The library does not calculate, so c.number is stored as the result that a reader finds
        // without recalculating.
        rc = worksheet_write_formula_num(ws, row, col, c.formula.toUtf8().constData(), own, c.number);
        break;
    case Cell::FormulaText:
        rc = worksheet_write_formula_str(ws, row, col, c.formula.toUtf8().constData(), nullptr,
                                         c.text.toUtf8().constData());
        break;
    case Cell::Boolean:
        rc = worksheet_write_boolean(ws, row, col, c.flag ? 1 : 0, nullptr);
        break;
    case Cell::Error:
        // The formula is the same for every error cell; c.text is what is stored as its result.
        rc = worksheet_write_formula_str(ws, row, col, "=1/0", nullptr, c.text.toUtf8().constData());
        break;
    case Cell::RichText: {
        // "ab|cd|e" becomes three runs, of which those with odd index are bold, here "cd".
        const QStringList runs = c.text.split(u'|');
        std::vector<QByteArray> texts;
        // Sized up front, because list keeps pointers to the elements; growing the vector later
        // would leave them dangling. texts likewise has to live until the library call, as the
        // tuples point into its bytes.
        std::vector<lxw_rich_string_tuple> tuples(runs.size());
        std::vector<lxw_rich_string_tuple*> list;
        for (const QString& r : runs)
            texts.push_back(r.toUtf8());
        for (int i = 0; i < runs.size(); ++i) {
            tuples[i].format = i % 2 ? formats.bold : nullptr;
            tuples[i].string = const_cast<char*>(texts[i].constData());
            list.push_back(&tuples[i]);
        }
        // The library finds the end of the list by this null pointer.
        list.push_back(nullptr);
        rc = worksheet_write_rich_string(ws, row, col, list.data(), nullptr);
        break;
    }
    }
    return rc == LXW_NO_ERROR;
}

}  // namespace

bool writeXlsx(const QString& path, const QList<SheetSpec>& sheets, bool constantMemory) {
    const QByteArray native = QFile::encodeName(path);
    lxw_workbook_options options{};
    options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
    lxw_workbook* book = workbook_new_opt(native.constData(), &options);
    if (!book)
        return false;
    XlsxFormats formats(book);
    bool ok = true;
    for (const SheetSpec& s : sheets) {
        lxw_worksheet* ws = workbook_add_worksheet(book, s.name.toUtf8().constData());
        if (!ws) {
            // One failed sheet or cell does not stop the others, but the result is false in the
            // end.
            ok = false;
            continue;
        }
        QList<Cell> cells = s.cells;  // a constant-memory sheet takes its rows in order
        std::stable_sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) {
            return a.row != b.row ? a.row < b.row : a.column < b.column;
        });
        for (const Cell& c : cells)
            ok = writeXlsxCell(ws, formats, c) && ok;
    }
    // The close comes first in the condition so that it runs even after a failure: it writes the
    // file and frees the workbook.
    return workbook_close(book) == LXW_NO_ERROR && ok;
}

// Asks make for one cell at a time, row by row, so no list of cells is built up. Row and column
// are set here, so make may leave them unset. A failure ends the work after the current row.
bool writeXlsxGrid(const QString& path, const QString& sheetName, int rows, int columns, const CellMaker& make) {
    const QByteArray native = QFile::encodeName(path);
    lxw_workbook* book = workbook_new(native.constData());
    if (!book)
        return false;
    XlsxFormats formats(book);
    lxw_worksheet* ws = workbook_add_worksheet(book, sheetName.toUtf8().constData());
    bool ok = ws != nullptr;
    for (int r = 1; ok && r <= rows; ++r)
        for (int c = 1; c <= columns; ++c) {
            Cell cell = make(r, c);
            cell.row = r;
            cell.column = c;
            ok = writeXlsxCell(ws, formats, cell) && ok;
        }
    return workbook_close(book) == LXW_NO_ERROR && ok;
}

// Writes the parts in the given order. In a part that contains the marker, its first occurrence is
// replaced by paddingMb megabytes of blanks, which lets a small file unpack to a very large part
// without holding that part in memory.
bool writeZip(const QString& path, const QList<QPair<QString, QByteArray>>& parts, const QByteArray& marker, int paddingMb) {
    const QByteArray native = QFile::encodeName(path);
    zipFile zf = zipOpen64(native.constData(), APPEND_STATUS_CREATE);
    if (!zf)
        return false;
    bool ok = true;
    auto write = [&](const char* data, qsizetype size) {
        // The write comes before "&& ok", so it is still carried out after an earlier failure, and
        // that failure is not forgotten.
        ok = zipWriteInFileInZip(zf, data, static_cast<unsigned>(size)) == ZIP_OK && ok;
    };
    for (const auto& part : parts) {
        zip_fileinfo info{};
        const QByteArray name = part.first.toUtf8();
        if (zipOpenNewFileInZip64(zf, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                  Z_DEFAULT_COMPRESSION, 0) != ZIP_OK) {
            ok = false;
            break;
        }
        // -1 means that the part is written unchanged, either because no marker was given or
        // because this part lacks it.
        const qsizetype at = marker.isEmpty() ? -1 : part.second.indexOf(marker);
        if (at < 0) {
            write(part.second.constData(), part.second.size());
        } else {
            // the marker stands for that many megabytes of blanks, written a megabyte at a time
            write(part.second.constData(), at);
            const QByteArray blanks(1 << 20, ' ');
            for (int i = 0; i < paddingMb; ++i)
                write(blanks.constData(), blanks.size());
            // What follows the marker. A 50-byte part with a 3-byte marker at 10 and 2 MB of
            // padding unpacks to 10 + 2097152 + 37 = 2097199 bytes.
            write(part.second.constData() + at + marker.size(), part.second.size() - at - marker.size());
        }
        ok = zipCloseFileInZip(zf) == ZIP_OK && ok;
    }
    // Closed first for the same reason as in writeXlsx(): the zip's directory is written here and
    // the handle released.
    return zipClose(zf, nullptr) == ZIP_OK && ok;
}

// ---------------------------------------------------------------------------------------------
// Compound document

namespace {

// The put functions append in little-endian order whatever the machine's own order is.
void put16(QByteArray& b, quint16 v) {
    char x[2];
    qToLittleEndian(v, x);
    b.append(x, 2);
}
void put32(QByteArray& b, quint32 v) {
    char x[4];
    qToLittleEndian(v, x);
    b.append(x, 4);
}
void putDouble(QByteArray& b, double v) {
    quint64 bits;
    // Copies the bit pattern; a cast would convert the value instead.
    std::memcpy(&bits, &v, 8);
    char x[8];
    qToLittleEndian(bits, x);
    b.append(x, 8);
}
// Overwrites four bytes that must already exist; used for values known only after their place was
// written.
void set32(QByteArray& b, qsizetype at, quint32 v) {
    qToLittleEndian(v, b.data() + at);
}

// Special entries of the sector table and the directory. kFree and kNoStream have the same value
// but different uses: an unused table entry, and a missing link between directory entries.
constexpr quint32 kEnd = 0xFFFFFFFE;
constexpr quint32 kFree = 0xFFFFFFFF;
constexpr quint32 kFatSector = 0xFFFFFFFD;
constexpr quint32 kDifatSector = 0xFFFFFFFC;
constexpr quint32 kNoStream = 0xFFFFFFFF;

// Directory order of the compound format: shorter names first, then by upper-cased name.
bool dirLess(const QString& a, const QString& b) {
    if (a.size() != b.size())
        return a.size() < b.size();
    return a.toUpper() < b.toUpper();
}

// One directory entry of 128 bytes. Names may have at most 31 UTF-16 units, since the field also
// holds a terminator. The left link is always empty, because the streams are chained through their
// right links only.
QByteArray dirEntry(const QString& name, int type, quint32 right, quint32 child, quint32 start, quint32 size) {
    QByteArray e(128, '\0');
    for (int i = 0; i < name.size() && i < 31; ++i)
        qToLittleEndian<quint16>(name.at(i).unicode(), e.data() + 2 * i);
    // The length is in bytes and includes the terminator: "Workbook" gives (8 + 1) * 2 = 18.
    qToLittleEndian<quint16>(static_cast<quint16>((name.size() + 1) * 2), e.data() + 0x40);
    e[0x42] = static_cast<char>(type);
    e[0x43] = 1;  // black
    qToLittleEndian<quint32>(kNoStream, e.data() + 0x44);
    qToLittleEndian<quint32>(right, e.data() + 0x48);
    qToLittleEndian<quint32>(child, e.data() + 0x4C);
    qToLittleEndian<quint32>(start, e.data() + 0x74);
    qToLittleEndian<quint32>(size, e.data() + 0x78);
    return e;
}

}  // namespace

// Packs named streams into a compound file laid out as header, stream data, directory, allocation
// table, and the overflow list of that table. Each start sector is fixed before any byte is
// written, so the output at the end must follow exactly the order in which sectors were assigned.
QByteArray compoundDocument(const QList<QPair<QString, QByteArray>>& streamsIn, bool miniStream) {
    constexpr int kSector = 512;
    constexpr int kMiniSector = 64;
    QList<QPair<QString, QByteArray>> streams = streamsIn;
    std::sort(streams.begin(), streams.end(), [](const auto& a, const auto& b) { return dirLess(a.first, b.first); });
    // Streams below 4096 bytes: in the mini stream (64-byte sectors with a table of their own)
    // when asked, otherwise padded to 4096 bytes so that they need none.
    std::vector<quint32> starts(streams.size()), sizes(streams.size());
    std::vector<bool> small(streams.size(), false);
    QByteArray mini;
    std::vector<quint32> miniFat;
    for (qsizetype i = 0; i < streams.size(); ++i) {
        // A reference into the sorted copy, so padding changes the data that is placed later but
        // not the caller's.
        QByteArray& data = streams[i].second;
        if (miniStream && data.size() < 4096) {
            small[i] = true;
            const quint32 first = static_cast<quint32>(mini.size() / kMiniSector);
            // A 100-byte stream takes (100 + 63) / 64 = 2 mini sectors and 28 bytes of padding. An
            // empty stream still takes one, so it has a valid start.
            const quint32 n = static_cast<quint32>(std::max<qsizetype>(1, (data.size() + kMiniSector - 1) / kMiniSector));
            for (quint32 k = 0; k < n; ++k)
                miniFat.push_back(k + 1 < n ? first + k + 1 : kEnd);
            mini += data;
            mini.append(QByteArray(qsizetype(n) * kMiniSector - data.size(), '\0'));
            // Counted in 64-byte mini sectors, unlike the starts of the big streams, which are in
            // 512-byte sectors. The size is the true one, without padding.
            starts[i] = first;
            sizes[i] = static_cast<quint32>(data.size());
        } else if (data.size() < 4096) {
            // The padding becomes part of the stream: its recorded size is then 4096, and a reader
            // sees the trailing zeros. With a smaller size readers would look for it in the mini
            // stream.
            data.append(QByteArray(4096 - data.size(), '\0'));
        }
    }
    // Big sectors in order: the big streams, the mini stream, the mini table.
    std::vector<QByteArray> blobs;
    std::vector<quint32> blobStarts;
    quint32 next = 0;
    // Reserves whole sectors and returns the first one's number; 5000 bytes take 10. Sector 0 is
    // the one right after the header. The blobs are written later in the order of these calls.
    auto place = [&](const QByteArray& bytes) {
        blobs.push_back(bytes);
        blobStarts.push_back(next);
        next += static_cast<quint32>((bytes.size() + kSector - 1) / kSector);
        return blobStarts.back();
    };
    for (qsizetype i = 0; i < streams.size(); ++i)
        if (!small[i]) {
            starts[i] = place(streams[i].second);
            sizes[i] = static_cast<quint32>(streams[i].second.size());
        }
    // These defaults mean "no mini stream" and go into the header and the root entry as they are.
    quint32 miniStart = kEnd, miniFatStart = kEnd, miniFatSectors = 0;
    if (!mini.isEmpty()) {
        miniStart = place(mini);
        QByteArray table;
        for (const quint32 v : miniFat)
            put32(table, v);
        // Fills the last sector of the mini table with free entries, as tables occupy whole
        // sectors.
        while (table.size() % kSector)
            put32(table, kFree);
        miniFatSectors = static_cast<quint32>(table.size() / kSector);
        miniFatStart = place(table);
    }
    const quint32 dataSectors = next;
    // Four entries fit in a sector. The 1 is for the root and the 3 rounds up: three streams need
    // one sector, four need two.
    const quint32 dirSectors = static_cast<quint32>((streams.size() + 1 + 3) / 4);
    // The allocation table also has to cover its own sectors, so its size is found by repetition.
    // With 128 data and directory sectors the first pass has a total of 129 and needs 2 table
    // sectors; the second has 130, still needs 2, and ends the loop.
    quint32 fatSectors = 1, difatSectors = 0;
    for (;;) {
        const quint32 total = dataSectors + dirSectors + fatSectors + difatSectors;
        const quint32 needFat = (total + 127) / 128;
        // The header has room for 109 table sectors; the rest are listed in extra sectors of 127
        // each. 110 table sectors need (1 + 126) / 127 = 1.
        const quint32 needDifat = needFat > 109 ? (needFat - 109 + 126) / 127 : 0;
        if (needFat == fatSectors && needDifat == difatSectors)
            break;
        fatSectors = needFat;
        difatSectors = needDifat;
    }
    // The same order as the output below: data, directory, allocation table, overflow list.
    const quint32 dirStart = dataSectors;
    const quint32 fatStart = dirStart + dirSectors;
    const quint32 difatStart = fatStart + fatSectors;
    const quint32 totalSectors = difatStart + difatSectors;

    // Entries past the last used sector stay free, up to the end of the last table sector.
    std::vector<quint32> fat(fatSectors * 128, kFree);
    // Each blob lies in consecutive sectors, so its chain just counts up. A blob of 1100 bytes at
    // sector 3 gives 3 -> 4, 4 -> 5, 5 -> end.
    for (size_t b = 0; b < blobs.size(); ++b) {
        const quint32 count = static_cast<quint32>((blobs[b].size() + kSector - 1) / kSector);
        for (quint32 k = 0; k < count; ++k)
            fat[blobStarts[b] + k] = k + 1 < count ? blobStarts[b] + k + 1 : kEnd;
    }
    for (quint32 k = 0; k < dirSectors; ++k)
        fat[dirStart + k] = k + 1 < dirSectors ? dirStart + k + 1 : kEnd;
    // The table's own sectors are marked as such and not chained; readers find them through the
    // list in the header.
    for (quint32 k = 0; k < fatSectors; ++k)
        fat[fatStart + k] = kFatSector;
    for (quint32 k = 0; k < difatSectors; ++k)
        fat[difatStart + k] = kDifatSector;

    QByteArray out;
    // One sector more than counted, for the header, which has no sector number.
    out.reserve(static_cast<qsizetype>(totalSectors + 1) * kSector);
    // Header
    out.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    out.append(QByteArray(16, '\0'));
    put16(out, 0x003E);
    put16(out, 3);
    put16(out, 0xFFFE);
    // This value and the next are sector sizes as powers of two: 2^9 = 512 is kSector and 2^6 = 64
    // is kMiniSector. They must change together with the constants.
    put16(out, 9);
    put16(out, 6);
    out.append(QByteArray(6, '\0'));
    put32(out, 0);
    put32(out, fatSectors);
    put32(out, dirStart);
    put32(out, 0);
    // The size below which readers look for a stream in the mini stream; it must equal the 4096
    // used when the streams were sorted into small and big.
    put32(out, 4096);
    put32(out, miniFatStart);
    put32(out, miniFatSectors);
    put32(out, difatSectors ? difatStart : kEnd);
    put32(out, difatSectors);
    for (quint32 i = 0; i < 109; ++i)
        put32(out, i < fatSectors ? fatStart + i : kFree);
    for (const QByteArray& b : blobs) {
        out.append(b);
        // Fills up the last sector, so that the next blob starts where place() said: 5000 bytes
        // get 120 more. The outer remainder gives 0 for a blob that already ends on a boundary.
        out.append(QByteArray((kSector - b.size() % kSector) % kSector, '\0'));
    }
    // Directory: the root (holding the mini stream), then the streams chained as right
    // siblings in directory order.
    QByteArray dir = dirEntry(QStringLiteral("Root Entry"), 5, kNoStream, streams.isEmpty() ? kNoStream : 1, miniStart,
                              static_cast<quint32>(mini.size()));
    // The root is entry 0 and stream i is entry i + 1, so its right neighbour is i + 2. Because
    // the streams are sorted, this one-sided chain is still a valid search tree.
    for (int i = 0; i < streams.size(); ++i)
        dir += dirEntry(streams[i].first, 2, i + 1 < streams.size() ? static_cast<quint32>(i + 2) : kNoStream, kNoStream,
                        starts[i], sizes[i]);
    // Unused entries need their links set to "none"; zeros would point to the root entry.
    while (dir.size() < static_cast<qsizetype>(dirSectors) * kSector) {
        QByteArray empty(128, '\0');
        set32(empty, 0x44, kNoStream);
        set32(empty, 0x48, kNoStream);
        set32(empty, 0x4C, kNoStream);
        dir += empty;
    }
    out += dir;
    for (const quint32 v : fat)
        put32(out, v);
    // The sectors of the allocation table beyond the header's 109, 127 to a sector.
    for (quint32 k = 0; k < difatSectors; ++k) {
        for (quint32 i = 0; i < 127; ++i) {
            // Entries 0 to 108 stand in the header. The first overflow sector continues with 109
            // to 235, the second with 236.
            const quint32 index = 109 + k * 127 + i;
            put32(out, index < fatSectors ? fatStart + index : kFree);
        }
        // The last of the 128 entries leads to the next overflow sector.
        put32(out, k + 1 < difatSectors ? difatStart + k + 1 : kEnd);
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// BIFF8

namespace {

// The largest payload of one BIFF8 record. Only the shared string table is split by it; the other
// records are expected to fit.
constexpr int kMaxRecord = 8224;

// Collects records, each a 16-bit type, a 16-bit payload length and the payload.
class Biff {
public:
    QByteArray data;
    void record(quint16 type, const QByteArray& payload) {
        put16(data, type);
        put16(data, static_cast<quint16>(payload.size()));
        data += payload;
    }
};

bool isLatin1(const QString& s) {
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 256; });
}

// The characters of a string after its option byte: one byte each when all fit, else UTF-16.
void putChars(QByteArray& b, const QString& s, bool compressed) {
    for (const QChar c : s) {
        if (compressed)
            b.append(static_cast<char>(c.unicode()));
        else
            put16(b, c.unicode());
    }
}

// XLUnicodeString: 16-bit length, option byte, characters.
QByteArray unicodeString(const QString& s) {
    QByteArray b;
    const bool compressed = isLatin1(s);
    // The length counts UTF-16 units, not bytes, whichever width the characters have.
    put16(b, static_cast<quint16>(s.size()));
    b.append(compressed ? '\0' : '\1');
    putChars(b, s, compressed);
    return b;
}

// ShortXLUnicodeString: 8-bit length.
QByteArray shortString(const QString& s) {
    QByteArray b;
    const bool compressed = isLatin1(s);
    // One byte for the length, so the text may have at most 255 characters.
    b.append(static_cast<char>(s.size()));
    b.append(compressed ? '\0' : '\1');
    putChars(b, s, compressed);
    return b;
}

// The start shared by the cell records: row and column counted from 0, then the index of the cell
// format.
QByteArray cellHead(int row, int column, int xf) {
    QByteArray b;
    put16(b, static_cast<quint16>(row - 1));
    put16(b, static_cast<quint16>(column - 1));
    put16(b, static_cast<quint16>(xf));
    return b;
}

// An RK value when the number has one: an integer of 30 bits, an integer of hundredths, or a
// double whose low 34 bits are zero (also as hundredths).
bool rkValue(double v, quint32* rk) {
    // The integer takes the upper 30 bits and bit 1 marks it as one: 5 becomes 5 << 2 | 2 = 22.
    // The shift is done unsigned so that negative numbers keep their bit pattern.
    if (std::floor(v) == v && v >= -536870912.0 && v <= 536870911.0) {
        *rk = (static_cast<quint32>(static_cast<qint32>(v)) << 2) | 0x02;
        return true;
    }
    // Bit 0 tells the reader to divide by 100: 1.25 becomes 125 << 2 | 3 = 503. Dividing back must
    // give exactly the same double. 0.29 fails, since 0.29 * 100 is slightly below 29, and is left
    // for a full 8-byte record.
    const double hundred = v * 100;
    if (std::floor(hundred) == hundred && hundred >= -536870912.0 && hundred <= 536870911.0 &&
        static_cast<double>(static_cast<qint32>(hundred)) / 100 == v) {
        *rk = (static_cast<quint32>(static_cast<qint32>(hundred)) << 2) | 0x03;
        return true;
    }
    quint64 bits;
    std::memcpy(&bits, &v, 8);
    // Only the upper 30 bits are in use, so the upper half is the RK value, and its two flag bits
    // are already 0. 0.125 comes through here as 0x3FC00000.
    if ((bits & 0x3FFFFFFFFull) == 0) {
        *rk = static_cast<quint32>(bits >> 32);
        return true;
    }
    return false;
}

// Builds the BIFF8 stream of one workbook. While the sheets are written, the cells register their
// strings and formats here and receive indexes; the workbook part then writes the lists in the
// same order. The lists only grow, so an index stays valid, and each file needs a builder of its
// own.
class XlsBuilder {
public:
    explicit XlsBuilder(const XlsOptions& o) : options(o) {}

    const XlsOptions options;
    QStringList strings;
    // Runs in parallel with strings: the starting positions of the formatting runs, empty for
    // plain text.
    QList<QList<int>> runs;
    QHash<QString, int> stringIndex;
    // Counts every use of a string, repeats included; the string table states this number besides
    // that of the distinct strings.
    int stringTotal = 0;
    QStringList customFormats;  // ids 164...
    // Cell formats after the 16 standard ones: (format id) per XF.
    QList<int> xfFormats;

    // Returns the index of a string and adds it on first use.
    int sst(const QString& s, const QList<int>& runStarts = {}) {
        ++stringTotal;
        // The suffix keeps rich text apart from plain text with the same characters: the plain
        // "ab" and the two runs of "a|b" become separate entries.
        const QString key = runStarts.isEmpty() ? s : s + QChar(0) + QString::number(runStarts.size());
        auto it = stringIndex.constFind(key);
        if (it != stringIndex.constEnd())
            return *it;
        const int i = static_cast<int>(strings.size());
        strings << s;
        runs << runStarts;
        stringIndex.insert(key, i);
        return i;
    }
    // The id follows from the position in the list: the first code gets 164, the second 165.
    // workbookStream() writes the same numbers.
    int formatId(const QString& code) {
        int i = static_cast<int>(customFormats.indexOf(code));
        if (i < 0) {
            customFormats << code;
            i = static_cast<int>(customFormats.size()) - 1;
        }
        return 164 + i;
    }
    // Indexes 0 to 14 are style formats and 15 is the General cell format, so the first format
    // asked for gets 16. The same format id always gives the same index.
    int xfFor(int formatId) {
        int i = static_cast<int>(xfFormats.indexOf(formatId));
        if (i < 0) {
            xfFormats << formatId;
            i = static_cast<int>(xfFormats.size()) - 1;
        }
        return 16 + i;
    }

    // Days since the base date plus the fraction of the day: 1900-03-01 12:00 is 61.5. With
    // date1904 the day 1904-01-01 is 0, and the workbook part sets the matching flag for readers.
    double serial(const QDateTime& dt, bool timeOnly) const {
        const double time = dt.time().msecsSinceStartOfDay() / 86400000.0;
        if (timeOnly)
            return time;
        const qint64 days = options.date1904 ? QDate(1904, 1, 1).daysTo(dt.date()) : QDate(1899, 12, 30).daysTo(dt.date());
        return static_cast<double>(days) + time;
    }

    // The RK value and cell format of a number cell, when it has one.
    bool rkOf(const Cell& c, quint32* rk, int* xf) {
        double v = 0;
        // Only Number and Date cells can join a MULRK record; the other kinds go through cell()
        // one by one. Asking for the format registers it even when the value turns out to have no
        // RK form.
        switch (c.kind) {
        case Cell::Number:
            v = c.number;
            *xf = c.format.isEmpty() ? 15 : xfFor(formatId(c.format));
            break;
        case Cell::Date:
            v = serial(c.when, false);
            *xf = xfFor(c.format.isEmpty() ? 14 : formatId(c.format));
            break;
        default:
            return false;
        }
        return rkValue(v, rk);
    }

    // Writes the short RK record when the value has that form, otherwise a record with the full
    // double, so no digits are lost.
    void number(Biff& s, const Cell& c, double v, int xf) {
        quint32 rk;
        if (rkValue(v, &rk)) {
            QByteArray b = cellHead(c.row, c.column, xf);
            put32(b, rk);
            s.record(0x027E, b);
        } else {
            QByteArray b = cellHead(c.row, c.column, xf);
            putDouble(b, v);
            s.record(0x0203, b);
        }
    }

    void cell(Biff& s, const Cell& c) {
        const int general = 15;
        // The cell's own format code wins; the built-in format is the fallback.
        auto xfOf = [&](int builtin) { return xfFor(c.format.isEmpty() ? builtin : formatId(c.format)); };
        switch (c.kind) {
        case Cell::Text: {
            QByteArray b = cellHead(c.row, c.column, general);
            // The cell holds only the index; the text itself is written later in the workbook
            // part.
            put32(b, static_cast<quint32>(sst(c.text)));
            s.record(0x00FD, b);
            break;
        }
        case Cell::RichText: {
            // "ab|cd|e" gives the text "abcde" with runs starting at 0, 2 and 4.
            QList<int> starts;
            QString text;
            for (const QString& part : c.text.split(u'|')) {
                starts << static_cast<int>(text.size());
                text += part;
            }
            QByteArray b = cellHead(c.row, c.column, general);
            put32(b, static_cast<quint32>(sst(text, starts)));
            s.record(0x00FD, b);
            break;
        }
        case Cell::Number:
            number(s, c, c.number, c.format.isEmpty() ? general : xfFor(formatId(c.format)));
            break;
        case Cell::Date:
            number(s, c, serial(c.when, false), xfOf(14));
            break;
        case Cell::DateTime:
            number(s, c, serial(c.when, false), xfOf(22));
            break;
        case Cell::Time:
            number(s, c, serial(c.when, true), xfOf(21));
            break;
        case Cell::Boolean: {
            QByteArray b = cellHead(c.row, c.column, general);
            // The same record serves truth values and errors: the first byte is the value, the
            // second tells which of the two it is, 0 here and 1 for an error.
            b.append(c.flag ? '\1' : '\0');
            b.append('\0');
            s.record(0x0205, b);
            break;
        }
        case Cell::Error: {
            static const QHash<QString, int> codes{{QStringLiteral("#NULL!"), 0x00}, {QStringLiteral("#DIV/0!"), 0x07},
                                                   {QStringLiteral("#VALUE!"), 0x0F}, {QStringLiteral("#REF!"), 0x17},
                                                   {QStringLiteral("#NAME?"), 0x1D}, {QStringLiteral("#NUM!"), 0x24},
                                                   {QStringLiteral("#N/A"), 0x2A}};
            QByteArray b = cellHead(c.row, c.column, general);
            // An unknown error text is written as #N/A.
            b.append(static_cast<char>(codes.value(c.text, 0x2A)));
            b.append('\1');
            s.record(0x0205, b);
            break;
        }
        case Cell::Formula: {
            // The formula is its own cached value as a constant (ptgNum); readers take the value.
            QByteArray b = cellHead(c.row, c.column, c.format.isEmpty() ? general : xfFor(formatId(c.format)));
            // The stored result. c.formula is not used in this format.
            putDouble(b, c.number);
            put16(b, 0);
            put32(b, 0);
            QByteArray rgce;
            rgce.append('\x1F');
            putDouble(rgce, c.number);
            put16(b, static_cast<quint16>(rgce.size()));
            b += rgce;
            s.record(0x0006, b);
            break;
        }
        case Cell::FormulaText: {
            QByteArray b = cellHead(c.row, c.column, general);
            b.append('\0');  // a string result, given by the STRING record that follows
            b.append(QByteArray(5, '\0'));
            // Ends the 8-byte result field. These two bytes tell readers that the field does not
            // hold a double.
            put16(b, 0xFFFF);
            put16(b, 0);
            put32(b, 0);
            QByteArray rgce;
            rgce.append('\x17');  // ptgStr
            rgce += shortString(c.text);
            put16(b, static_cast<quint16>(rgce.size()));
            b += rgce;
            s.record(0x0006, b);
            // Has to come right after the formula record, as it carries that formula's result.
            s.record(0x0207, unicodeString(c.text));
            break;
        }
        }
    }

    // Writes one sheet: start record, used range, cells, end record. Also fills the string and
    // format lists, so it must run before the workbook part is written.
    QByteArray sheetStream(const SheetSpec& sheet) {
        Biff s;
        QByteArray bof;
        put16(bof, 0x0600);
        put16(bof, 0x0010);
        put16(bof, 0x0DBB);
        put16(bof, 0x07CC);
        put32(bof, 0);
        put32(bof, 0x06);
        s.record(0x0809, bof);
        // The lower bounds count from 0, the upper ones are one past the last: cells in rows 3 and
        // 7 give 2 and 7. A maximum of 0 means that no cell was seen yet, and an empty sheet keeps
        // all zeros.
        int minRow = 0, maxRow = 0, minCol = 0, maxCol = 0;
        for (const Cell& c : sheet.cells) {
            if (!maxRow || c.row - 1 < minRow)
                minRow = c.row - 1;
            if (!maxCol || c.column - 1 < minCol)
                minCol = c.column - 1;
            maxRow = std::max(maxRow, c.row);
            maxCol = std::max(maxCol, c.column);
        }
        QByteArray dim;
        put32(dim, static_cast<quint32>(minRow));
        put32(dim, static_cast<quint32>(maxRow));
        put16(dim, static_cast<quint16>(minCol));
        put16(dim, static_cast<quint16>(maxCol));
        put16(dim, 0);
        s.record(0x0200, dim);
        QList<Cell> cells = sheet.cells;
        // Neighbours must stand next to each other in the list for the search below to find them.
        std::stable_sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) {
            return a.row != b.row ? a.row < b.row : a.column < b.column;
        });
        // Numbers side by side in a row go into one MULRK record, as Excel writes them.
        for (qsizetype i = 0; i < cells.size();) {
            quint32 rk = 0;
            int xf = 0;
            qsizetype j = i;
            // Extends the run while the columns follow without a gap. With numbers in B2 to D2 and
            // text in E2, j stops three further and one record covers columns 1 to 3. A second
            // cell at the same position ends the run as well.
            while (j < cells.size() && cells[j].row == cells[i].row && cells[j].column == cells[i].column + (j - i) &&
                   rkOf(cells[j], &rk, &xf))
                ++j;
            if (j - i >= 2) {
                QByteArray b;
                put16(b, static_cast<quint16>(cells[i].row - 1));
                put16(b, static_cast<quint16>(cells[i].column - 1));
                for (qsizetype k = i; k < j; ++k) {
                    // Computed again, because the search above left only the values of the last
                    // cell it looked at.
                    rkOf(cells[k], &rk, &xf);
                    put16(b, static_cast<quint16>(xf));
                    put32(b, rk);
                }
                // The last column closes the record; readers work out the number of cells from it
                // or from the record's length.
                put16(b, static_cast<quint16>(cells[j - 1].column - 1));
                s.record(0x00BD, b);
                i = j;
            } else {
                // A single number and any other kind of cell; i always moves on by at least one,
                // so the loop ends.
                cell(s, cells[i]);
                ++i;
            }
        }
        s.record(0x000A, {});
        return s.data;
    }

    QByteArray workbookStream(const QList<SheetSpec>& sheets) {
        // Sheets first: they fill the string table and the list of formats.
        QList<QByteArray> sheetStreams;
        for (const SheetSpec& sh : sheets)
            sheetStreams << sheetStream(sh);

        Biff g;
        QByteArray bof;
        put16(bof, 0x0600);
        put16(bof, 0x0005);
        put16(bof, 0x0DBB);
        put16(bof, 0x07CC);
        put32(bof, 0);
        put32(bof, 0x06);
        g.record(0x0809, bof);
        // Only this header record is added; the records after it are written unencrypted.
        if (options.password) {
            // RC4 encryption header as Excel writes it (version 1.1, salt and verifier).
            QByteArray fp;
            put16(fp, 1);
            put16(fp, 1);
            put16(fp, 1);
            fp.append(QByteArray(48, '\x5A'));
            g.record(0x002F, fp);
        }
        QByteArray cp;
        put16(cp, 1200);
        g.record(0x0042, cp);
        QByteArray dm;
        // Must agree with the base date used in serial(), or every date would be read about four
        // years off.
        put16(dm, options.date1904 ? 1 : 0);
        g.record(0x0022, dm);
        for (int i = 0; i < 6; ++i) {  // fonts 0-3 and 5 (4 is never written); bold for rich runs
            if (i == 4)
                continue;
            QByteArray f;
            put16(f, 200);                    // height in twips
            put16(f, 0);                      // attributes
            put16(f, 0x7FFF);                 // colour
            put16(f, i == 5 ? 700 : 400);     // weight
            put16(f, 0);                      // escapement
            f.append('\0');                   // underline
            f.append('\0');                   // family
            f.append('\x86');                 // character set GB2312
            f.append('\0');
            f += shortString(QStringLiteral("宋体"));
            g.record(0x0031, f);
        }
        // Numbered by position, as formatId() handed them out.
        for (int i = 0; i < customFormats.size(); ++i) {
            QByteArray f;
            put16(f, static_cast<quint16>(164 + i));
            f += unicodeString(customFormats[i]);
            g.record(0x041E, f);
        }
        // Cell formats have no number of their own; readers count the records. The order of the
        // calls below therefore has to match the indexes used in the cells.
        auto xf = [&](int format, bool style) {
            QByteArray x;
            put16(x, 0);
            put16(x, static_cast<quint16>(format));
            put16(x, style ? 0xFFF5 : 0x0001);  // style: parent 0xFFF, fStyle, locked; cell: locked
            x.append(QByteArray(14, '\0'));
            g.record(0x00E0, x);
        };
        for (int i = 0; i < 15; ++i)
            xf(0, true);
        xf(0, false);  // 15: the General cell format
        // These become 16 and up, in the order in which xfFor() gave them out.
        for (const int f : xfFormats)
            xf(f, false);
        QByteArray style;
        put16(style, 0x8000);
        style.append('\0');
        style.append('\xFF');
        g.record(0x0293, style);

        QList<qsizetype> plyPositions;
        for (const SheetSpec& sh : sheets) {
            QByteArray b;
            put32(b, 0);  // the sheet's BOF position, set below
            b.append('\0');
            b.append('\0');
            b += shortString(sh.name);
            // Taken before the record is added: its payload starts after 4 bytes of type and
            // length, and the position field comes first in it.
            plyPositions << g.data.size() + 4;
            g.record(0x0085, b);
        }
        // The shared strings as Excel writes them: SST, then CONTINUE records, each filled up;
        // a string's characters go on in the next record after a new option byte, its
        // formatting runs go on without one.
        QByteArray rec;
        bool first = true;
        auto flush = [&] {
            g.record(first ? 0x00FC : 0x003C, rec);
            first = false;
            rec.clear();
        };
        // The number of uses, then the number of distinct strings.
        put32(rec, static_cast<quint32>(stringTotal));
        put32(rec, static_cast<quint32>(strings.size()));
        for (int i = 0; i < strings.size(); ++i) {
            const QString& text = strings[i];
            const QList<int>& runStarts = runs[i];
            const bool compressed = isLatin1(text);
            const int width = compressed ? 1 : 2;
            QByteArray head;
            put16(head, static_cast<quint16>(text.size()));
            // Bit 0 stands for two-byte characters, bit 3 for formatting runs, whose count then
            // follows the flags.
            head.append(static_cast<char>((compressed ? 0 : 1) | (runStarts.isEmpty() ? 0 : 0x08)));
            if (!runStarts.isEmpty())
                put16(head, static_cast<quint16>(runStarts.size()));
            // A string's header must not be split, and at least one character has to follow it in
            // the same record.
            if (rec.size() + head.size() + width > kMaxRecord)
                flush();
            rec += head;
            qsizetype done = 0;
            while (done < text.size()) {
                // The division rounds down, so a two-byte character is never cut. In the first
                // record, 8 bytes of counts and a 3-byte header leave room for 8213 one-byte
                // characters; a text of 10000 goes on with 1787 in the next.
                qsizetype n = std::min<qsizetype>(text.size() - done, (kMaxRecord - rec.size()) / width);
                if (n <= 0) {
                    flush();
                    rec.append(compressed ? '\0' : '\1');
                    continue;
                }
                putChars(rec, text.mid(done, n), compressed);
                done += n;
            }
            QByteArray runBytes;
            for (int k = 0; k < runStarts.size(); ++k) {
                // Each run is its first character and its font; odd runs are bold, matching the
                // way writeXlsxCell() treats rich text.
                put16(runBytes, static_cast<quint16>(runStarts[k]));
                put16(runBytes, static_cast<quint16>(k % 2 ? 5 : 0));  // font 4 is never used; 5 is the second font
            }
            for (const char b : runBytes) {
                if (rec.size() >= kMaxRecord)
                    flush();
                rec.append(b);
            }
        }
        // Writes the last, partly filled record. Without any strings this is still the table
        // record with its two zero counts.
        flush();
        g.record(0x000A, {});

        QByteArray stream = g.data;
        // The sheets follow the workbook part directly. If that has 2000 bytes and the first sheet
        // 300, the sheets start at 2000 and 2300; these values replace the zeros left in the sheet
        // list.
        qsizetype offset = stream.size();
        for (int i = 0; i < sheetStreams.size(); ++i) {
            set32(stream, plyPositions[i], static_cast<quint32>(offset));
            offset += sheetStreams[i].size();
        }
        for (const QByteArray& s : sheetStreams)
            stream += s;
        return stream;
    }
};

// Excel 5/95: no shared strings, 8-bit texts in the workbook's code page (GBK).
QByteArray biff5Stream(const QList<SheetSpec>& sheets) {
    QStringEncoder gbk("GBK");
    auto bytes = [&](const QString& s) { return QByteArray(gbk(s)); };
    auto bof = [](Biff& b, quint16 kind) {
        QByteArray p;
        put16(p, 0x0500);
        put16(p, kind);
        put16(p, 0x0DBB);
        put16(p, 0x07CC);
        b.record(0x0809, p);
    };
    QList<QByteArray> sheetStreams;
    for (const SheetSpec& sheet : sheets) {
        Biff s;
        bof(s, 0x0010);
        // The range always starts at row and column 0, so only the upper bounds are looked for.
        int maxRow = 0, maxCol = 0;
        for (const Cell& c : sheet.cells) {
            maxRow = std::max(maxRow, c.row);
            maxCol = std::max(maxCol, c.column);
        }
        QByteArray dim;
        put16(dim, 0);
        put16(dim, static_cast<quint16>(maxRow));
        put16(dim, 0);
        put16(dim, static_cast<quint16>(maxCol));
        put16(dim, 0);
        s.record(0x0200, dim);  // DIMENSIONS with 16-bit rows
        for (const Cell& c : sheet.cells) {
            // 15 and 16 are the positions of the two cell formats written below. A cell's own
            // format code is not used here.
            QByteArray b = cellHead(c.row, c.column, c.kind == Cell::Date ? 16 : 15);
            // Only texts, numbers and dates are written; cells of other kinds leave no record,
            // though they count for the used range.
            if (c.kind == Cell::Text) {
                const QByteArray text = bytes(c.text);
                // The length is in encoded bytes, so a Chinese character counts as two.
                put16(b, static_cast<quint16>(text.size()));
                b += text;
                s.record(0x0204, b);
            } else if (c.kind == Cell::Number || c.kind == Cell::Date) {
                // Whole days since 1899-12-30; a time of day is dropped.
                putDouble(b, c.kind == Cell::Date ? static_cast<double>(QDate(1899, 12, 30).daysTo(c.when.date())) : c.number);
                s.record(0x0203, b);
            }
        }
        s.record(0x000A, {});
        sheetStreams << s.data;
    }
    Biff g;
    bof(g, 0x0005);
    QByteArray cp;
    put16(cp, 936);
    g.record(0x0042, cp);
    for (int i = 0; i < 5; ++i) {
        if (i == 4)
            continue;
        QByteArray f;
        put16(f, 200);
        put16(f, 0);
        put16(f, 0x7FFF);
        put16(f, 400);
        put16(f, 0);
        f.append('\0');
        f.append('\0');
        f.append('\x86');
        f.append('\0');
        const QByteArray name = bytes(QStringLiteral("宋体"));
        f.append(static_cast<char>(name.size()));
        f += name;
        g.record(0x0031, f);
    }
    auto xf = [&](int format, bool style) {
        QByteArray x;
        put16(x, 0);
        put16(x, static_cast<quint16>(format));
        put16(x, style ? 0xFFF5 : 0x0001);
        // Four bytes shorter than in the BIFF8 version, as the older record has 16 bytes in all.
        x.append(QByteArray(10, '\0'));
        g.record(0x00E0, x);
    };
    for (int i = 0; i < 15; ++i)
        xf(0, true);
    xf(0, false);   // 15: General
    xf(14, false);  // 16: the built-in short date
    QList<qsizetype> plyPositions;
    for (const SheetSpec& sh : sheets) {
        QByteArray b;
        put32(b, 0);
        put16(b, 0);
        const QByteArray name = bytes(sh.name);
        b.append(static_cast<char>(name.size()));
        b += name;
        // The place of the sheet's position, filled in at the end as in workbookStream().
        plyPositions << g.data.size() + 4;
        g.record(0x0085, b);
    }
    g.record(0x000A, {});
    QByteArray stream = g.data;
    qsizetype offset = stream.size();
    for (int i = 0; i < sheetStreams.size(); ++i) {
        set32(stream, plyPositions[i], static_cast<quint32>(offset));
        offset += sheetStreams[i].size();
    }
    for (const QByteArray& s : sheetStreams)
        stream += s;
    return stream;
}

}  // namespace

// The two formats differ in the name of the stream, by which readers look for it. With excel95
// set, the other options have no effect.
bool writeXls(const QString& path, const QList<SheetSpec>& sheets, const XlsOptions& options) {
    if (options.excel95)
        return writeFile(path, compoundDocument({{QStringLiteral("Book"), biff5Stream(sheets)}}));
    XlsBuilder builder(options);
    const QByteArray stream = builder.workbookStream(sheets);
    return writeFile(path, compoundDocument({{QStringLiteral("Workbook"), stream}}, options.miniStream));
}

// Unlike writeXlsxGrid(), this holds the whole grid in memory, because the stream is built
// complete before it is written. The format allows 65536 rows and 256 columns; row and column are
// stored in 16 bits without a check.
bool writeXlsGrid(const QString& path, const QString& sheetName, int rows, int columns, const CellMaker& make) {
    SheetSpec sheet{sheetName, {}};
    sheet.cells.reserve(static_cast<qsizetype>(rows) * columns);
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= columns; ++c) {
            Cell cell = make(r, c);
            cell.row = r;
            cell.column = c;
            sheet.cells << cell;
        }
    return writeXls(path, {sheet});
}

}  // namespace fixtures
