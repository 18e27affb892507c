#pragma once
#include "common/IniFile.h"

#include <QDir>
#include <QString>

// A Config.ini in `folder` for tests that open the main window: no status board at start and
// no sound for the new-request notice. Returns its path.
inline QString writeMainWindowIni(const QString& folder) {
    const QString path = QDir(folder).filePath(QStringLiteral("Config.ini"));
    IniFile ini(path);
    ini.writeBool(QStringLiteral("SysSet"), QStringLiteral("ShowCarStatus"), false);
    ini.writeBool(QStringLiteral("SysSet"), QStringLiteral("XDSY"), false);
    return path;
}
