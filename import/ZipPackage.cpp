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
    // Read into a buffer of the size the directory gives; a part that turns out longer is read
    // to its end all the same.
    QByteArray data(it->size > 0 && it->size < (quint64(1) << 30) ? static_cast<qsizetype>(it->size) : 0, Qt::Uninitialized);
    qsizetype filled = 0;
    int n = 0;
    for (;;) {
        if (filled < data.size()) {
            n = unzReadCurrentFile(zip, data.data() + filled, static_cast<unsigned>(data.size() - filled));
            if (n <= 0)
                break;
            filled += n;
        } else {
            char more[65536];
            n = unzReadCurrentFile(zip, more, sizeof more);
            if (n <= 0)
                break;
            data.append(more, n);
            filled += n;
        }
    }
    data.truncate(filled);
    const int closeRc = unzCloseCurrentFile(zip);
    if (n < 0 || closeRc != UNZ_OK)
        return {};
    st = Status::Ok;
    return data;
}

}  // namespace sheets
