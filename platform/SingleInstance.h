#pragma once
#include <QLockFile>
#include <QString>

#include <memory>

// A named lock held for the life of the process, one per user session: the lock file
// "<name>.lock" in the user's runtime folder (XDG_RUNTIME_DIR, else the temporary folder).
// A lock left by a process that has ended is taken over.
class SingleInstance {
public:
    explicit SingleInstance(const QString& name, const QString& dir = QString());
    ~SingleInstance();

    // True when this process holds the lock; false when another running process does.
    bool isFirst() const { return m_first; }
    QString lockPath() const { return m_path; }
    // Gives the lock up before the process ends (the last step of a program's way out).
    void release();

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
    bool m_first = false;
};
