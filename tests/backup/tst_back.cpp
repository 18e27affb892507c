#include "common/ConnectSettings.h"
#include "tests/backup/FakeGbak.h"
#include "common/IniFile.h"
#include "tests/support/ScriptedMessages.h"
#include "backup/Tfm_AutoBackSet.h"
#include "backup/Tfm_Back.h"
#include "common/Tfm_Connet.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// Runs the event loop until the program is ended (returns exit's code) or until the guard
// time has passed (returns 42), after `action` has run inside the loop.
int runUntilExit(const std::function<void()>& action, int guardMs = 5000) {
    QTimer guard;
    guard.setSingleShot(true);
    // 42 stands for "still running": a normal quit returns 0, so a caller can tell the two
    // outcomes apart from the return value alone.
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(42); });
    guard.start(guardMs);
    // The zero timer holds the action back until exec() is processing events. Called directly, an
    // action that quits would do so before the loop exists, and the quit would be lost.
    QTimer::singleShot(0, action);
    return QCoreApplication::exec();
}

// Records where each folder dialog starts.
class FolderMessages : public ScriptedMessages {
public:
    // Start folders in the order of the calls, so dirs.value(1) belongs to the second dialog. The
    // answers themselves still come from the base class.
    QStringList dirs;
    QString folder(const QString& caption, const QString& dir) override {
        dirs << dir;
        return ScriptedMessages::folder(caption, dir);
    }
};

}  // namespace

// The backup program's window and its schedule dialog, with a fixed clock, a Config.ini and
// a stand-in for gbak of their own.
class TestBack : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Set anew by init() and inside m_dir, like the ini file and the fake tool, so nothing a test
    // writes there outlives it.
    QString m_programDir;
    QString m_ini;
    FakeGbak m_gbak;
    // The window's clock. It stands still until a test assigns it, which makes the times in log
    // lines and file names exact.
    QDateTime m_now;

    QString path(const QString& rel) const { return QDir(m_dir->path()).filePath(rel); }

    // Points the paths the window is given into the temporary folder, the two autostart folders
    // included, so that building a window does not register a program in the real session of
    // whoever runs the tests.
    Tfm_Back::Options options() {
        Tfm_Back::Options o;
        o.iniPath = m_ini;
        o.programDir = m_programDir;
        o.tools = {m_gbak.path};
        o.autostartMachineDir = path(QStringLiteral("etc/xdg/autostart"));
        o.autostartUserDir = path(QStringLiteral("home/.config/autostart"));
        o.program = QDir(m_programDir).filePath(QStringLiteral("Back"));
        // The lambda reads m_now at each call rather than copying it, so a test can move the clock
        // after the window has been built. It captures this, so the window must not outlive the
        // test object.
        o.now = [this] { return m_now; };
        return o;
    }

    // Mode and weekday are stored as the texts shown in the dialog, not as indexes, which lets a
    // test store a text that the lists do not contain. A failing QVERIFY here returns from this
    // helper only; the calling test runs on, already marked as failed.
    void schedule(const QString& mode, int hour, int minute, const QString& week, const QString& folder) {
        AutoBackSettings s;
        s.mode = mode;
        s.hour = hour;
        s.minute = minute;
        s.week = week;
        s.path = folder;
        IniFile ini(m_ini);
        QVERIFY(s.save(ini));
    }

    void connection(const QString& server, const QString& user, const QString& password, const QString& alias) {
        ConnectSettings c{server, user, password, alias};
        IniFile ini(m_ini);
        QVERIFY(c.save(ini));
    }

    // Skipping empty parts makes an empty log an empty list; a plain split would give one empty
    // string and a count of 1.
    static QStringList logLines(const Tfm_Back& w) {
        return w.mm_Log->toPlainText().split(u'\n', Qt::SkipEmptyParts);
    }

    // The text must match the pattern exactly, seconds included; anything else gives an invalid
    // QDateTime instead of an error.
    static QDateTime at(const char* text) {
        return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }

    // Runs the check as the timer would and waits until the run it may start has ended.
    static void check(Tfm_Back& w) {
        // checkSchedule() returns while the tool may still be running. The wait below keeps the
        // event loop turning, so the end of the process can be noticed, and passes at once when no
        // run was started.
        w.checkSchedule();
        QTRY_VERIFY_WITH_TIMEOUT(!w.isBackingUp(), 20000);
    }

