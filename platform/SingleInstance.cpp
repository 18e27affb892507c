#include "SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

SingleInstance::SingleInstance(const QString& name) : m_name(name) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::lockPath() const {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    QDir().mkpath(dir);
    // The name may hold any characters; the file name is its readable hash.
    const QByteArray h = QCryptographicHash::hash(m_name.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QDir(dir).filePath(QStringLiteral("jy_lock_") + QString::fromLatin1(h) + QStringLiteral(".lock"));
}

bool SingleInstance::tryAcquire() {
    if (m_lock && m_lock->isLocked())
        return true;
    m_lock = std::make_unique<QLockFile>(lockPath());
    m_lock->setStaleLockTime(0);  // only a dead owner makes the lock stale
    return m_lock->tryLock(0);
}

bool SingleInstance::isHeld() const {
    return m_lock && m_lock->isLocked();
}
