#pragma once
// A compound document (the container of Excel 97-2003 workbooks and of password-protected
// Excel 2007+ workbooks): its directory and its streams.

#include <QByteArray>
#include <QStringList>
#include <vector>

namespace sheets {

bool hasCompoundSignature(const QByteArray& head);

class CompoundFile {
public:
    // False when the header, the sector tables or the directory are damaged.
    bool parse(QByteArray file);
    // The names of all streams and storages.
    QStringList names() const;
    // The stream's bytes (found without regard to letter case); false when it is missing or
    // its sectors are damaged.
    bool stream(const QString& name, QByteArray* out) const;

private:
    struct Entry {
        QString name;
        int type = 0;  // 1 storage, 2 stream, 5 root
        quint32 start = 0;
        quint64 size = 0;
    };
    bool chain(const std::vector<quint32>& table, quint32 start, std::vector<quint32>* sectors) const;
    qsizetype sectorOffset(quint32 sector) const;

    QByteArray m_file;
    qsizetype m_sectorSize = 512;
    quint32 m_miniCutoff = 4096;
    std::vector<quint32> m_fat;
    std::vector<quint32> m_miniFat;
    QByteArray m_miniStream;
    std::vector<Entry> m_entries;
};

}  // namespace sheets
