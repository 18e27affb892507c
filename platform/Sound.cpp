#include "platform/Sound.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace Sound {
void play(const QString& file) {
    if (!QFileInfo(file).isFile())
        return;
    for (const QString& player : {QStringLiteral("paplay"), QStringLiteral("aplay")}) {
        const QString exe = QStandardPaths::findExecutable(player);
        if (!exe.isEmpty()) {
            QStringList args;
            if (player == QStringLiteral("aplay"))
                args << QStringLiteral("-q");
            args << file;
            QProcess::startDetached(exe, args);
            // The second player is not tried when the first fails.
            return;
        }
    }
}
}  // namespace Sound
