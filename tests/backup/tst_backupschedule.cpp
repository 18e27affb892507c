/*
 * Checks when a backup is due, what its file is called, where it goes and how its settings are
 * stored, with no window, database or real clock. settings() builds the input and at() supplies
 * the moment, so each result depends on the values in the test alone. BackupSchedule::check()
 * remembers the run it has announced, while matches() only compares the moment with the settings.
 * For that reason the table tests build a new schedule for each row, and scheduledMinuteRunsOnce()
 * keeps one schedule through a series of checks.
 */
#include "backup/BackupSchedule.h"
#include "common/IniFile.h"

#include <QTemporaryDir>
#include <QtTest>

// The schedule rules of the backup program, with fixed dates and times.
class TestBackupSchedule : public QObject {
    Q_OBJECT

    static AutoBackSettings settings(const QString& mode, int hour, int minute, const QString& week = QString(),
                                     const QString& path = QStringLiteral("/srv/bak")) {
        // The frequency keeps its default, as no schedule test depends on it.
        AutoBackSettings s;
        s.mode = mode;
        s.hour = hour;
        s.minute = minute;
        s.week = week;
        s.path = path;
        return s;
    }
    // Text in another format gives an invalid QDateTime rather than an error, which is why
    // checks() tests validity first.
    static QDateTime at(const QString& text) {
        return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }

private slots:
    // Seven days in a row cover each weekday once. The names are spelled as in the Week setting,
    // for example 星期日 for Sunday.
    void weekdayNames_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("name");
        // 2024-06-02 was a Sunday.
        QTest::newRow("Sunday") << QDate(2024, 6, 2) << QStringLiteral("星期日");
        QTest::newRow("Monday") << QDate(2024, 6, 3) << QStringLiteral("星期一");
        QTest::newRow("Tuesday") << QDate(2024, 6, 4) << QStringLiteral("星期二");
        QTest::newRow("Wednesday") << QDate(2024, 6, 5) << QStringLiteral("星期三");
        QTest::newRow("Thursday") << QDate(2024, 6, 6) << QStringLiteral("星期四");
        QTest::newRow("Friday") << QDate(2024, 6, 7) << QStringLiteral("星期五");
        QTest::newRow("Saturday") << QDate(2024, 6, 8) << QStringLiteral("星期六");
    }
    void weekdayNames() {
        QFETCH(QDate, date);
        QFETCH(QString, name);
        QCOMPARE(BackupSchedule::weekdayName(date), name);
    }

    // The decision travels as an int, so the enum needs no registration with Qt's meta-type
    // system; checks() converts the result the same way.
    void checks_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::addColumn<QString>("week");
        QTest::addColumn<QString>("now");
        QTest::addColumn<int>("decision");
        const int wait = int(BackupSchedule::Decision::Wait);
        const int run = int(BackupSchedule::Decision::Run);
        const int stop = int(BackupSchedule::Decision::Stop);
        const QString weekly = AutoBackSettings::ModeWeekly;
        const QString daily = AutoBackSettings::ModeDaily;
        const QString sunday = QStringLiteral("星期日");
        // A weekly run on Sunday at 00:00 runs on Sunday at midnight and on no other day.
        QTest::newRow("weekly Sunday 00:00, Sunday 00:00:00") << weekly << 0 << 0 << sunday << "2024-06-02 00:00:00" << run;
        // Seconds do not count: the whole minute from 00:00:00 to 00:00:59 is due, and 00:01:00 is
        // already too late.
        QTest::newRow("weekly Sunday 00:00, Sunday 00:00:59") << weekly << 0 << 0 << sunday << "2024-06-02 00:00:59" << run;
        QTest::newRow("weekly Sunday 00:00, Sunday 00:01:00") << weekly << 0 << 0 << sunday << "2024-06-02 00:01:00" << wait;
        QTest::newRow("weekly Sunday 00:00, Sunday 12:00") << weekly << 0 << 0 << sunday << "2024-06-02 12:00:00" << wait;
        // One second before the scheduled minute, and still the day before.
        QTest::newRow("weekly Sunday 00:00, Saturday 23:59:59") << weekly << 0 << 0 << sunday << "2024-06-01 23:59:59" << wait;
        QTest::newRow("weekly Sunday 00:00, Monday 00:00") << weekly << 0 << 0 << sunday << "2024-06-03 00:00:00" << wait;
        QTest::newRow("weekly Sunday 00:00, Tuesday 00:00") << weekly << 0 << 0 << sunday << "2024-06-04 00:00:00" << wait;
        QTest::newRow("weekly Sunday 00:00, Wednesday 00:00") << weekly << 0 << 0 << sunday << "2024-06-05 00:00:00" << wait;
        QTest::newRow("weekly Sunday 00:00, Thursday 00:00") << weekly << 0 << 0 << sunday << "2024-06-06 00:00:00" << wait;
        QTest::newRow("weekly Sunday 00:00, Friday 00:00") << weekly << 0 << 0 << sunday << "2024-06-07 00:00:00" << wait;
        QTest::newRow("weekly Sunday 00:00, Saturday 00:00") << weekly << 0 << 0 << sunday << "2024-06-08 00:00:00" << wait;
        QTest::newRow("weekly Sunday 00:00, next Sunday") << weekly << 0 << 0 << sunday << "2024-06-09 00:00:30" << run;
        QTest::newRow("weekly Wednesday 14:05") << weekly << 14 << 5 << QStringLiteral("星期三") << "2024-06-05 14:05:20" << run;
        // 02:05 is what 14:05 would look like on a 12-hour clock, so it must not match.
        QTest::newRow("weekly Wednesday 14:05, 02:05") << weekly << 14 << 5 << QStringLiteral("星期三") << "2024-06-05 02:05:20" << wait;
        QTest::newRow("weekly without weekday") << weekly << 0 << 0 << QString() << "2024-06-02 00:00:00" << wait;
        // Only the Chinese names count; an English one matches no day, even on a Sunday.
        QTest::newRow("weekly, unknown weekday") << weekly << 0 << 0 << QStringLiteral("Sunday") << "2024-06-02 00:00:00" << wait;
        // Daily: every day at the time, in 24-hour time.
        QTest::newRow("daily 02:30, Monday") << daily << 2 << 30 << QString() << "2024-06-03 02:30:10" << run;
        // A weekday left over in the settings has no effect in daily mode.
        QTest::newRow("daily 02:30, Sunday") << daily << 2 << 30 << sunday << "2024-06-02 02:30:10" << run;
        QTest::newRow("daily 02:30 at 02:31") << daily << 2 << 30 << QString() << "2024-06-03 02:31:00" << wait;
        QTest::newRow("daily 02:30 at 02:29:59") << daily << 2 << 30 << QString() << "2024-06-03 02:29:59" << wait;
        QTest::newRow("daily 02:30 at 14:30") << daily << 2 << 30 << QString() << "2024-06-03 14:30:00" << wait;
        // The last minute of the day and of the year.
        QTest::newRow("daily 23:59") << daily << 23 << 59 << QString() << "2024-12-31 23:59:59" << run;
        // No backups: the timer stops, whatever the time.
        QTest::newRow("no backups, any time") << AutoBackSettings::ModeNone << 0 << 0 << QString() << "2024-06-03 08:00:00" << stop;
        // Day and time would both fit here, and the mode still decides: Stop, not Run.
        QTest::newRow("no backups, its time") << AutoBackSettings::ModeNone << 0 << 0 << sunday << "2024-06-02 00:00:00" << stop;
        // Any other mode never runs, and the checks go on.
        QTest::newRow("empty mode") << QString() << 0 << 0 << sunday << "2024-06-02 00:00:00" << wait;
        QTest::newRow("unknown mode") << QStringLiteral("按月") << 0 << 0 << sunday << "2024-06-02 00:00:00" << wait;
        // Hour 24 is not taken as midnight, so 00:00 does not match it.
        QTest::newRow("hour out of range") << daily << 24 << 0 << QString() << "2024-06-03 00:00:00" << wait;
    }
    void checks() {
        QFETCH(QString, mode);
        QFETCH(int, hour);
        QFETCH(int, minute);
        QFETCH(QString, week);
        QFETCH(QString, now);
        QFETCH(int, decision);
        // A new schedule has no run behind it, so each row sees the plain rule.
        BackupSchedule s(settings(mode, hour, minute, week));
        // Without this a mistyped date could pass unnoticed in the rows that expect Wait.
        QVERIFY(at(now).isValid());
        QCOMPARE(int(s.check(at(now))), decision);
        // Asked after check() on purpose: a run just announced must not change the answer. For
        // Wait and Stop alike the answer is false.
        QCOMPARE(s.matches(at(now)), decision == int(BackupSchedule::Decision::Run));
    }

    // The check runs every 50 seconds, so one minute can be seen twice; it runs once.
    void scheduledMinuteRunsOnce() {
        // The times follow the 50-second interval: 00:00:09 runs, 00:00:59 is the same minute and
        // waits, 00:01:49 is past it.
        BackupSchedule weekly(settings(AutoBackSettings::ModeWeekly, 0, 0, QStringLiteral("星期日")));
        QCOMPARE(weekly.check(at("2024-06-02 00:00:09")), BackupSchedule::Decision::Run);
        QCOMPARE(weekly.check(at("2024-06-02 00:00:59")), BackupSchedule::Decision::Wait);
        // The minute still matches although check() said Wait, so the memory of the run belongs to
        // check() alone.
        QVERIFY(weekly.matches(at("2024-06-02 00:00:59")));
        QCOMPARE(weekly.check(at("2024-06-02 00:01:49")), BackupSchedule::Decision::Wait);
        // Same weekday and same time as the first run, so what is remembered must include the
        // date.
        QCOMPARE(weekly.check(at("2024-06-09 00:00:20")), BackupSchedule::Decision::Run);  // the next week

        BackupSchedule daily(settings(AutoBackSettings::ModeDaily, 2, 30));
        QCOMPARE(daily.check(at("2024-06-03 02:30:00")), BackupSchedule::Decision::Run);
        QCOMPARE(daily.check(at("2024-06-03 02:30:50")), BackupSchedule::Decision::Wait);
        QCOMPARE(daily.check(at("2024-06-04 02:30:40")), BackupSchedule::Decision::Run);  // the next day
        // The second day's run blocks its own minute too; the guard works more than once.
        QCOMPARE(daily.check(at("2024-06-04 02:30:59")), BackupSchedule::Decision::Wait);
    }

    void fileNames_data() {
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("name");
        // The name is a fixed prefix, then year, month, day, hour and minute without separators: 2
        // June 2024 at 2:30 gives 202406020230.
        QTest::newRow("half past two in the night")
            << 2 << 30 << QDate(2024, 6, 2) << QStringLiteral("jy_clgl_DJ_AT_202406020230");
        // Single digits are padded with zeros, so names of equal length sort by time.
        QTest::newRow("midnight") << 0 << 0 << QDate(2024, 1, 7) << QStringLiteral("jy_clgl_DJ_AT_202401070000");
        QTest::newRow("evening") << 23 << 5 << QDate(2025, 12, 31) << QStringLiteral("jy_clgl_DJ_AT_202512312305");
    }
    void fileNames() {
        QFETCH(int, hour);
        QFETCH(int, minute);
        QFETCH(QDate, date);
        QFETCH(QString, name);
        const BackupSchedule s(settings(AutoBackSettings::ModeDaily, hour, minute));
        // Only the date is passed in; hour and minute come from the settings, so a check some
        // seconds late still gives the scheduled name.
        QCOMPARE(s.fileName(date), name);
        // The expected time is cut from the end of the name: 202406020230 gives 0230, then 02:30.
        QCOMPARE(s.scheduledTime(), name.right(4).left(2) + u':' + name.right(2));
    }

    void targetFolders_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("target");  // "" = no target
        // Must agree with the 2:30 schedule and the date used in targetFolders().
        const QString name = QStringLiteral("jy_clgl_DJ_AT_202406020230");
        QTest::newRow("folder") << "/srv/bak" << "/srv/bak/" + name;
        // The separator is not doubled.
        QTest::newRow("folder ending in the separator") << "/srv/bak/" << "/srv/bak/" + name;
        // The root consists of the separator alone, and it must survive the handling of a trailing
        // one.
        QTest::newRow("root of the file system") << "/" << "/" + name;
        QTest::newRow("spaces around") << "  /srv/bak  " << "/srv/bak/" + name;
        QTest::newRow("relative: from the program folder") << "bak" << "/opt/jy/bak/" + name;
        // An empty path means no target at all, not the program folder.
        QTest::newRow("no path") << "" << "";
    }
    void targetFolders() {
        QFETCH(QString, path);
        QFETCH(QString, target);
        const BackupSchedule s(settings(AutoBackSettings::ModeDaily, 2, 30, QString(), path));
        QCOMPARE(s.targetFile(QDate(2024, 6, 2), QStringLiteral("/opt/jy")), target);
        // folder() and targetFile() must agree on whether there is a target, so a caller can test
        // either one.
        QCOMPARE(s.folder(QStringLiteral("/opt/jy")).isEmpty(), target.isEmpty());
    }

    void settingsFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Config.ini"));
        // Missing file: the defaults.
        AutoBackSettings d = AutoBackSettings::load(IniFile(path));
        QCOMPARE(d.mode, QString());
        QCOMPARE(d.hour, 0);
        QCOMPARE(d.minute, 0);
        QCOMPARE(d.week, QString());
        // The one number whose default is not 0.
        QCOMPARE(d.frequency, 12);
        QCOMPARE(d.path, QString());

        IniFile ini(path);
        // The spaces around the mode must be gone after loading, or it would not equal ModeWeekly
        // below.
        ini.writeString(QStringLiteral("AutoBack"), QStringLiteral("Mode"), QStringLiteral(" 按星期 "));
        ini.writeString(QStringLiteral("AutoBack"), QStringLiteral("Week"), QStringLiteral("星期五"));
        ini.writeInteger(QStringLiteral("AutoBack"), QStringLiteral("Hour"), 21);
        ini.writeInteger(QStringLiteral("AutoBack"), QStringLiteral("Minute"), 7);
        ini.writeInteger(QStringLiteral("AutoBack"), QStringLiteral("Frequency"), 4);
        ini.writeString(QStringLiteral("AutoBack"), QStringLiteral("Path"), QStringLiteral("/数据/备份"));
        // A second IniFile reads the same path while the first is still open, so the writes must
        // have reached the file by now.
        const AutoBackSettings s = AutoBackSettings::load(IniFile(path));
        QCOMPARE(s.mode, AutoBackSettings::ModeWeekly);
        QCOMPARE(s.week, QStringLiteral("星期五"));
        QCOMPARE(s.hour, 21);
        QCOMPARE(s.minute, 7);
        QCOMPARE(s.frequency, 4);
        QCOMPARE(s.path, QStringLiteral("/数据/备份"));

        // Starts from the loaded values and changes two of them, the path with spaces to be
        // removed.
        AutoBackSettings w = s;
        w.mode = AutoBackSettings::ModeDaily;
        w.path = QStringLiteral("  /srv/bak  ");
        IniFile out(path);
        QVERIFY(w.save(out));
        const AutoBackSettings r = AutoBackSettings::load(IniFile(path));
        QCOMPARE(r.mode, AutoBackSettings::ModeDaily);
        QCOMPARE(r.path, QStringLiteral("/srv/bak"));
        // Reads the key without AutoBackSettings::load(), so the trimmed path cannot be the work
        // of loading.
        QCOMPARE(IniFile(path).readString(QStringLiteral("AutoBack"), QStringLiteral("Path")), QStringLiteral("/srv/bak"));
    }
};

// No widgets are used, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(TestBackupSchedule)
#include "tst_backupschedule.moc"
