/*
 * Reads cell values out of a BIFF8 workbook stream, a chain of records that each carry a type, a
 * size and a body. parse() must come first: it keeps the stream and gathers the date system,
 * number formats, shared strings and the offset of each worksheet. readSheet() then jumps to one
 * offset, walks that sheet's records and fills a grid, looking up texts by shared string index and
 * the display kind of numbers by cell format index. parse() appends to the member lists without
 * emptying them.
 */
#include "import/BiffRecords.h"

#include <QtEndian>
#include <cstring>

namespace sheets {

namespace {

constexpr quint16 kBof = 0x0809;
constexpr quint16 kEof = 0x000A;
constexpr quint16 kFilePass = 0x002F;
constexpr quint16 kDateMode = 0x0022;
constexpr quint16 kFormat = 0x041E;
constexpr quint16 kXf = 0x00E0;
constexpr quint16 kBoundSheet = 0x0085;
constexpr quint16 kSst = 0x00FC;
constexpr quint16 kContinue = 0x003C;
constexpr quint16 kLabelSst = 0x00FD;
constexpr quint16 kLabel = 0x0204;
constexpr quint16 kRString = 0x00D6;
constexpr quint16 kNumber = 0x0203;
constexpr quint16 kRk = 0x027E;
constexpr quint16 kMulRk = 0x00BD;
constexpr quint16 kFormula = 0x0006;
constexpr quint16 kString = 0x0207;
constexpr quint16 kBoolErr = 0x0205;

// data points into the stream and is not a copy, so a Record is valid only while the stream's
// bytes stay where they are.
struct Record {
    quint16 type = 0;
    const uchar* data = nullptr;
    int size = 0;
};

// Walks the records from an offset.
class Records {
public:
    // Keeps a reference: the stream must outlive the walker.
    Records(const QByteArray& stream, qsizetype at) : m_s(stream), m_at(at) {}
    bool next(Record* r) {
        if (m_at < 0 || m_at + 4 > m_s.size())
            return false;
        const uchar* p = reinterpret_cast<const uchar*>(m_s.constData()) + m_at;
        r->type = qFromLittleEndian<quint16>(p);
        r->size = qFromLittleEndian<quint16>(p + 2);
        // A body that runs past the end of the stream ends the walk just like a missing header;
        // the caller tells a cut-off stream by not having met EOF.
        if (m_at + 4 + r->size > m_s.size())
            return false;
        r->data = p + 4;
        m_at += 4 + r->size;
        return true;
    }
    // The type of the next record, 0 at the end.
    quint16 peekType() const {
        if (m_at < 0 || m_at + 4 > m_s.size())
            return 0;
        return qFromLittleEndian<quint16>(m_s.constData() + m_at);
    }

private:
    const QByteArray& m_s;
    qsizetype m_at;
};

quint16 u16(const uchar* p) {
    return qFromLittleEndian<quint16>(p);
}

double f64(const uchar* p) {
    const quint64 bits = qFromLittleEndian<quint64>(p);
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

// An RK number: 30 bits of an integer or of the high part of a double, maybe in hundredths.
double rkNumber(quint32 rk) {
    // Bit 1 chooses integer or double, bit 0 divides by 100. 0x16 is 22, and 22 >> 2 gives 5; 0x17
    // gives 0.05. 0x3FF00000 becomes the upper half of a double, 1.0. The signed cast keeps
    // negative integers negative.
    double v;
    if (rk & 0x02) {
        v = static_cast<double>(static_cast<qint32>(rk) >> 2);
    } else {
        const quint64 bits = static_cast<quint64>(rk & 0xFFFFFFFC) << 32;
        std::memcpy(&v, &bits, 8);
    }
    return (rk & 0x01) ? v / 100 : v;
}

// A string within one record: length (8 or 16 bits), option byte, then one byte (compressed)
// or two bytes a character; rich-text runs and phonetic data after it are not read.
QString stringAt(const uchar* p, int available, bool lengthIs16) {
    const int head = lengthIs16 ? 3 : 2;
    if (available < head)
        return {};
    const int length = lengthIs16 ? u16(p) : p[0];
    const uchar flags = p[head - 1];
    int at = head;
    // The counts for rich-text runs (2 bytes) and phonetic data (4 bytes) stand between the option
    // byte and the characters, so they have to be stepped over.
    if (flags & 0x08)
        at += 2;
    if (flags & 0x04)
        at += 4;
    if (flags & 0x01) {
        // The length comes from the file and is cut to the bytes at hand; max() covers the case
        // where the skipped counts already passed the end.
        const int n = std::max(0, std::min(length, (available - at) / 2));
        QString out(n, Qt::Uninitialized);
        for (int i = 0; i < n; ++i)
            out[i] = QChar(u16(p + at + 2 * i));
        return out;
    }
    const int n = std::max(0, std::min(length, available - at));
    // Compressed characters are UTF-16 units without their zero high byte, which is exactly what
    // Latin-1 decoding restores.
    return QString::fromLatin1(reinterpret_cast<const char*>(p + at), n);
}

QString errorText(int code) {
    switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    default: return QStringLiteral("#N/A");
    }
}

// Reads bytes across the SST record and its CONTINUE records.
class Segments {
public:
    // Only a reference to the list is held, so the list must outlive the reader.
    explicit Segments(const QList<QPair<const uchar*, int>>& segs) : m_segs(segs) {}
    bool atEnd() const { return m_seg >= m_segs.size(); }
    // At the end of one record with another after it.
    bool atBoundary() const { return m_seg < m_segs.size() && m_pos == m_segs[m_seg].second; }
    int left() const { return atEnd() ? 0 : m_segs[m_seg].second - m_pos; }
    // Valid only while atEnd() is false.
    const uchar* here() const { return m_segs[m_seg].first + m_pos; }
    bool nextSegment() {
        ++m_seg;
        m_pos = 0;
        return !atEnd();
    }
    bool byte(uchar* out) {
        // A loop rather than a single step, so that empty records are passed too. Because word()
        // and dword() are built on this, a number may be split between two records.
        while (!atEnd() && m_pos >= m_segs[m_seg].second)
            nextSegment();
        if (atEnd())
            return false;
        *out = m_segs[m_seg].first[m_pos++];
        return true;
    }
    bool word(quint16* out) {
        uchar a, b;
        if (!byte(&a) || !byte(&b))
            return false;
        *out = static_cast<quint16>(a | (b << 8));
        return true;
    }
    bool dword(quint32* out) {
        quint16 a, b;
        if (!word(&a) || !word(&b))
            return false;
        *out = a | (quint32(b) << 16);
        return true;
    }
    bool skip(qint64 n) {
        while (n > 0) {
            if (atEnd())
                return false;
            const int step = static_cast<int>(std::min<qint64>(n, left()));
            m_pos += step;
            n -= step;
            // Stopping exactly at the end of a record does not move on; the next read does that.
            if (n > 0 && !nextSegment())
                return false;
        }
        return true;
    }
    void advance(int n) { m_pos += n; }

private:
    const QList<QPair<const uchar*, int>>& m_segs;
    qsizetype m_seg = 0;
    int m_pos = 0;
};

}  // namespace

bool BiffRecords::readSharedStrings(const QList<QPair<const uchar*, int>>& segments) {
    Segments in(segments);
    quint32 total = 0, unique = 0;
    // Two counts open the table: all uses of strings in the workbook, then the distinct strings
    // stored here. Only the second drives the loop.
    if (!in.dword(&total) || !in.dword(&unique))
        return false;
    // The count is read from the file, so the memory reserved ahead is capped; the list still
    // grows beyond the cap if the strings are there.
    m_strings.reserve(static_cast<qsizetype>(std::min<quint32>(unique, 4'000'000)));
    for (quint32 i = 0; i < unique; ++i) {
        quint16 length;
        uchar flags;
        if (!in.word(&length) || !in.byte(&flags))
            return false;
        quint16 runs = 0;
        quint32 extra = 0;
        if ((flags & 0x08) && !in.word(&runs))
            return false;
        if ((flags & 0x04) && !in.dword(&extra))
            return false;
        bool wide = flags & 0x01;
        QString text(length, Qt::Uninitialized);
        int done = 0;
        while (done < length) {
            // An empty string never gets here, so no option byte is taken for it. Example: 10
            // compressed characters with 4 bytes left give 4 characters; if the next record starts
            // with option byte 1, the other 6 are read from 12 bytes.
            if (in.atBoundary() || in.left() == 0) {
                // A string that goes on in the next record starts it with a new option byte.
                if (!in.nextSegment() || in.left() < 1)
                    return false;
                wide = *in.here() & 0x01;
                in.advance(1);
            }
            const int n = std::min(length - done, wide ? in.left() / 2 : in.left());
            // Happens when a two-byte character has a single byte left in the record. Without this
            // check the loop would make no progress.
            if (n <= 0)
                return false;
            const uchar* p = in.here();
            for (int k = 0; k < n; ++k)
                text[done + k] = wide ? QChar(u16(p + 2 * k)) : QChar(char16_t(p[k]));
            in.advance(wide ? 2 * n : n);
            done += n;
        }
        // Each formatting run takes 4 bytes. Runs and phonetic data are skipped across records
        // without an option byte, unlike characters.
        if (!in.skip(qint64(runs) * 4) || !in.skip(extra))
            return false;
        // Order matters: LABELSST cells refer to a string by its position in this list.
        m_strings.append(text);
    }
    return true;
}

BiffRecords::Result BiffRecords::parse(QByteArray stream) {
    // Kept in the object because the sheet offsets count from its start and readSheet() walks it
    // again later.
    m_stream = std::move(stream);
    Records records(m_stream, 0);
    Record r;
    if (!records.next(&r) || r.type != kBof || r.size < 4)
        return Result::Corrupt;
    if (u16(r.data) != 0x0600)
        return Result::NotBiff8;
    // Format ids are only collected here and resolved after the loop, so the order of FORMAT and
    // XF records does not matter.
    QList<int> xfFormats;
    bool sawEof = false;
    while (records.next(&r)) {
        if (r.type == kEof) {
            sawEof = true;
            break;
        }
        switch (r.type) {
        case kFilePass:
            // Leaves at once, since the record bodies after FILEPASS are enciphered and would be
            // misread.
            return Result::Encrypted;
        case kDateMode:
            if (r.size >= 2)
                m_date1904 = u16(r.data) == 1;
            break;
        case kFormat:
            if (r.size >= 5)
                m_formats.insert(u16(r.data), stringAt(r.data + 2, r.size - 2, true));
            break;
        case kXf:
            if (r.size >= 4)
                xfFormats.append(u16(r.data + 2));
            break;
        case kBoundSheet:
            // Worksheets only (type 0); macro sheets, charts and modules hold no cells.
            if (r.size >= 8 && r.data[5] == 0)
                m_sheets.append({stringAt(r.data + 6, r.size - 6, false), qFromLittleEndian<quint32>(r.data)});
            break;
        case kSst: {
            QList<QPair<const uchar*, int>> segments{{r.data, r.size}};
            // Peeking first leaves the record after the last CONTINUE for the outer loop.
            while (records.peekType() == kContinue && records.next(&r))
                segments.append({r.data, r.size});
            if (!readSharedStrings(segments))
                return Result::Corrupt;
            break;
        }
        default:
            break;
        }
    }
    if (!sawEof)
        return Result::Corrupt;
    m_xfShown.reserve(xfFormats.size());
    for (const int id : xfFormats) {
        const auto code = m_formats.constFind(id);
        // A null code means the workbook defines none for this id, as with built-in formats. The
        // results stay in XF order because cells name their format by position.
        m_xfShown.push_back(shownBy(id, code != m_formats.constEnd() ? &*code : nullptr));
    }
    return Result::Ok;
}

QStringList BiffRecords::sheetNames() const {
    QStringList names;
    for (const SheetEntry& s : m_sheets)
        names << s.name;
    return names;
}

// Cells are set while the records are read, so after false the grid may already hold part of the
// sheet. False means an unknown index, no BOF at the offset, or a stream that ends before the
// sheet's EOF.
bool BiffRecords::readSheet(int index, GridSheet& sheet) const {
    if (index < 0 || index >= m_sheets.size())
        return false;
    auto number = [&](int xf, double v) {
        // A cell format index outside the table falls back to a plain number.
        const Shown shown = xf >= 0 && xf < static_cast<int>(m_xfShown.size()) ? m_xfShown[xf] : Shown::Number;
        return numberValue(v, shown, m_date1904);
    };
    Records records(m_stream, m_sheets[index].offset);
    Record r;
    if (!records.next(&r) || r.type != kBof)
        return false;
    int depth = 1;  // charts inside a sheet have a BOF and an EOF of their own
    int stringRow = 0, stringColumn = 0;  // a formula whose text result follows in STRING
    while (depth > 0) {
        if (!records.next(&r))
            return false;
        if (r.type == kBof) {
            ++depth;
            continue;
        }
        if (r.type == kEof) {
            --depth;
            continue;
        }
        if (depth != 1 || r.size < 6)
            continue;
        // Rows and columns are stored from 0, while the grid counts from 1.
        const int row = u16(r.data) + 1;
        const int column = u16(r.data + 2) + 1;
        const int xf = u16(r.data + 4);
        switch (r.type) {
        case kLabelSst:
            if (r.size >= 10) {
                const quint32 i = qFromLittleEndian<quint32>(r.data + 6);
                // An index beyond the string table leaves the cell unset.
                if (i < static_cast<quint32>(m_strings.size()))
                    sheet.set(row, column, m_strings.at(i));
            }
            break;
        case kLabel:
        case kRString:
            sheet.set(row, column, stringAt(r.data + 6, r.size - 6, true));
            break;
        case kNumber:
            if (r.size >= 14)
                sheet.set(row, column, number(xf, f64(r.data + 6)));
            break;
        case kRk:
            if (r.size >= 10)
                sheet.set(row, column, number(xf, rkNumber(qFromLittleEndian<quint32>(r.data + 6))));
            break;
        case kMulRk: {
            // row, first column, (format, RK) for each column, last column
            const int count = (r.size - 6) / 6;
            for (int k = 0; k < count; ++k) {
                const uchar* p = r.data + 4 + 6 * k;
                // Every cell brings its own format, so xf from above, which belongs to the first
                // one, is not used.
                sheet.set(row, column + k, number(u16(p), rkNumber(qFromLittleEndian<quint32>(p + 2))));
            }
            break;
        }
        case kFormula:
            if (r.size >= 14) {
                const uchar* val = r.data + 6;
                stringRow = 0;
                // The 8 result bytes are a double unless the last two are 0xFFFF; then byte 0
                // tells the kind of result and byte 2 holds a boolean or error code. Kinds not
                // listed below, such as an empty text, set no cell.
                if (u16(val + 6) != 0xFFFF) {
                    sheet.set(row, column, number(xf, f64(val)));
                } else if (val[0] == 0) {
                    // The position waits for STRING, as other records, such as a shared formula's,
                    // may come in between. Rows start at 1, so 0 can mean that no formula is
                    // waiting.
                    stringRow = row;
                    stringColumn = column;
                } else if (val[0] == 1) {
                    sheet.set(row, column, val[2] ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
                } else if (val[0] == 2) {
                    sheet.set(row, column, errorText(val[2]));
                }
            }
            break;
        case kBoolErr:
            // Byte 7 tells whether byte 6 is an error code or a boolean.
            if (r.size >= 8)
                sheet.set(row, column,
                          r.data[7] ? errorText(r.data[6]) : (r.data[6] ? QStringLiteral("TRUE") : QStringLiteral("FALSE")));
            break;
        default:
            break;
        }
        // STRING has no row and column: it belongs to the formula before it.
        if (r.type == kString) {
            if (stringRow > 0)
                sheet.set(stringRow, stringColumn, stringAt(r.data, r.size, true));
            stringRow = 0;
        }
    }
    return true;
}

}  // namespace sheets
