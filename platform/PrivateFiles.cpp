#include "platform/PrivateFiles.h"

#include <QFile>
#include <QProcess>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace privatefiles {

namespace {
// 0644 becomes 0640; 0600, with nothing for its group, becomes 0660.
mode_t privateMode(mode_t mode) {
    mode &= S_IRWXU | S_IRWXG;
    if (!(mode & S_IRWXG))
        mode |= S_IRGRP | S_IWGRP;
    return mode | S_IRUSR | S_IWUSR;
}
}  // namespace

bool restrict(int fd) {
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return false;
    return ::fchmod(fd, privateMode(st.st_mode)) == 0;
}

bool restrict(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0)
        return false;
    return ::chmod(native.constData(), privateMode(st.st_mode)) == 0;
}

// umask() can be read only by setting it, hence two calls: 022 becomes 027.
CreationMask::CreationMask() : m_previous(::umask(S_IRWXO)) {
    ::umask(m_previous | S_IRWXO);
}

CreationMask::~CreationMask() {
    ::umask(static_cast<mode_t>(m_previous));
}

void forChild(QProcess& process) {
    // Runs in the child before the program starts, so this process keeps its umask.
    process.setChildProcessModifier([] { ::umask(::umask(S_IRWXO) | S_IRWXO); });
}

}  // namespace privatefiles
