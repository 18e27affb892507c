#pragma once
// The parts of a zip package (an Excel 2007+ workbook), found by name without regard to
// letter case or the direction of slashes.

#include <QByteArray>
#include <QHash>
#include <QString>

namespace sheets {

class ZipPackage {
public:
    enum class Status { Ok, Missing, Encrypted, Corrupt };

    ZipPackage() = default;
    ~ZipPackage();
    ZipPackage(const ZipPackage&) = delete;
    ZipPackage& operator=(const ZipPackage&) = delete;

    // False when the file is not a readable zip archive.
    bool open(const QString& path);
    bool contains(const QString& name) const;
    // The whole part; *status tells why it is empty.
    QByteArray read(const QString& name, Status* status) const;

private:
    struct Entry {
        quint64 headerOffset = 0;
        quint64 fileNumber = 0;
        quint64 size = 0;
        bool encrypted = false;
    };
    static QString key(const QString& name);
    void* m_zip = nullptr;
    QHash<QString, Entry> m_entries;
};

}  // namespace sheets
