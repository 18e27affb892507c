#include "import/ZipPackage.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <minizip/unzip.h>

namespace sheets {

ZipPackage::~ZipPackage() {
    if (m_zip)
        unzClose(static_cast<unzFile>(m_zip));
}

// Stored and requested names both pass through here, so lookups ignore case, slash direction and
// leading slashes: "\XL\Workbook.xml" becomes "xl/workbook.xml".
QString ZipPackage::key(const QString& name) {
    QString k = name.toLower();
    k.replace(u'\\', u'/');
    while (k.startsWith(u'/'))
        k.remove(0, 1);
    return k;
}

bool ZipPackage::open(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    unzFile zip = unzOpen64(native.constData());
    if (!zip)
        return false;
    // Kept before the walk starts, so the destructor closes the handle even when a later step
    // returns false.
    m_zip = zip;
    int rc = unzGoToFirstFile(zip);
    while (rc == UNZ_OK) {
        unz_file_info64 info;
        char name[1024];
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
            return false;
        unz64_file_pos pos;
        if (unzGetFilePos64(zip, &pos) != UNZ_OK)
            return false;
        Entry e;
        e.headerOffset = pos.pos_in_zip_directory;
        e.fileNumber = pos.num_of_file;
        e.size = info.uncompressed_size;
        e.compressedSize = info.compressed_size;
        e.encrypted = (info.flag & 1) != 0;
        // Part names are ASCII in practice; bit 11 marks UTF-8 names.
        m_entries.insert(key((info.flag & (1 << 11)) ? QString::fromUtf8(name) : QString::fromLocal8Bit(name)), e);
        rc = unzGoToNextFile(zip);
    }
    // Any other code means the walk broke off early and the table is incomplete.
    return rc == UNZ_END_OF_LIST_OF_FILE;
}

bool ZipPackage::contains(const QString& name) const {
    return m_entries.contains(key(name));
}

namespace {

class MinizipPart : public ZipPackage::PartStream {
public:
    MinizipPart(unzFile zip, quint64 compressedSize, qint64 limit)
        : m_zip(zip), m_compressed(compressedSize), m_limit(limit) {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);  // read straight into the reader's buffer
    }
    ~MinizipPart() override {
        if (m_open)
            unzCloseCurrentFile(m_zip);
    }
    bool isSequential() const override { return true; }
    ZipPackage::Status status() const override { return m_status; }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        // Reads after the end keep giving 0, and reads after a failure keep giving -1.
        if (!m_open)
            return m_status == ZipPackage::Status::Ok ? 0 : -1;
        if (maxSize <= 0)
            return 0;  // nothing asked: not the end
        // The cap of 1 MiB per call keeps the size within unsigned and the returned count within
        // int.
        const unsigned want = static_cast<unsigned>(std::min<qint64>(maxSize, 1 << 20));
        const int n = unzReadCurrentFile(m_zip, data, want);
        if (n < 0)
            return stop(ZipPackage::Status::Corrupt);
        if (n == 0) {
            // the end: the checksum is compared when the part is closed
            m_open = false;
            if (unzCloseCurrentFile(m_zip) != UNZ_OK)
                return stop(ZipPackage::Status::Corrupt);
            m_status = ZipPackage::Status::Ok;
            return 0;
        }
        m_inflated += n;
        const auto* lastOpen = static_cast<const char*>(memrchr(data, '<', static_cast<size_t>(n)));
        // Carries the run across chunks: 10 bytes with the last '<' at index 6 leave 3, and 5 more
        // without one make 8.
        m_run = lastOpen ? (data + n - lastOpen - 1) : m_run + n;
        if (m_run > ZipPackage::kLongestRun)
            return stop(ZipPackage::Status::TooLarge);
        // The ratio counts only past kRatioFrom bytes, so small parts that compress very well
        // still pass.
        if (m_inflated > m_limit ||
            (m_inflated > ZipPackage::kRatioFrom && quint64(m_inflated) > m_compressed * quint64(ZipPackage::kRatioLimit)))
            return stop(ZipPackage::Status::TooLarge);
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    // Clearing m_open keeps the destructor from closing the file a second time.
    qint64 stop(ZipPackage::Status why) {
        if (m_open)
            unzCloseCurrentFile(m_zip);
        m_open = false;
        m_status = why;
        return -1;
    }
    unzFile m_zip;
    quint64 m_compressed;
    qint64 m_limit;
    qint64 m_inflated = 0;
    qint64 m_run = 0;  // bytes since the last '<'
    bool m_open = true;
    ZipPackage::Status m_status = ZipPackage::Status::Corrupt;  // until the end is reached
};

}  // namespace

std::unique_ptr<ZipPackage::PartStream> ZipPackage::openPart(const QString& name, Status* status) const {
    Status dummy;
    Status& st = status ? *status : dummy;
    const auto it = m_entries.constFind(key(name));
    if (it == m_entries.constEnd() || !m_zip) {
        st = Status::Missing;
        return nullptr;
    }
    if (it->encrypted) {
        st = Status::Encrypted;
        return nullptr;
    }
    // Stands for both minizip failures below; the Ok set afterwards means opened, not yet
    // verified.
    st = Status::Corrupt;
    unzFile zip = static_cast<unzFile>(m_zip);
    unz64_file_pos pos;
    pos.pos_in_zip_directory = it->headerOffset;
    pos.num_of_file = it->fileNumber;
    if (unzGoToFilePos64(zip, &pos) != UNZ_OK || unzOpenCurrentFile(zip) != UNZ_OK)
        return nullptr;
    st = Status::Ok;
    return std::make_unique<MinizipPart>(zip, it->compressedSize, kPartLimit);
}

QByteArray ZipPackage::read(const QString& name, Status* status) const {
    Status dummy;
    Status& st = status ? *status : dummy;
    const std::unique_ptr<PartStream> part = openPart(name, &st);
    if (!part)
        return {};
    QByteArray data;
    char buffer[65536];
    for (;;) {
        const qint64 n = part->read(buffer, sizeof buffer);
        if (n <= 0)
            break;
        // Checked before appending, so data never exceeds the limit.
        if (data.size() + n > kWholePartLimit) {
            st = Status::TooLarge;
            return {};
        }
        data.append(buffer, n);
    }
    // The loop ends alike on end and error; only the stream's status tells them apart. An empty
    // part gives empty data with Ok.
    st = part->status();
    if (st != Status::Ok)
        return {};
    return data;
}

}  // namespace sheets
