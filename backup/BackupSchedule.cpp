/*
 * Decides from a given time whether a backup is due, and names the file it goes to. The settings
 * are loaded from the ini file into a plain struct, which the schedule takes over at construction
 * and does not change. check() uses matches() for the rule and a remembered minute to answer Run
 * once, while targetFile() joins folder() and fileName().
 */
#include "backup/BackupSchedule.h"

#include "common/IniFile.h"

#include <QDir>

namespace {
const QString kSection = QStringLiteral("AutoBack");
}

const QString AutoBackSettings::ModeNone = QStringLiteral("不备份");
const QString AutoBackSettings::ModeWeekly = QStringLiteral("按星期");
const QString AutoBackSettings::ModeDaily = QStringLiteral("按日期");

QStringList AutoBackSettings::modes() {
    return {ModeNone, ModeWeekly, ModeDaily};
}

QStringList AutoBackSettings::weekdays() {
    return {QStringLiteral("星期一"), QStringLiteral("星期二"), QStringLiteral("星期三"), QStringLiteral("星期四"),
            QStringLiteral("星期五"), QStringLiteral("星期六"), QStringLiteral("星期日")};
}

AutoBackSettings AutoBackSettings::load(const IniFile& ini) {
    AutoBackSettings s;
    s.mode = ini.readString(kSection, QStringLiteral("Mode")).trimmed();
    // The numbers are taken without a range check: an hour of 25 gives the scheduled time "25:00",
    // which no clock reading equals, so no run follows.
    s.hour = ini.readInteger(kSection, QStringLiteral("Hour"), 0);
    s.minute = ini.readInteger(kSection, QStringLiteral("Minute"), 0);
    s.week = ini.readString(kSection, QStringLiteral("Week")).trimmed();
    s.frequency = ini.readInteger(kSection, QStringLiteral("Frequency"), 12);
    s.path = ini.readString(kSection, QStringLiteral("Path")).trimmed();
    return s;
}

bool AutoBackSettings::save(IniFile& ini) const {
    bool ok = ini.writeString(kSection, QStringLiteral("Mode"), mode.trimmed());
    // The write stands before "&& ok" so that a failure of one key does not keep the later ones
    // from being written.
    ok = ini.writeInteger(kSection, QStringLiteral("Hour"), hour) && ok;
    ok = ini.writeInteger(kSection, QStringLiteral("Minute"), minute) && ok;
    ok = ini.writeInteger(kSection, QStringLiteral("Frequency"), frequency) && ok;
    ok = ini.writeString(kSection, QStringLiteral("Week"), week.trimmed()) && ok;
    ok = ini.writeString(kSection, QStringLiteral("Path"), path.trimmed()) && ok;
    return ok;
}

BackupSchedule::BackupSchedule(AutoBackSettings settings) : m_settings(std::move(settings)) {}

QString BackupSchedule::weekdayName(const QDate& date) {
    // QDate: Monday 1 … Sunday 7, the order of weekdays().
    return AutoBackSettings::weekdays().value(date.dayOfWeek() - 1);
}

QString BackupSchedule::scheduledTime() const {
    return QStringLiteral("%1:%2").arg(m_settings.hour, 2, 10, QLatin1Char('0')).arg(m_settings.minute, 2, 10, QLatin1Char('0'));
}

bool BackupSchedule::matches(const QDateTime& now) const {
    const bool timeMatches = now.toString(QStringLiteral("HH:mm")) == scheduledTime();
    if (m_settings.mode == AutoBackSettings::ModeWeekly)
        return timeMatches && weekdayName(now.date()) == m_settings.week;
    if (m_settings.mode == AutoBackSettings::ModeDaily)
        return timeMatches;
    return false;
}

BackupSchedule::Decision BackupSchedule::check(const QDateTime& now) {
    if (m_settings.mode == AutoBackSettings::ModeNone)
        return Decision::Stop;
    // A mode text outside the known three also ends here: it matches no time, so the answer is
    // Wait and not Stop.
    if (!matches(now))
        return Decision::Wait;
    // With a schedule of 07:05, checks at 07:05:10 and 07:05:40 both reduce to 07:05:00, and the
    // second finds that minute stored. It is stored before the backup has ended, so a failed one
    // is not repeated within the minute.
    const QDateTime minute(now.date(), QTime(now.time().hour(), now.time().minute()));
    if (minute == m_lastRun)
        return Decision::Wait;
    m_lastRun = minute;
    return Decision::Run;
}

QString BackupSchedule::fileName(const QDate& date) const {
    // 5 March 2024 with a schedule of 7:05 gives jy_clgl_DJ_AT_202403050705.
    return QStringLiteral("jy_clgl_DJ_AT_") + date.toString(QStringLiteral("yyyyMMdd")) +
           QStringLiteral("%1%2").arg(m_settings.hour, 2, 10, QLatin1Char('0')).arg(m_settings.minute, 2, 10, QLatin1Char('0'));
}

QString BackupSchedule::folder(const QString& programDir) const {
    const QString path = m_settings.path.trimmed();
    // An empty path must stay empty: resolved like the others, it would turn into the program
    // folder itself. A path of "bak" under /opt/app gives /opt/app/bak.
    if (path.isEmpty())
        return QString();
    // QDir keeps a root as it is and drops a trailing separator of any other folder.
    return QDir::cleanPath(QDir(programDir).absoluteFilePath(path));
}

QString BackupSchedule::targetFile(const QDate& date, const QString& programDir) const {
    const QString dir = folder(programDir);
    if (dir.isEmpty())
        return QString();
    return QDir(dir).filePath(fileName(date));
}
