#pragma once
// The parts of a zip package (an Excel 2007+ workbook), found by name without regard to
// letter case or the direction of slashes.
//
// Parts are inflated as streams and never trusted for their size: a part stops with TooLarge
// when it inflates past kPartLimit, or, once past kRatioFrom, to more than kRatioLimit times
// its compressed size (a zip bomb), or when it holds a run of more than kLongestRun bytes
// without markup. One part is read at a time.

#include <QByteArray>
#include <QHash>
#include <QIODevice>
#include <QString>

#include <memory>

namespace sheets {

class ZipPackage {
public:
    enum class Status { Ok, Missing, Encrypted, Corrupt, TooLarge };
    static constexpr qint64 kPartLimit = 256LL * 1024 * 1024;
    static constexpr qint64 kRatioFrom = 16LL * 1024 * 1024;
    static constexpr qint64 kRatioLimit = 200;
    // Parts read whole (relationships, the workbook part, styles) are smaller still.
    static constexpr qint64 kWholePartLimit = 32LL * 1024 * 1024;
    // The longest run of bytes without a '<' (the text of one element, one tag): an XML reader
    // keeps such a run whole in memory. Excel's longest cell text (32,767 characters, every one
    // escaped) is far shorter.
    static constexpr qint64 kLongestRun = 4LL * 1024 * 1024;

    // The inflated bytes of one part. A read error ends the stream early: status() then says
    // why (Corrupt, TooLarge); Ok once the part was read to its end and its checksum matched.
    class PartStream : public QIODevice {
    public:
        virtual Status status() const = 0;
    };

    ZipPackage() = default;
    ~ZipPackage();
    ZipPackage(const ZipPackage&) = delete;
    ZipPackage& operator=(const ZipPackage&) = delete;

    // False when the file is not a readable zip archive.
    bool open(const QString& path);
    bool contains(const QString& name) const;
    // The part as a stream; nullptr with *status when it cannot be opened. The stream must be
    // gone before another part is opened or read.
    std::unique_ptr<PartStream> openPart(const QString& name, Status* status) const;
    // The whole part (at most kWholePartLimit); *status tells why it is empty.
    QByteArray read(const QString& name, Status* status) const;

private:
    struct Entry {
        quint64 headerOffset = 0;
        quint64 fileNumber = 0;
        quint64 size = 0;
        quint64 compressedSize = 0;
        bool encrypted = false;
    };
    static QString key(const QString& name);
    void* m_zip = nullptr;
    QHash<QString, Entry> m_entries;
};

}  // namespace sheets
