/*
 * Opens a compound document and copies streams out of it by name. parse must succeed first: it
 * collects the sectors of the allocation table, loads the table, follows it through the directory,
 * and then loads the mini stream with its own table. stream looks up an entry and follows its
 * chain through one of the two tables, chosen by the entry's size. Both rely on sectorOffset and
 * chain for their bounds checks.
 */
#include "import/CompoundFile.h"

#include <QtEndian>

namespace sheets {

namespace {
constexpr char kSignature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFreeSector = 0xFFFFFFFF;

quint32 u32(const QByteArray& b, qsizetype at) {
    return qFromLittleEndian<quint32>(b.constData() + at);
}
quint16 u16(const QByteArray& b, qsizetype at) {
    return qFromLittleEndian<quint16>(b.constData() + at);
}
}  // namespace

bool hasCompoundSignature(const QByteArray& head) {
    return head.startsWith(QByteArray(kSignature, 8));
}

// Sector 0 starts one sector length into the file, after the header: at 512 or 4096. A sector that
// does not lie wholly in the file gives -1; the 64-bit sum keeps the largest sector number from
// wrapping.
qsizetype CompoundFile::sectorOffset(quint32 sector) const {
    const qint64 at = (qint64(sector) + 1) * m_sectorSize;
    return at + m_sectorSize <= m_file.size() ? qsizetype(at) : -1;
}

// table[s] holds the sector that follows s. A start of kEndOfChain succeeds with an empty list, so
// a caller that needs data must test for that.
bool CompoundFile::chain(const std::vector<quint32>& table, quint32 start, std::vector<quint32>* sectors) const {
    sectors->clear();
    for (quint32 s = start; s != kEndOfChain;) {
        if (s >= table.size() || sectors->size() > table.size())
            return false;  // outside the table, or a loop
        sectors->push_back(s);
        s = table[s];
    }
    return true;
}

bool CompoundFile::parse(QByteArray file) {
    m_file = std::move(file);
    // The 512 bytes cover the header reads below, the furthest being the 109th table sector at
    // 0x4C + 4 * 108, which ends at byte 512.
    if (m_file.size() < 512 || !hasCompoundSignature(m_file))
        return false;
    const int shift = u16(m_file, 0x1E);
    if (shift != 9 && shift != 12)
        return false;
    m_sectorSize = qsizetype(1) << shift;
    m_miniCutoff = u32(m_file, 0x38);
    const qint64 sectorCount = (m_file.size() - 512 + m_sectorSize - 1) / m_sectorSize;

    // The sectors of the allocation table: 109 in the header, the rest in a chain of their own.
    std::vector<quint32> fatSectors;
    const quint32 fatCount = u32(m_file, 0x2C);
    // The table cannot have more sectors than the file, so a larger count is refused before memory
    // is reserved for it.
    if (fatCount > sectorCount)
        return false;
    for (int i = 0; i < 109 && fatSectors.size() < fatCount; ++i)
        fatSectors.push_back(u32(m_file, 0x4C + 4 * i));
    quint32 difat = u32(m_file, 0x44);
    for (qint64 guard = 0; fatSectors.size() < fatCount && difat != kEndOfChain && difat != kFreeSector; ++guard) {
        const qsizetype at = sectorOffset(difat);
        if (at < 0 || guard > sectorCount)
            return false;
        // The last four bytes of such a sector link to the next one, so 512 bytes list 127 table
        // sectors.
        const qsizetype perSector = m_sectorSize / 4 - 1;
        for (qsizetype i = 0; i < perSector && fatSectors.size() < fatCount; ++i)
            fatSectors.push_back(u32(m_file, at + 4 * i));
        difat = u32(m_file, at + m_sectorSize - 4);
    }
    m_fat.clear();
    m_fat.reserve(fatSectors.size() * (m_sectorSize / 4));
    // The order matters, as an entry's index is its sector number: with 512-byte sectors, entry
    // 200 is number 72 in the second table sector, counted from 0.
    for (const quint32 s : fatSectors) {
        const qsizetype at = sectorOffset(s);
        if (at < 0)
            return false;
        for (qsizetype i = 0; i < m_sectorSize / 4; ++i)
            m_fat.push_back(u32(m_file, at + 4 * i));
    }

    // The directory: 128-byte entries in the chain of sectors that starts in the header.
    std::vector<quint32> dirSectors;
    if (!chain(m_fat, u32(m_file, 0x30), &dirSectors) || dirSectors.empty())
        return false;
    m_entries.clear();
    for (const quint32 sector : dirSectors) {
        const qsizetype at = sectorOffset(sector);
        if (at < 0)
            return false;
        for (qsizetype e = at; e < at + m_sectorSize; e += 128) {
            Entry entry;
            entry.type = static_cast<unsigned char>(m_file.at(e + 0x42));
            const int nameBytes = u16(m_file, e + 0x40);
            // The name field holds 64 bytes. Unused or badly sized entries are skipped, so
            // positions in m_entries need not match those in the directory.
            if (entry.type == 0 || nameBytes < 2 || nameBytes > 64)
                continue;
            for (int i = 0; i < nameBytes - 2; i += 2)  // the length counts the closing zero
                entry.name.append(QChar(u16(m_file, e + i)));
            entry.start = u32(m_file, e + 0x74);
            entry.size = u32(m_file, e + 0x78);
            if (shift == 12)
                entry.size |= quint64(u32(m_file, e + 0x7C)) << 32;
            m_entries.push_back(entry);
        }
    }
    if (m_entries.empty() || m_entries.front().type != 5)
        return false;

    // Small streams live in the mini stream (the root entry's stream), by its own table.
    m_miniFat.clear();
    m_miniStream.clear();
    std::vector<quint32> sectors;
    const quint32 miniFatStart = u32(m_file, 0x3C);
    // Damage here does not fail the parse: large streams stay readable, and stream refuses a small
    // one whose mini sectors are not there.
    if (miniFatStart != kEndOfChain && chain(m_fat, miniFatStart, &sectors)) {
        for (const quint32 s : sectors) {
            const qsizetype at = sectorOffset(s);
            if (at < 0)
                break;
            for (qsizetype i = 0; i < m_sectorSize / 4; ++i)
                m_miniFat.push_back(u32(m_file, at + 4 * i));
        }
        const Entry& root = m_entries.front();
        if (chain(m_fat, root.start, &sectors))
            for (const quint32 s : sectors) {
                const qsizetype at = sectorOffset(s);
                if (at < 0)
                    break;
                m_miniStream.append(m_file.constData() + at, m_sectorSize);
            }
    }
    return true;
}

QStringList CompoundFile::names() const {
    QStringList out;
    for (const Entry& e : m_entries)
        out << e.name;
    return out;
}

bool CompoundFile::stream(const QString& name, QByteArray* out) const {
    for (const Entry& e : m_entries) {
        if (e.type != 2 || e.name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        std::vector<quint32> sectors;
        QByteArray data;
        if (e.size < m_miniCutoff) {
            if (!chain(m_miniFat, e.start, &sectors))
                return false;
            for (const quint32 s : sectors) {
                const qsizetype at = qsizetype(s) * 64;
                if (at + 64 > m_miniStream.size())
                    return false;
                data.append(m_miniStream.constData() + at, 64);
            }
        } else {
            if (!chain(m_fat, e.start, &sectors))
                return false;
            data.reserve(static_cast<qsizetype>(sectors.size()) * m_sectorSize);
            for (const quint32 s : sectors) {
                const qsizetype at = sectorOffset(s);
                if (at < 0)
                    return false;
                data.append(m_file.constData() + at, m_sectorSize);
            }
        }
        // A chain holds whole sectors, so 5000 bytes come as ten of 512, 5120 in all, and the
        // surplus is cut off; a chain shorter than the recorded size is refused.
        if (static_cast<quint64>(data.size()) < e.size)
            return false;
        data.truncate(static_cast<qsizetype>(e.size));
        *out = data;
        return true;
    }
    return false;
}

}  // namespace sheets
