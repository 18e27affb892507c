/*
 * Opens a zip archive in memory and picks cell texts out of the workbook inside it. The
 * constructor loads the whole file and indexes its central directory by member name; file() then
 * follows an entry to its local header and returns the unpacked bytes. sheetCells builds on
 * file(), reading the shared strings first because cells refer to them by index. Check isValid()
 * first, since an unreadable archive otherwise looks like one with missing members.
 */
#pragma once
#include <QByteArray>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <zlib.h>

// Reads the members of a zip archive (stored or deflated): enough to look inside .xlsx files.
class ZipReader {
public:
    explicit ZipReader(const QString& path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return;
        m_data = f.readAll();
        // The end record sits at the tail of the archive, so the search runs backwards. Its fixed
        // part is 22 bytes, with the entry count at offset 10 and the start of the central
        // directory at offset 16.
        const int eocd = int(m_data.lastIndexOf(QByteArray("PK\x05\x06", 4)));
        if (eocd < 0 || eocd + 22 > m_data.size())
            return;
        const int count = u16(eocd + 10);
        int p = int(u32(eocd + 16));
        for (int i = 0; i < count; ++i) {
            // Each directory entry has 46 fixed bytes before its name. A wrong signature stops the
            // walk and leaves m_valid false, though the entries read so far stay in the map.
            if (p + 46 > m_data.size() || u32(p) != 0x02014b50)
                return;
            Entry e;
            e.method = u16(p + 10);
            e.compressed = u32(p + 20);
            e.size = u32(p + 24);
            const int nameLen = u16(p + 28), extraLen = u16(p + 30), commentLen = u16(p + 32);
            e.local = u32(p + 42);
            const QString name = QString::fromUtf8(m_data.mid(p + 46, nameLen));
            m_entries.insert(name, e);
            p += 46 + nameLen + extraLen + commentLen;
        }
        m_valid = true;
    }

    bool isValid() const { return m_valid; }
    QStringList names() const { return m_entries.keys(); }

    QByteArray file(const QString& name) const {
        if (!m_entries.contains(name))
            return QByteArray();
        const Entry e = m_entries.value(name);
        const int lp = int(e.local);
        if (lp + 30 > m_data.size() || u32(lp) != 0x04034b50)
            return QByteArray();
        // The local header has its own name and extra lengths, and the extra field may differ from
        // the one in the central directory, so the data start is computed from these.
        const int start = lp + 30 + u16(lp + 26) + u16(lp + 28);
        const QByteArray raw = m_data.mid(start, int(e.compressed));
        if (e.method == 0)
            return raw;
        if (e.method != 8)
            return QByteArray();
        QByteArray out(int(e.size), '\0');
        z_stream z{};
        // Negative window bits select raw deflate, as zip members carry no zlib header.
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
            return QByteArray();
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.constData()));
        z.avail_in = uInt(raw.size());
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = uInt(out.size());
        // One call is enough because the output buffer has the full unpacked size. An incomplete
        // or damaged stream gives an empty array, the same result as an unknown name.
        const int rc = inflate(&z, Z_FINISH);
        inflateEnd(&z);
        return rc == Z_STREAM_END ? out : QByteArray();
    }

private:
    struct Entry {
        int method = 0;
        quint32 compressed = 0, size = 0, local = 0;
    };
    quint32 u32(int p) const {
        const auto* d = reinterpret_cast<const uchar*>(m_data.constData()) + p;
        // Zip numbers are little-endian. Nothing is checked here: the callers compare the header's
        // length with the data first.
        return quint32(d[0]) | (quint32(d[1]) << 8) | (quint32(d[2]) << 16) | (quint32(d[3]) << 24);
    }
    int u16(int p) const {
        const auto* d = reinterpret_cast<const uchar*>(m_data.constData()) + p;
        return int(d[0]) | (int(d[1]) << 8);
    }
    QByteArray m_data;
    QMap<QString, Entry> m_entries;
    bool m_valid = false;
};

// The cells of one sheet of an .xlsx file: reference ("B3") → text (shared strings resolved,
// numbers as written).
inline QMap<QString, QString> sheetCells(const ZipReader& zip, int sheet) {
    QStringList shared;
    const QString ss = QString::fromUtf8(zip.file(QStringLiteral("xl/sharedStrings.xml")));
    static const QRegularExpression si(QStringLiteral("<si>(.*?)</si>"), QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression tt(QStringLiteral("<t[^>]*>(.*?)</t>"), QRegularExpression::DotMatchesEverythingOption);
    for (auto m = si.globalMatch(ss); m.hasNext();) {
        const QString item = m.next().captured(1);
        // A rich text item holds several t elements, one for each run; joined they make the cell's
        // text.
        QString text;
        for (auto t = tt.globalMatch(item); t.hasNext();)
            text += t.next().captured(1);
        text.replace(QStringLiteral("&lt;"), QStringLiteral("<")).replace(QStringLiteral("&gt;"), QStringLiteral(">"));
        // The ampersand comes last, so that "&amp;lt;" ends as "&lt;" and not as "<".
        text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        shared << text;
    }
    QMap<QString, QString> cells;
    const QString xml = QString::fromUtf8(zip.file(QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheet)));
    static const QRegularExpression cell(QStringLiteral("<c r=\"([A-Z]+[0-9]+)\"([^>]*?)(?:/>|>(.*?)</c>)"),
                                         QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression value(QStringLiteral("<v>(.*?)</v>"));
    for (auto m = cell.globalMatch(xml); m.hasNext();) {
        const auto c = m.next();
        const QString attrs = c.captured(2);
        const auto v = value.match(c.captured(3));
        if (!v.hasMatch())
            continue;
        // With t="s" the value is an index into the shared strings, and an index out of range
        // gives an empty text. Cells without a v element were skipped above.
        cells.insert(c.captured(1), attrs.contains(QStringLiteral("t=\"s\"")) ? shared.value(v.captured(1).toInt())
                                                                              : v.captured(1));
    }
    return cells;
}

// "B3" → (row 3, column 2)
inline QPair<int, int> cellPosition(const QString& ref) {
    // Column letters are base 26 with A as 1: "AB12" gives 1, then 1 * 26 + 2 = 28, so the result
    // is (12, 28). Letters must be upper case.
    int col = 0, i = 0;
    while (i < ref.size() && ref[i].isLetter())
        col = col * 26 + (ref[i++].unicode() - 'A' + 1);
    return {ref.mid(i).toInt(), col};
}