private slots:
    // Runs before each test function and again before each data row, so rows do not see one
    // another's files or settings.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_programDir = path(QStringLiteral("prog"));
        QDir().mkpath(m_programDir);
        m_ini = QDir(m_programDir).filePath(QStringLiteral("Config.ini"));
        // The tool gets a folder apart from the program's own, so a gbak beside the program exists
        // only in the test that installs one there.
        QDir().mkpath(path(QStringLiteral("tools")));
        m_gbak = FakeGbak::install(path(QStringLiteral("tools")));
        m_now = at("2024-06-01 12:00:00");
        // Environment variables belong to the whole process and would carry over from an earlier
        // test. With the mode unset the fake tool succeeds and writes the stamp into its target.
        qunsetenv("FAKE_GBAK_MODE");
        qputenv("FAKE_GBAK_STAMP", "first");
        connection(QStringLiteral("dbhost"), QStringLiteral("SYSDBA"), QStringLiteral("masterkey"),
                   QStringLiteral("/data/jy_clgl.fdb"));
    }
    // Destroying the QTemporaryDir deletes the folder with all that the test wrote.
    void cleanup() { m_dir.reset(); }

    // ---- the window ----------------------------------------------------------------------

    void startup() {
        ScriptedMessages msgs;
        Tfm_Back w(options());
        QCOMPARE(w.windowTitle(), QStringLiteral("景辕车辆软件自动备份程序"));
        QCOMPARE(w.lbl_Hint->text(), QStringLiteral("提示：请正确设置连接参数和备\n份参数，定期查看是否备份成功"));
        QCOMPARE(w.btn_AutoBack->text(), QStringLiteral("自动备份设置"));
        QCOMPARE(w.btn_Connect->text(), QStringLiteral("连接参数设置"));
        QVERIFY(w.findChild<QGroupBox*>() && w.findChild<QGroupBox*>()->title() == QStringLiteral("备份日志"));
        QVERIFY(w.mm_Log->isReadOnly());
        QVERIFY(w.mm_Log->toPlainText().isEmpty());
        // Building the window does not show it; the program starts in the tray.
        QVERIFY(!w.isVisible());
        QCOMPARE(w.minimumSize(), w.maximumSize());  // fixed border

        // The schedule is checked every 50 seconds from the start.
        QVERIFY(w.tmr_Check->isActive());
        QCOMPARE(w.tmr_Check->interval(), 50000);

        QCOMPARE(w.tray->toolTip(), QStringLiteral("景辕车辆软件自动备份程序"));
        QStringList menu;
        // The menu is flattened to texts with "-" for a separator, so one comparison covers
        // wording, order and grouping.
        for (QAction* a : w.tray->contextMenu()->actions())
            menu << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(menu, QStringList({QStringLiteral("显示窗体"), QStringLiteral("隐藏窗体"), QStringLiteral("-"),
                                    QStringLiteral("退出程序")}));

        // The autostart entry names this program.
        const QByteArray entry = readAll(path(QStringLiteral("etc/xdg/autostart/jy_clgl_Back.desktop")));
        // The line breaks on both sides pin the whole line: an Exec entry with something added
        // after the program path would not match.
        QVERIFY2(entry.contains(("\nExec=" + QDir(m_programDir).filePath(QStringLiteral("Back"))).toUtf8() + '\n'),
                 entry.constData());
        QVERIFY(msgs.shown().isEmpty());
    }

    void autostartFailureIsLoggedOnce() {
        // Plain files stand where the parents of both autostart folders belong, so neither folder
        // can be created. Unlike a missing write permission, this also stops a test run as root.
        writeFile(path(QStringLiteral("etc")), "a file where a folder should be");
        writeFile(path(QStringLiteral("home")), "a file where a folder should be");
        ScriptedMessages msgs;
        m_now = at("2024-06-01 08:15:00");
        Tfm_Back w(options());
        QCOMPARE(logLines(w), QStringList({QStringLiteral("对不起,写入开机自动运行项失败!.......2024-06-01 08:15:00")}));
        QVERIFY(msgs.shown().isEmpty());  // no message box
        // No schedule has been stored, so this check starts no backup; a second line in the log
        // could only be the autostart failure repeated.
        check(w);
        QCOMPARE(logLines(w).size(), 1);
    }

    void weeklyRunsOnSundayMidnightOnly() {
        const QString folder = path(QStringLiteral("bak"));
        // Hour 0 and minute 0 are a real time, midnight, and must not be taken for "not set".
        schedule(QStringLiteral("按星期"), 0, 0, QStringLiteral("星期日"), folder);
        Tfm_Back w(options());
        // Monday 2024-06-03 … Saturday 2024-06-08 at midnight, and Sunday at other times: nothing.
        for (const char* t : {"2024-06-03 00:00:10", "2024-06-04 00:00:10", "2024-06-05 00:00:10", "2024-06-06 00:00:10",
                              "2024-06-07 00:00:10", "2024-06-08 00:00:10", "2024-06-09 00:01:00", "2024-06-09 12:00:00"}) {
            m_now = at(t);
            check(w);
            QVERIFY2(m_gbak.runs().isEmpty(), t);
        }
        QVERIFY(logLines(w).isEmpty());

        // The fixed clock may also go backwards. The file name carries date, hour and minute, so
        // 00:00:10 on 2 June gives 202406020000.
        m_now = at("2024-06-02 00:00:10");  // Sunday
        check(w);
        const QString target = folder + QStringLiteral("/jy_clgl_DJ_AT_202406020000");
        QCOMPARE(logLines(w), QStringList({target + QStringLiteral("备份成功!.......2024-06-02 00:00:10")}));
        QCOMPARE(readAll(target), QByteArray("backup first\n"));
        const auto runs = m_gbak.runs();
        QCOMPARE(runs.size(), 1);
        // Exactly four arguments, with the target last, where the fake tool looks for it. The
        // account is expected in the environment below and so does not appear on the command line.
        QCOMPARE(FakeGbak::args(runs[0]), QStringList({QStringLiteral("-v"), QStringLiteral("-t"),
                                                       QStringLiteral("dbhost:/data/jy_clgl.fdb"), target}));
        QCOMPARE(FakeGbak::value(runs[0], QStringLiteral("ISC_USER")), QStringLiteral("SYSDBA"));
        QCOMPARE(FakeGbak::value(runs[0], QStringLiteral("ISC_PASSWORD")), QStringLiteral("masterkey"));
        QVERIFY(w.tmr_Check->isActive());  // the schedule goes on
    }

    void secondMatchOfTheMinuteKeepsTheFile() {
        const QString folder = path(QStringLiteral("bak"));
        // Checks 50 seconds apart fall twice into one minute when the first comes in its first ten
        // seconds: here at second 5 and again at second 55. Both would give the file name ending
        // in 0230.
        schedule(QStringLiteral("按日期"), 2, 30, QString(), folder);
        Tfm_Back w(options());
        m_now = at("2024-06-03 02:30:05");
        check(w);
        const QString target = folder + QStringLiteral("/jy_clgl_DJ_AT_202406030230");
        QCOMPARE(readAll(target), QByteArray("backup first\n"));

        // The next check, 50 seconds later, still falls in 02:30.
        qputenv("FAKE_GBAK_STAMP", "second");
        m_now = at("2024-06-03 02:30:55");
        check(w);
        // The run count shows that the tool was not started again at all; the unchanged content
        // shows that the first backup was not replaced. The new stamp would have betrayed a second
        // write.
        QCOMPARE(m_gbak.runs().size(), 1);
        QCOMPARE(readAll(target), QByteArray("backup first\n"));
        QCOMPARE(logLines(w).size(), 1);

        // The next day runs again, into a file of its own.
        m_now = at("2024-06-04 02:30:45");
        // Day and file name have changed, so the tool runs again, and the stamp "second" proves
        // that this file is its work.
        check(w);
        QCOMPARE(m_gbak.runs().size(), 2);
        QCOMPARE(readAll(folder + QStringLiteral("/jy_clgl_DJ_AT_202406040230")), QByteArray("backup second\n"));
        QCOMPARE(readAll(target), QByteArray("backup first\n"));
    }

    void failedRunLeavesNoStaleFile() {
        const QString folder = path(QStringLiteral("bak"));
        schedule(QStringLiteral("按日期"), 23, 5, QString(), folder);
        const QString target = folder + QStringLiteral("/jy_clgl_DJ_AT_202406032305");
        // The old file has the very name this run will use. The tool must still be started, so a
        // file that merely exists does not count as this minute's backup.
        writeFile(target, "an older backup of the same minute");
        qputenv("FAKE_GBAK_MODE", "fail");
        Tfm_Back w(options());
        m_now = at("2024-06-03 23:05:30");
        check(w);
        QCOMPARE(m_gbak.runs().size(), 1);
        // The fake tool notes whether its target was there when it started. "no" proves the old
        // file was removed before the run, so a failed run cannot leave it looking like a new
        // backup.
        QCOMPARE(FakeGbak::value(m_gbak.runs()[0], QStringLiteral("TARGET_EXISTED")), QStringLiteral("no"));
        QVERIFY(!QFileInfo::exists(target));
        QCOMPARE(logLines(w), QStringList({target + QStringLiteral("备份失败!.......2024-06-03 23:05:30")}));
        QVERIFY(w.tmr_Check->isActive());
    }

    void missingToolIsLogged() {
        const QString folder = path(QStringLiteral("bak/new"));
        schedule(QStringLiteral("按日期"), 1, 0, QString(), folder);
        Tfm_Back::Options o = options();
        // Neither place holds a tool: init() installs the fake one under "tools", which this list
        // leaves out.
        o.tools = {QDir(m_programDir).filePath(QStringLiteral("gbak")), path(QStringLiteral("nowhere/gbak"))};
        Tfm_Back w(o);
        m_now = at("2024-06-03 01:00:20");
        check(w);
        QCOMPARE(logLines(w), QStringList({QStringLiteral("对不起,备份工具gbak不存在!.......2024-06-03 01:00:20")}));
        QVERIFY(!QFileInfo::exists(folder));  // the tool is looked for first
        QVERIFY(w.tmr_Check->isActive());
    }

    void toolInTheProgramFolderComesFirst() {
        const QString folder = path(QStringLiteral("bak"));
        schedule(QStringLiteral("按日期"), 1, 0, QString(), folder);
        // A second fake tool, beside the program. Its record is kept next to the script, so its
        // runs are not mixed with those of m_gbak.
        const FakeGbak local = FakeGbak::install(m_programDir);
        Tfm_Back::Options o = options();
        o.tools = BackupRunner::defaultTools(m_programDir);
        Tfm_Back w(o);
        m_now = at("2024-06-03 01:00:20");
        check(w);
        QCOMPARE(local.runs().size(), 1);
        // value(0) gives an empty string for an empty log, so the check fails cleanly where an
        // index would be out of range.
        QVERIFY(logLines(w).value(0).contains(QStringLiteral("备份成功!")));
    }

    void modes_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("timerAfter");
        // The mode for "no backup" is the one that switches the timer off; with a text it does not
        // know, the window goes on checking and merely starts nothing.
        QTest::newRow("不备份 stops the checks") << QStringLiteral("不备份") << false;
        QTest::newRow("unknown mode: no run, checks go on") << QStringLiteral("按月") << true;
        QTest::newRow("empty mode: no run, checks go on") << QString() << true;
    }
    void modes() {
        QFETCH(QString, mode);
        QFETCH(bool, timerAfter);
        // Weekday and time both match the clock set below, a Saturday at 12:00, so nothing but the
        // mode can be what keeps the tool from starting.
        schedule(mode, 12, 0, QStringLiteral("星期六"), path(QStringLiteral("bak")));
        Tfm_Back w(options());
        m_now = at("2024-06-01 12:00:00");  // a Saturday, at the stored time
        check(w);
        QCOMPARE(w.tmr_Check->isActive(), timerAfter);
        QVERIFY(m_gbak.runs().isEmpty());
        QVERIFY(logLines(w).isEmpty());
    }

    void timerPausesWhileTheToolRuns() {
        schedule(QStringLiteral("按日期"), 3, 0, QString(), path(QStringLiteral("bak")));
        // "hold" keeps the tool running until release(), so the states in between can be examined
        // without depending on how fast the machine is.
        qputenv("FAKE_GBAK_MODE", "hold");
        Tfm_Back w(options());
        m_now = at("2024-06-03 03:00:01");
        // Called directly and not through check(), which would wait for the end of a run that this
        // test has yet to release.
        w.checkSchedule();
        // The window does not wait for the tool: it is still held when checkSchedule() returns.
        QVERIFY(w.isBackingUp());
        // The process starts on its own time; waiting for "held" makes sure the script is really
        // running before the timer is examined.
        QTRY_VERIFY(m_gbak.holding());
        QVERIFY(!w.tmr_Check->isActive());
        w.backupNow();  // nothing starts beside a running backup
        m_gbak.release();
        QTRY_VERIFY_WITH_TIMEOUT(!w.isBackingUp(), 20000);
        // One recorded run and one log line show that backupNow() neither started a second tool
        // nor queued one for later.
        QCOMPARE(m_gbak.runs().size(), 1);
        QCOMPARE(logLines(w).size(), 1);
        QVERIFY(w.tmr_Check->isActive());
    }

    void databaseAndAccount_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("alias");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("database");  // "@" stands for the program folder
        QTest::newRow("server") << "  10.0.0.5 " << " /data/jy.fdb " << "pw" << "10.0.0.5:/data/jy.fdb";
        QTest::newRow("server with alias") << "dbhost" << "jy_clgl" << "" << "dbhost:jy_clgl";
        // Letters outside ASCII and the blank inside the password must reach the tool unchanged.
        QTest::newRow("Chinese password") << "dbhost" << "jy" << "密码 x" << "dbhost:jy";
        // Without a server there is no colon prefix, and the file name is taken relative to the
        // program folder. The "@" is needed because init() chooses that folder afresh for each
        // row.
        QTest::newRow("no server: the file beside the program") << "" << "jy.fdb" << "pw" << "@/jy.fdb";
    }
    void databaseAndAccount() {
        QFETCH(QString, server);
        QFETCH(QString, alias);
        QFETCH(QString, password);
        QFETCH(QString, database);
        connection(server, QStringLiteral(" backup_user "), password, alias);
        schedule(QStringLiteral("按日期"), 4, 0, QString(), path(QStringLiteral("bak")));
        Tfm_Back w(options());
        m_now = at("2024-06-03 04:00:00");
        check(w);
        const auto runs = m_gbak.runs();
        QCOMPARE(runs.size(), 1);
        // Argument 2 is the database, after "-v" and "-t".
        QCOMPARE(FakeGbak::args(runs[0]).value(2), QString(database).replace(u'@', m_programDir));
        QCOMPARE(FakeGbak::value(runs[0], QStringLiteral("ISC_USER")), QStringLiteral("backup_user"));
        QCOMPARE(FakeGbak::value(runs[0], QStringLiteral("ISC_PASSWORD")), password);
        // Still four arguments, also in the row with an empty password, so no row adds account
        // options to the command line.
        QCOMPARE(FakeGbak::args(runs[0]).size(), 4);
    }

    void pathEndingInTheSeparator() {
        const QString folder = path(QStringLiteral("disk"));
        QDir().mkpath(folder);
        // Hour 5 and minute 9 also check the padding: the name must end in 0509, not 59. The
        // trailing slash must not keep the file out of the folder.
        schedule(QStringLiteral("按日期"), 5, 9, QString(), folder + u'/');
        Tfm_Back w(options());
        m_now = at("2024-06-03 05:09:00");
        check(w);
        QVERIFY(QFileInfo(folder + QStringLiteral("/jy_clgl_DJ_AT_202406030509")).isFile());
    }

    void closingOnlyHides() {
        ScriptedMessages msgs;
        Tfm_Back w(options());
        w.showWindow();
        QVERIFY(w.isVisible());
        // Qt by default quits when the last visible window closes, which would return 0 here; 42
        // after the short guard time shows that closing has only hidden the window.
        const int rc = runUntilExit([&] { w.close(); }, 300);
        QCOMPARE(rc, 42);  // still running
        QVERIFY(!w.isVisible());
        w.act_Show->trigger();
        QVERIFY(w.isVisible());
        w.act_Hide->trigger();
        QVERIFY(!w.isVisible());
        QVERIFY(msgs.shown().isEmpty());
    }

    void exitAsksFirst() {
        ScriptedMessages msgs;
        Tfm_Back w(options());
        // The scripted answer stands for the user saying no; the program must then go on with its
        // timer still active.
        msgs.answer(false);
        QCOMPARE(runUntilExit([&] { w.act_Exit->trigger(); }, 300), 42);
        QVERIFY(w.tmr_Check->isActive());
        msgs.answer(true);
        // The full guard time applies here because an end is expected: the loop returns as soon as
        // the program quits, so the test does not wait it out.
        QCOMPARE(runUntilExit([&] { w.act_Exit->trigger(); }), 0);
        QCOMPARE(msgs.shown().size(), 2);
        for (const auto& s : msgs.shown()) {
            QCOMPARE(s.kind, QStringLiteral("ask"));
            QCOMPARE(s.title, QStringLiteral("确认"));
            QCOMPARE(s.text, QStringLiteral("请确认是否退出备份程序"));
        }
        QVERIFY(msgs.unexpected().isEmpty());
    }

    void connectionDialogTestsTheConnection() {
        ScriptedMessages msgs;
        Tfm_Back w(options());
        // A copy of the raw bytes, compared at the end, shows any change to the file, even in a
        // key this test does not know about.
        const QByteArray before = readAll(m_ini);
        bool seen = false;
        // The timer has to be queued before the click: the click does not return until the modal
        // dialog closes, and the lambda runs inside the dialog's own event loop.
        QTimer::singleShot(0, [&] {
            auto* dlg = qobject_cast<Tfm_Connet*>(QApplication::activeModalWidget());
            QVERIFY(dlg);
            // A QVERIFY that fails inside the lambda leaves only the lambda. The flag lets the
            // test itself confirm that the dialog was found.
            seen = true;
            QCOMPARE(dlg->windowTitle(), QStringLiteral("连接参数设置"));
            dlg->edt_ServerName->setText(QStringLiteral("127.0.0.1/1"));  // nothing listens there
            dlg->edt_UserName->setText(QStringLiteral("SYSDBA"));
            dlg->edt_DBAlias->setText(QStringLiteral("nothing.fdb"));
            dlg->findChild<QPushButton*>(QStringLiteral("btn_Save"))->click();
            // A failed connection must leave the dialog open, so that the user can correct the
            // entries; it is closed by the exit button.
            QVERIFY(dlg->isVisible());
            dlg->findChild<QPushButton*>(QStringLiteral("btn_Exit"))->click();
        });
        w.btn_Connect->click();
        QVERIFY(seen);
        QCOMPARE(msgs.texts(), QStringList({QStringLiteral("对不起,连接数据库失败!")}));
        QCOMPARE(readAll(m_ini), before);
    }

    // ---- the schedule dialog -------------------------------------------------------------

    void dialogShowsTheSettings_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("week");
        QTest::addColumn<int>("modeIndex");
        QTest::addColumn<int>("weekIndex");
        QTest::addColumn<bool>("timeEnabled");
        QTest::addColumn<bool>("weekEnabled");
        // The weekday list begins with Monday, so 星期日 is index 6. Daily mode, below, uses the time
        // but not the weekday, although a stored weekday is still shown.
        QTest::newRow("weekly") << "按星期" << "星期日" << 1 << 6 << true << true;
        QTest::newRow("daily") << "按日期" << "星期一" << 2 << 0 << true << false;
        QTest::newRow("none") << "不备份" << "" << 0 << -1 << false << false;
        // A text missing from its list selects nothing, index -1, and an unselected mode disables
        // the time and weekday fields just as "no backup" does.
        QTest::newRow("texts not in the lists") << "每月" << "Sunday" << -1 << -1 << false << false;
    }
    void dialogShowsTheSettings() {
        QFETCH(QString, mode);
        QFETCH(QString, week);
        QFETCH(int, modeIndex);
        QFETCH(int, weekIndex);
        QFETCH(bool, timeEnabled);
        QFETCH(bool, weekEnabled);
        schedule(mode, 21, 47, week, QStringLiteral("/srv/bak"));
        Tfm_AutoBackSet d(m_ini, m_programDir);
        QCOMPARE(d.windowTitle(), QStringLiteral("自动备份设置"));
        QCOMPARE(d.cmb_Mode->currentIndex(), modeIndex);
        QCOMPARE(d.cmb_Week->currentIndex(), weekIndex);
        QCOMPARE(d.edt_Hour->value(), 21);
        QCOMPARE(d.edt_Minute->value(), 47);
        QCOMPARE(d.edt_Path->text(), QStringLiteral("/srv/bak"));
        QCOMPARE(d.edt_Hour->isEnabled(), timeEnabled);
        QCOMPARE(d.edt_Minute->isEnabled(), timeEnabled);
        QCOMPARE(d.cmb_Week->isEnabled(), weekEnabled);
    }

    void dialogEnablesByMode() {
        Tfm_AutoBackSet d(m_ini, m_programDir);
        // The other dialog tests choose mode and weekday by index, so the order of both lists
        // matters to them: 0 none, 1 weekly, 2 daily.
        QCOMPARE(d.cmb_Mode->count(), 3);
        QCOMPARE(d.cmb_Mode->itemText(0), QStringLiteral("不备份"));
        QCOMPARE(d.cmb_Mode->itemText(1), QStringLiteral("按星期"));
        QCOMPARE(d.cmb_Mode->itemText(2), QStringLiteral("按日期"));
        QCOMPARE(d.cmb_Week->count(), 7);
        QCOMPARE(d.cmb_Week->itemText(0), QStringLiteral("星期一"));
        QCOMPARE(d.cmb_Week->itemText(6), QStringLiteral("星期日"));
        QCOMPARE(d.edt_Hour->minimum(), 0);
        QCOMPARE(d.edt_Hour->maximum(), 23);
        QCOMPARE(d.edt_Minute->maximum(), 59);
        // Steps on one dialog, in order (weekly again after none re-enables everything); one
        // line per step, so a wrong state names its step.
        const auto state = [&](int mode) {
            return QStringLiteral("mode %1: hour %2, minute %3, week %4")
                .arg(mode)
                .arg(d.edt_Hour->isEnabled() ? "on" : "off", d.edt_Minute->isEnabled() ? "on" : "off",
                     d.cmb_Week->isEnabled() ? "on" : "off");
        };
        QStringList seen;
        for (int mode : {1, 2, 0, 1}) {
            // Changing the index from code must have the same effect as a choice by the user, so
            // the fields are examined right after it without running the event loop.
            d.cmb_Mode->setCurrentIndex(mode);
            seen << state(mode);
        }
        QCOMPARE(seen, QStringList({QStringLiteral("mode 1: hour on, minute on, week on"),
                                    QStringLiteral("mode 2: hour on, minute on, week off"),
                                    QStringLiteral("mode 0: hour off, minute off, week off"),
                                    QStringLiteral("mode 1: hour on, minute on, week on")}));
    }

    void dialogChecksInOrder_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("week");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("message");
        // With several entries missing, exactly one message is expected, for the first in the
        // order mode, weekday, path.
        QTest::newRow("no mode, nothing else") << -1 << -1 << "" << "对不起,备份方式不能为空!";
        QTest::newRow("no mode, all else set") << -1 << 6 << "/srv/bak" << "对不起,备份方式不能为空!";
        QTest::newRow("weekly without weekday or path") << 1 << -1 << "" << "对不起,星期不能为空!";
        QTest::newRow("weekly without weekday") << 1 << -1 << "/srv/bak" << "对不起,星期不能为空!";
        QTest::newRow("weekly without path") << 1 << 6 << "" << "对不起,备份路径不能为空!";
        // Daily mode passes over the missing weekday and goes straight to the path.
        QTest::newRow("daily without path") << 2 << -1 << "" << "对不起,备份路径不能为空!";
        // The path is judged without its surrounding blanks, so three spaces count as empty.
        QTest::newRow("daily with a path of spaces") << 2 << -1 << "   " << "对不起,备份路径不能为空!";
    }
    void dialogChecksInOrder() {
        QFETCH(int, mode);
        QFETCH(int, week);
        QFETCH(QString, path);
        QFETCH(QString, message);
        ScriptedMessages msgs;
        const QByteArray before = readAll(m_ini);
        Tfm_AutoBackSet d(m_ini, m_programDir);
        d.cmb_Mode->setCurrentIndex(mode);
        d.cmb_Week->setCurrentIndex(week);
        d.edt_Path->setText(path);
        QCOMPARE(runUntilExit([&] { d.btn_Save->click(); }, 300), 42);  // the program goes on
        QCOMPARE(msgs.texts(), QStringList({message}));
        QCOMPARE(msgs.shown().value(0).title, QStringLiteral("提示"));
        QCOMPARE(readAll(m_ini), before);  // nothing written
        // Rejected is also the result of a dialog that has not been closed yet, so this rules out
        // that the refused save accepted it.
        QCOMPARE(d.result(), int(QDialog::Rejected));
    }

    void dialogSavesAndEndsTheProgram_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("week");
        QTest::addColumn<QString>("path");
        // The blanks around this path must not reach the file; the comparison below uses the
        // trimmed text.
        QTest::newRow("weekly") << 1 << 6 << "  /srv/bak  ";
        QTest::newRow("daily") << 2 << -1 << "/srv/bak";
        // With backups switched off, an empty path is accepted and saved as it is.
        QTest::newRow("no backups, no path") << 0 << -1 << "";
    }
    void dialogSavesAndEndsTheProgram() {
        QFETCH(int, mode);
        QFETCH(int, week);
        QFETCH(QString, path);
        // A key of the same section that the dialog has no field for. It is put there first to
        // prove that saving updates single keys and does not rewrite the section.
        IniFile(m_ini).writeInteger(QStringLiteral("AutoBack"), QStringLiteral("Frequency"), 5);
        ScriptedMessages msgs;
        Tfm_AutoBackSet d(m_ini, m_programDir);
        d.cmb_Mode->setCurrentIndex(mode);
        d.cmb_Week->setCurrentIndex(week);
        d.edt_Hour->setValue(6);
        d.edt_Minute->setValue(45);
        d.edt_Path->setText(path);
        QCOMPARE(runUntilExit([&] { d.btn_Save->click(); }), 0);  // the program ends
        QCOMPARE(msgs.texts(), QStringList({QStringLiteral("设置成功,请重新运行软件!")}));
        const IniFile ini(m_ini);
        const QString s = QStringLiteral("AutoBack");
        QCOMPARE(ini.readString(s, QStringLiteral("Mode")), d.cmb_Mode->itemText(mode));
        // Index -1 means no weekday was chosen, and that is stored as an empty text.
        QCOMPARE(ini.readString(s, QStringLiteral("Week")), week < 0 ? QString() : d.cmb_Week->itemText(week));
        // The default of -1 cannot be mistaken for a saved value, so a key that was not written
        // makes the comparison fail.
        QCOMPARE(ini.readInteger(s, QStringLiteral("Hour"), -1), 6);
        QCOMPARE(ini.readInteger(s, QStringLiteral("Minute"), -1), 45);
        QCOMPARE(ini.readInteger(s, QStringLiteral("Frequency"), -1), 5);
        QCOMPARE(ini.readString(s, QStringLiteral("Path")), path.trimmed());
        // Untouched: the connection settings.
        QCOMPARE(ini.readString(QStringLiteral("Connect"), QStringLiteral("ServerName")), QStringLiteral("dbhost"));
    }

    void dialogSavedFromTheWindowEndsTheProgram() {
        ScriptedMessages msgs;
        Tfm_Back w(options());
        const int rc = runUntilExit([&] {
            // Two steps are queued in turn: the outer action runs in the main loop and opens the
            // dialog, and this inner one runs in the dialog's loop. Queued after the click, it
            // would wait for a dialog that nobody closes.
            QTimer::singleShot(0, [&] {
                auto* d = qobject_cast<Tfm_AutoBackSet*>(QApplication::activeModalWidget());
                QVERIFY(d);
                d->cmb_Mode->setCurrentIndex(2);
                d->edt_Path->setText(path(QStringLiteral("bak")));
                d->btn_Save->click();
            });
            w.btn_AutoBack->click();
        });
        // 0 means that saving ended the main loop too, not just the loop of the modal dialog it
        // was done in.
        QCOMPARE(rc, 0);
        QCOMPARE(msgs.texts(), QStringList({QStringLiteral("设置成功,请重新运行软件!")}));
        QCOMPARE(IniFile(m_ini).readString(QStringLiteral("AutoBack"), QStringLiteral("Mode")), QStringLiteral("按日期"));
    }

    void dialogExitWritesNothing() {
        schedule(QStringLiteral("按日期"), 1, 2, QString(), QStringLiteral("/srv/bak"));
        const QByteArray before = readAll(m_ini);
        ScriptedMessages msgs;
        Tfm_AutoBackSet d(m_ini, m_programDir);
        // Mode and path are changed first, so an exit that saved would show up as a difference in
        // the file.
        d.cmb_Mode->setCurrentIndex(1);
        d.edt_Path->setText(QStringLiteral("/elsewhere"));
        QCOMPARE(runUntilExit([&] { d.btn_Exit->click(); }, 300), 42);
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QCOMPARE(readAll(m_ini), before);
        QVERIFY(msgs.shown().isEmpty());
    }

    void dialogPathKeys() {
        schedule(QStringLiteral("按日期"), 1, 2, QString(), QStringLiteral("/srv/bak"));
        Tfm_AutoBackSet d(m_ini, m_programDir);
        QTest::keyClick(d.edt_Path, Qt::Key_A);
        QCOMPARE(d.edt_Path->text(), QStringLiteral("/srv/bak"));  // not typed into
        // Backspace clears the whole path. An ordinary edit field would remove just the last
        // letter and leave "/srv/ba".
        QTest::keyClick(d.edt_Path, Qt::Key_Backspace);
        QCOMPARE(d.edt_Path->text(), QString());
        d.edt_Path->setText(QStringLiteral("/srv/bak"));
        // With the cursor at the start, an ordinary Delete would take away the first slash; the
        // field must end up empty here too.
        d.edt_Path->setCursorPosition(0);
        QTest::keyClick(d.edt_Path, Qt::Key_Delete);
        QCOMPARE(d.edt_Path->text(), QString());
    }

    void dialogFolderChooser() {
        FolderMessages msgs;
        Tfm_AutoBackSet d(m_ini, m_programDir);
        const QString bak = QDir(m_programDir).filePath(QStringLiteral("bak"));
        // "bak" must be absent at first, otherwise finding it after the click would not prove that
        // the click made it.
        QVERIFY(!QFileInfo::exists(bak));

        // No path yet: "bak" in the program folder is made and the dialog starts there.
        msgs.answerFile(path(QStringLiteral("chosen")));
        d.btn_Path->click();
        QVERIFY(QFileInfo(bak).isDir());
        QCOMPARE(msgs.dirs.value(0), bak);
        // The chosen folder was never created on disk, so the field now holds a path that does not
        // exist, which is the starting point of the next step.
        QCOMPARE(d.edt_Path->text(), path(QStringLiteral("chosen")));

        // A path that does not exist: again from "bak".
        msgs.answerFile(QString());  // cancelled: the path stays
        d.btn_Path->click();
        QCOMPARE(msgs.dirs.value(1), bak);
        QCOMPARE(d.edt_Path->text(), path(QStringLiteral("chosen")));

        // An existing folder: the dialog starts in it.
        QDir().mkpath(path(QStringLiteral("chosen")));
        msgs.answerFile(path(QStringLiteral("other")));
        d.btn_Path->click();
        QCOMPARE(msgs.dirs.value(2), path(QStringLiteral("chosen")));
        QCOMPARE(d.edt_Path->text(), path(QStringLiteral("other")));
        QVERIFY(msgs.unexpected().isEmpty());
        // An answer left over would mean that one of the three clicks did not open a folder
        // dialog.
        QVERIFY(msgs.allAnswersUsed());
    }
};

// Supplies a main() with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestBack)
#include "tst_back.moc"
