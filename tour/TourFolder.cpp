#include "tour/TourFolder.h"

#include "dbadmin/AdminTool.h"
#include "common/IniFile.h"
#include "platform/RegionalFormats.h"

#include <QDir>
#include <QFile>

void TourFolder::use() const {
    qputenv("JY_PROGRAM_DIR", QFile::encodeName(m_dir));
    qputenv("JY_FORMATS_FILE", QFile::encodeName(QDir(m_dir).filePath(QStringLiteral("formats.ini"))));
    // A throw-away database needs no forced writes.
    if (!qEnvironmentVariableIsSet("JY_DB_NO_FORCED_WRITES"))
        qputenv("JY_DB_NO_FORCED_WRITES", "1");
}

QString TourFolder::iniPath() const {
    return QDir(m_dir).filePath(QStringLiteral("Config.ini"));
}

QString TourFolder::databasePath() const {
    return QDir(m_dir).filePath(QStringLiteral("tour.fdb"));
}

bool TourFolder::prepare(const QString& copyFrom, QTextStream& log) {
    const QString db = databasePath();
    if (!copyFrom.isEmpty()) {
        if (!QFile::copy(copyFrom, db)) {
            log << "cannot copy " << copyFrom << " to " << db << Qt::endl;
            return false;
        }
        QFile(db).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    } else {
        QString text;
        QTextStream out(&text);
        if (admintool::run({QStringLiteral("create"), db}, out, out) != admintool::Ok ||
            admintool::run({QStringLiteral("demo"), db}, out, out) != admintool::Ok) {
            out.flush();
            log << "the demo database could not be made:\n" << text << Qt::endl;
            return false;
        }
    }
    // The formats the login expects, as its first start on a workstation leaves them.
    RegionalFormats::write({QStringLiteral("yyyy-MM-dd"), QStringLiteral("yyyy'年'M'月'd'日'"), QStringLiteral("HH:mm:ss")});
    // An empty ServerName: the embedded engine opens DBAlias (as scripts/run sets it up).
    IniFile ini(iniPath());
    ini.writeString(QStringLiteral("Connect"), QStringLiteral("ServerName"), QString());
    ini.writeString(QStringLiteral("Connect"), QStringLiteral("UserName"), QStringLiteral("SYSDBA"));
    ini.writeString(QStringLiteral("Connect"), QStringLiteral("PWD"), QString());
    ini.writeString(QStringLiteral("Connect"), QStringLiteral("DBAlias"), db);
    // "默认查询时长" of three months (a setting of 系统参数): the demo's newest card top-ups
    // lie more than the default month back, and the lists start from that period.
    ini.writeInteger(QStringLiteral("SysSet"), QStringLiteral("QuerySL"), 3);
    ini.writeInteger(QStringLiteral("SysSet"), QStringLiteral("QueryDW"), 1);
    return true;
}
