#pragma once
#include <QString>

#include <memory>

class QLockFile;

// A named lock held for the life of the process, scoped to the user's logon: a lock file
// named after the lock in the user's runtime folder. The operating system drops it when the
// process ends, so a crashed copy never blocks the next start.
class SingleInstance {
public:
    explicit SingleInstance(const QString& name);
    ~SingleInstance();
    // True when this process now holds the lock; false when another live process holds it.
    bool tryAcquire();
    bool isHeld() const;
    QString lockPath() const;

private:
    QString m_name;
    std::unique_ptr<QLockFile> m_lock;
};
