/*
 * Walks a BIFF8 stream as a chain of typed records and turns cached formula results, booleans and
 * errors into cells with positions from 1. parse has to run first: it keeps the stream and
 * collects the date system, format codes, cell formats and sheet offsets from the global records.
 * cells then finds a sheet's offset by name, starts a second walk there and uses those tables to
 * decide whether a number is shown as a number, a date or a time. An encrypted workbook parses
 * with success but yields no cells.
 */
#include "BiffCells.h"

#include "CellValues.h"

#include <QtEndian>
#include <cstring>

namespace sheets {

namespace {

// Types the two walks act on; a record of another type is passed over by its stored size.
constexpr quint16 kBof = 0x0809;
constexpr quint16 kEof = 0x000A;
constexpr quint16 kFilePass = 0x002F;
constexpr quint16 kDateMode = 0x0022;
constexpr quint16 kFormat = 0x041E;
constexpr quint16 kXf = 0x00E0;
constexpr quint16 kBoundSheet = 0x0085;
constexpr quint16 kFormula = 0x0006;
constexpr quint16 kString = 0x0207;
constexpr quint16 kBoolErr = 0x0205;

struct Record {
    quint16 type;
    // Points into the walked stream, so it is valid only while that stream is neither changed nor
    // freed.
    const uchar* data;
    int size;
};

// Walks the records from an offset.
class Records {
public:
    Records(const QByteArray& stream, qsizetype at) : m_s(stream), m_at(at) {}
    bool next(Record* r) {
        // A record is a 4-byte header (type, size) and then its body. A header or body that would
        // run past the end stops the walk, so callers can read r->size bytes without checking the
        // stream again.
        if (m_at < 0 || m_at + 4 > m_s.size())
            return false;
        const uchar* p = reinterpret_cast<const uchar*>(m_s.constData()) + m_at;
        r->type = qFromLittleEndian<quint16>(p);
        r->size = qFromLittleEndian<quint16>(p + 2);
        if (m_at + 4 + r->size > m_s.size())
            return false;
        r->data = p + 4;
        m_at += 4 + r->size;
        return true;
    }

private:
    const QByteArray& m_s;
    qsizetype m_at;
};

quint16 u16(const uchar* p) {
    return qFromLittleEndian<quint16>(p);
}

// A string's characters after its length and option byte: one byte each (compressed) or
// UTF-16; rich-text runs and phonetic data that follow are skipped over, not read.
QString stringAt(const uchar* p, int available, int length, bool lengthIs16) {
    int at = 0;
    if (available < (lengthIs16 ? 3 : 2))
        return {};
    const uchar flags = p[lengthIs16 ? 2 : 1];
    at = lengthIs16 ? 3 : 2;
    // The flagged fields lie between the option byte and the characters: 2 bytes for the run
    // count, 4 for the phonetic size. With an 8-bit length and flag 0x08 the characters start at 2
    // + 2 = 4.
    if (flags & 0x08)
        at += 2;
    if (flags & 0x04)
        at += 4;
    QString out;
    if (flags & 0x01) {
        const int n = std::min(length, (available - at) / 2);
        out.resize(n);
        for (int i = 0; i < n; ++i)
            out[i] = QChar(u16(p + at + 2 * i));
    } else {
        const int n = std::min(length, available - at);
        out = QString::fromLatin1(reinterpret_cast<const char*>(p + at), std::max(n, 0));
    }
    return out;
}

QString unicodeString(const uchar* p, int available) {
    return available < 3 ? QString() : stringAt(p, available, u16(p), true);
}

QString shortString(const uchar* p, int available) {
    return available < 2 ? QString() : stringAt(p, available, p[0], false);
}

QString errorText(int code) {
    switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    case 0x2A: return QStringLiteral("#N/A");
    default: return QStringLiteral("#N/A");
    }
}

}  // namespace

