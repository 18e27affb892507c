#include "CompoundFile.h"

#include <QtEndian>
#include <vector>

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

bool compoundEntryNames(const QByteArray& file, QStringList* names) {
    if (file.size() < 512 || !hasCompoundSignature(file))
        return false;
    const int shift = u16(file, 0x1E);
    if (shift != 9 && shift != 12)
        return false;
    const qsizetype sectorSize = qsizetype(1) << shift;
    const qint64 sectorCount = (file.size() - 512 + sectorSize - 1) / sectorSize;
    auto sectorOffset = [&](quint32 sector) -> qsizetype {
        const qint64 at = (qint64(sector) + 1) * sectorSize;
        return at + sectorSize <= file.size() ? qsizetype(at) : -1;
    };

    // The sectors of the allocation table: 109 in the header, the rest in a chain of their own.
    std::vector<quint32> fatSectors;
    const quint32 fatCount = u32(file, 0x2C);
    for (int i = 0; i < 109 && fatSectors.size() < fatCount; ++i)
        fatSectors.push_back(u32(file, 0x4C + 4 * i));
    quint32 difat = u32(file, 0x44);
    for (qint64 guard = 0; fatSectors.size() < fatCount && difat != kEndOfChain && difat != kFreeSector; ++guard) {
        const qsizetype at = sectorOffset(difat);
        if (at < 0 || guard > sectorCount)
            return false;
        const qsizetype perSector = sectorSize / 4 - 1;
        for (qsizetype i = 0; i < perSector && fatSectors.size() < fatCount; ++i)
            fatSectors.push_back(u32(file, at + 4 * i));
        difat = u32(file, at + sectorSize - 4);
    }
    std::vector<quint32> fat;
    fat.reserve(fatSectors.size() * (sectorSize / 4));
    for (const quint32 s : fatSectors) {
        const qsizetype at = sectorOffset(s);
        if (at < 0)
            return false;
        for (qsizetype i = 0; i < sectorSize / 4; ++i)
            fat.push_back(u32(file, at + 4 * i));
    }

    // The directory: 128-byte entries in the chain of sectors that starts in the header.
    QStringList out;
    quint32 sector = u32(file, 0x30);
    for (qint64 guard = 0; sector != kEndOfChain; ++guard) {
        const qsizetype at = sectorOffset(sector);
        if (at < 0 || guard > sectorCount || sector >= fat.size())
            return false;
        for (qsizetype e = at; e < at + sectorSize; e += 128) {
            const int type = static_cast<unsigned char>(file.at(e + 0x42));
            const int nameBytes = u16(file, e + 0x40);
            if (type == 0 || nameBytes < 2 || nameBytes > 64)
                continue;
            QString name;
            for (int i = 0; i < nameBytes - 2; i += 2)  // the length counts the closing zero
                name.append(QChar(u16(file, e + i)));
            out.append(name);
        }
        sector = fat[sector];
    }
    if (out.isEmpty())
        return false;
    *names = out;
    return true;
}

}  // namespace sheets
