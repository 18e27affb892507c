/*
 * Moves the database settings between the ini file and the parameters for opening a connection.
 * The password is plain in memory and passes through TSecurity on its way from and to the file.
 */
#include "common/ConnectSettings.h"

#include "common/TSecurity.h"

#include <QDir>
#include <QFileInfo>

namespace {
const QString kSection = QStringLiteral("Connect");
}

ConnectSettings ConnectSettings::load(const IniFile& ini) {
    ConnectSettings s;
    s.serverName = ini.readString(kSection, QStringLiteral("ServerName")).trimmed();
    s.userName = ini.readString(kSection, QStringLiteral("UserName")).trimmed();
    s.password = TSecurity().Decrypt(ini.readString(kSection, QStringLiteral("PWD")).trimmed());
    s.dbAlias = ini.readString(kSection, QStringLiteral("DBAlias")).trimmed();
    return s;
}

bool ConnectSettings::save(IniFile& ini) const {
    bool ok = ini.writeString(kSection, QStringLiteral("ServerName"), serverName.trimmed());
    // The write stands before "&& ok", so a key that fails does not keep the later ones from being
    // written; the result is true only if all four succeeded.
    ok = ini.writeString(kSection, QStringLiteral("UserName"), userName.trimmed()) && ok;
    ok = ini.writeString(kSection, QStringLiteral("PWD"), TSecurity().Encrypt(password.trimmed())) && ok;
    ok = ini.writeString(kSection, QStringLiteral("DBAlias"), dbAlias.trimmed()) && ok;
    return ok;
}

db::ConnectionParams ConnectSettings::params(const QString& iniPath) const {
    db::ConnectionParams p;
    p.server = serverName.trimmed();
    p.database = dbAlias.trimmed();
    // Without a server, "data/a.db" beside /opt/x/Config.ini becomes /opt/x/data/a.db. With a
    // server the name is passed on unchanged.
    if (p.server.isEmpty() && !p.database.isEmpty() && QFileInfo(p.database).isRelative())
        p.database = QDir(QFileInfo(iniPath).absolutePath()).absoluteFilePath(p.database);
    p.user = userName.trimmed();
    p.password = password;
    return p;
}