bool BiffCells::parse(const QByteArray& stream) {
    // Kept because cells reads from it later, and because Records holds a reference, not a copy.
    m_stream = stream;
    Records records(m_stream, 0);
    Record r;
    if (!records.next(&r) || r.type != kBof || r.size < 4 || u16(r.data) != 0x0600)
        return false;
    while (records.next(&r) && r.type != kEof) {
        switch (r.type) {
        case kFilePass:
            // Still reports success, so a caller has to ask encrypted() to tell this from a
            // readable workbook.
            m_encrypted = true;
            return true;
        case kDateMode:
            if (r.size >= 2)
                m_date1904 = u16(r.data) == 1;
            break;
        case kFormat:
            if (r.size >= 5)
                m_formats.insert(u16(r.data), unicodeString(r.data + 2, r.size - 2));
            break;
        case kXf:
            // Appended in file order, because a cell names its format by its position in this
            // list.
            if (r.size >= 4)
                m_xfFormats.append(u16(r.data + 2));
            break;
        case kBoundSheet:
            // The offset is in bytes 0 to 3 and the name starts at byte 6, so 8 bytes cover at
            // least the name's length and option byte.
            if (r.size >= 8)
                m_sheetOffsets.insert(shortString(r.data + 6, r.size - 6), qFromLittleEndian<quint32>(r.data));
            break;
        default:
            break;
        }
    }
    return true;
}

QList<BiffCells::Cell> BiffCells::cells(const QString& sheetName) const {
    QList<Cell> out;
    const auto offset = m_sheetOffsets.constFind(sheetName);
    if (m_encrypted || offset == m_sheetOffsets.constEnd())
        return out;
    auto shown = [&](int xf) {
        // A cell format number outside the list falls back to format id 0.
        const int id = xf >= 0 && xf < m_xfFormats.size() ? m_xfFormats.at(xf) : 0;
        const auto code = m_formats.constFind(id);
        return shownBy(id, code != m_formats.constEnd() ? &*code : nullptr);
    };
    Records records(m_stream, *offset);
    Record r;
    if (!records.next(&r) || r.type != kBof)
        return out;
    int depth = 1;             // charts inside a sheet have BOF and EOF of their own
    int stringRow = -1, stringColumn = -1;  // a formula whose text result follows in STRING
    // A sheet that breaks off before its EOF still gives the cells found so far.
    while (depth > 0 && records.next(&r)) {
        if (r.type == kBof) {
            ++depth;
            continue;
        }
        if (r.type == kEof) {
            --depth;
            continue;
        }
        if (depth != 1)
            continue;
        if (r.type == kFormula && r.size >= 20) {
            const int row = u16(r.data) + 1, column = u16(r.data + 2) + 1, xf = u16(r.data + 4);
            const uchar* val = r.data + 6;
            // Drops a text result still awaited, so a later STRING cannot land on an earlier
            // formula.
            stringRow = -1;
            // The eight result bytes are a double unless the top two are 0xFFFF. Read as a double
            // that pattern would be a NaN, so it can mark the other kinds: byte 0 tells the kind,
            // byte 2 holds the boolean or error code.
            if (u16(val + 6) == 0xFFFF) {
                switch (val[0]) {
                case 0:  // text, in the STRING record that follows
                    stringRow = row;
                    stringColumn = column;
                    break;
                case 1:
                    out.append({row, column, val[2] ? QStringLiteral("TRUE") : QStringLiteral("FALSE")});
                    break;
                case 2:
                    out.append({row, column, errorText(val[2])});
                    break;
                default:  // an empty text
                    break;
                }
            } else {
                double number;
                quint64 bits = qFromLittleEndian<quint64>(val);
                std::memcpy(&number, &bits, 8);
                out.append({row, column, numberValue(number, shown(xf), m_date1904)});
            }
        } else if (r.type == kString) {
            if (stringRow > 0)
                out.append({stringRow, stringColumn, unicodeString(r.data, r.size)});
            stringRow = -1;
        } else if (r.type == kBoolErr && r.size >= 8) {
            const int row = u16(r.data) + 1, column = u16(r.data + 2) + 1;
            const int value = r.data[6];
            const bool isError = r.data[7] != 0;
            out.append({row, column, isError ? errorText(value) : (value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"))});
        }
    }
    return out;
}

}  // namespace sheets
