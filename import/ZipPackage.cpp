#include "ZipPackage.h"

#include <QFile>
#include <minizip/unzip.h>

namespace sheets {

ZipPackage::~ZipPackage() {
    if (m_zip)
        unzClose(static_cast<unzFile>(m_zip));
}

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
        e.encrypted = (info.flag & 1) != 0;
        // Part names are ASCII in practice; bit 11 marks UTF-8 names.
        m_entries.insert(key((info.flag & (1 << 11)) ? QString::fromUtf8(name) : QString::fromLocal8Bit(name)), e);
        rc = unzGoToNextFile(zip);
    }
    return rc == UNZ_END_OF_LIST_OF_FILE;
}

bool ZipPackage::contains(const QString& name) const {
    return m_entries.contains(key(name));
}

QByteArray ZipPackage::read(const QString& name, Status* status) const {
    Status dummy;
    Status& st = status ? *status : dummy;
    const auto it = m_entries.constFind(key(name));
    if (it == m_entries.constEnd() || !m_zip) {
        st = Status::Missing;
        return {};
    }
    if (it->encrypted) {
        st = Status::Encrypted;
        return {};
    }
    st = Status::Corrupt;
    unzFile zip = static_cast<unzFile>(m_zip);
    unz64_file_pos pos;
    pos.pos_in_zip_directory = it->headerOffset;
    pos.num_of_file = it->fileNumber;
    if (unzGoToFilePos64(zip, &pos) != UNZ_OK || unzOpenCurrentFile(zip) != UNZ_OK)
        return {};
    // The size in the directory is only a hint for the buffer; a part is read to its end.
    QByteArray data;
    if (it->size > 0 && it->size < (quint64(1) << 31))
        data.reserve(static_cast<qsizetype>(it->size));
    char buf[65536];
    int n = 0;
    while ((n = unzReadCurrentFile(zip, buf, sizeof buf)) > 0)
        data.append(buf, n);
    const int closeRc = unzCloseCurrentFile(zip);
    if (n < 0 || closeRc != UNZ_OK)
        return {};
    st = Status::Ok;
    return data;
}

}  // namespace sheets
