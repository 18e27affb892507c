#pragma once
// Files that hold a secret or the whole database (Config.ini with its enciphered password,
// backups) are readable and writable by their owner and group only, whatever the process umask.

#include <QString>

class QProcess;

namespace privatefiles {

// Takes every permission of "others" from an open file (its descriptor), keeping the owner's and
// the group's; a new file that allowed nothing to its group gets owner and group read and write.
bool restrict(int fd);
bool restrict(const QString& path);

// While it lives, files this process creates give nothing to others (umask 007).
class CreationMask {
public:
    CreationMask();
    ~CreationMask();
    CreationMask(const CreationMask&) = delete;
    CreationMask& operator=(const CreationMask&) = delete;

private:
    unsigned m_previous;
};

// The program `process` starts creates its files the same way (a backup tool writing a backup).
void forChild(QProcess& process);

}  // namespace privatefiles
