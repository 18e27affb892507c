#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

class IniFile;

// Section AutoBack of Config.ini: the schedule of the backup program.
struct AutoBackSettings {
    static const QString ModeNone;    // "不备份"
    static const QString ModeWeekly;  // "按星期"
    static const QString ModeDaily;   // "按日期"
    static QStringList modes();       // the three, in the dialog's order
    static QStringList weekdays();    // "星期一" … "星期日", in the dialog's order

    QString mode;       // anything but the three modes means no run
    int hour = 0;
    int minute = 0;
    QString week;       // weekday of a weekly run
    int frequency = 12; // kept for the dialog; no run depends on it
    QString path;       // folder of the backup files

    // Texts trimmed.
    static AutoBackSettings load(const IniFile& ini);
    bool save(IniFile& ini) const;
};

// When to back up and under which file name. No widgets and no clock of its own: the
// caller asks with the current time, so the rules can be checked with any date.
class BackupSchedule {
public:
    enum class Decision {
        Wait,  // nothing to do now
        Run,   // start a backup
        Stop,  // "不备份": stop checking for good
    };

    explicit BackupSchedule(AutoBackSettings settings = {});
    const AutoBackSettings& settings() const { return m_settings; }

    // The answer of a check at `now`. The check runs more often than once a minute, so a
    // scheduled minute can be seen twice: it is answered Run the first time only.
    Decision check(const QDateTime& now);
    // True when `now` lies in the scheduled minute (whether or not it has run already).
    bool matches(const QDateTime& now) const;

    // "星期日" for Sunday, "星期一" for Monday, … "星期六" for Saturday.
    static QString weekdayName(const QDate& date);
    // The scheduled time as "hh:nn" (both with two digits).
    QString scheduledTime() const;

    // "jy_clgl_DJ_AT_" + yyyymmdd of the date + the scheduled hour and minute, two digits each.
    QString fileName(const QDate& date) const;
    // The folder the files go to: `Path`; a path ending in the separator (a root such as "/"
    // or "/mnt/backup/") is that folder itself; a relative path is taken from programDir.
    QString folder(const QString& programDir) const;
    QString targetFile(const QDate& date, const QString& programDir) const;

private:
    AutoBackSettings m_settings;
    QDateTime m_lastRun;  // the scheduled minute last answered Run
};
