/*
 * Starts a fake gbak from a temporary folder and judges the backup code by the outcome it signals,
 * the file it leaves and the record the fake tool keeps of its calls. One helper builds a job,
 * another starts it and turns the finished signal into a return value. The process environment is
 * state shared by the slots: it steers the fake tool, so it is reset before each slot and a slot
 * sets its mode before it starts a run. The autostart and lock slots hand temporary folders to the
 * classes they test, so the entries and locks of the real session stay out of play.
 */
#include "backup/Autostart.h"
#include "backup/BackupRunner.h"
#include "tests/backup/FakeGbak.h"
#include "platform/SingleInstance.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The backup program's pieces without a window: the run of the tool, the autostart entry
// and the single-instance lock.
class TestBackupSupport : public QObject {
    Q_OBJECT
    using Outcome = BackupRunner::Outcome;

    // Runs one job and returns the outcome (waits without blocking the event loop).
    static Outcome run(BackupRunner& runner, const BackupRunner::Job& job, QString* target = nullptr) {
        // The spy is attached before start() because finished may be emitted from inside start().
        // In that case the signal is already recorded and wait(), which looks for a new one, would
        // sit out its whole timeout; hence the isEmpty() test first.
        QSignalSpy spy(&runner, &BackupRunner::finished);
        runner.start(job);
        if (spy.isEmpty() && !spy.wait(20000))
            return Outcome(-1);
        // The signal carries the outcome as its first argument and the target path as its second.
        // On a timeout the function has already returned -1, so first() is not called on an empty
        // spy and target keeps the caller's value.
        if (target)
            *target = spy.first().at(1).toString();
        return spy.first().at(0).value<Outcome>();
    }

    // The target is a file directly inside the folder: folder "/tmp/x" with name "other" gives
    // "/tmp/x/other". The password holds a space, so it would show up if it were split or quoted
    // on its way to the tool.
    static BackupRunner::Job job(const QString& folder, const QString& name = QStringLiteral("jy_clgl_DJ_AT_202406020230")) {
        BackupRunner::Job j;
        j.database = QStringLiteral("dbhost:/data/jy_clgl.fdb");
        j.user = QStringLiteral("SYSDBA");
        j.password = QStringLiteral("s3cret pw");
        j.folder = folder;
        j.target = QDir(folder).filePath(name);
        return j;
    }

private slots:
    // Qt Test calls this before each slot and before each data row, so a mode set by one row does
    // not reach the next. The stamp ends up in the file the fake tool writes, which is why the
    // slots expect "backup first".
    void init() {
        qunsetenv("FAKE_GBAK_MODE");
        qputenv("FAKE_GBAK_STAMP", "first");
    }

    // ---- the tool ------------------------------------------------------------------------

    void findsTheToolInOrder() {
        QTemporaryDir dir;
        const QString prog = dir.filePath(QStringLiteral("prog"));
        const QString sys = dir.filePath(QStringLiteral("sys"));
        QDir().mkpath(prog);
        QDir().mkpath(sys);
        const FakeGbak system = FakeGbak::install(sys);
        // Candidates are tried in list order. Nothing is installed in prog yet, so the second path
        // is found; after the install below, the same list yields the first one.
        QCOMPARE(BackupRunner({prog + QStringLiteral("/gbak"), system.path}).findTool(), system.path);
        const FakeGbak local = FakeGbak::install(prog);
        QCOMPARE(BackupRunner({prog + QStringLiteral("/gbak"), system.path}).findTool(), local.path);
        // A file that cannot be run is no tool.
        writeFile(dir.filePath(QStringLiteral("plain/gbak")), "text");
        // An empty string is the answer when no candidate can be run.
        QCOMPARE(BackupRunner({dir.filePath(QStringLiteral("plain/gbak"))}).findTool(), QString());
        // value(0) gives an empty string for an empty list, so a missing default fails the
        // comparison and does not read out of range.
        QCOMPARE(BackupRunner::defaultTools(QStringLiteral("/opt/jy")).value(0), QStringLiteral("/opt/jy/gbak"));
        QVERIFY(BackupRunner::defaultTools(QStringLiteral("/opt/jy")).contains(QStringLiteral("/usr/bin/gbak")));
    }

    void writesTheBackup() {
        QTemporaryDir dir;
        const FakeGbak gbak = FakeGbak::install(dir.path());
        BackupRunner runner({gbak.path});
        const QString folder = dir.filePath(QStringLiteral("a/b/c"));  // created with its parents
        const BackupRunner::Job j = job(folder);
        QString target;
        QCOMPARE(run(runner, j, &target), Outcome::Written);
        QCOMPARE(target, j.target);
        QCOMPARE(readAll(j.target), QByteArray("backup first\n"));
        // The runner has to be idle once the outcome is out, because start() ignores a job while
        // another one is running.
        QVERIFY(!runner.isRunning());

        const auto runs = gbak.runs();
        QCOMPARE(runs.size(), 1);
        // The whole argument list is compared, so an added switch or a swapped database and target
        // fails here.
        QCOMPARE(FakeGbak::args(runs[0]),
                 QStringList({QStringLiteral("-v"), QStringLiteral("-t"), j.database, j.target}));
        // The account goes through the environment only.
        QCOMPARE(FakeGbak::value(runs[0], QStringLiteral("ISC_USER")), j.user);
        QCOMPARE(FakeGbak::value(runs[0], QStringLiteral("ISC_PASSWORD")), j.password);
        // The password must not occur even inside a longer argument, while the user name is
        // matched as a whole argument.
        for (const QString& a : FakeGbak::args(runs[0]))
            QVERIFY2(!a.contains(j.password) && a != j.user, qPrintable(QStringLiteral("argument ") + a));
    }

    // Each row is one full run in its own temporary folder. "-" stands for a missing file and
    // stays distinct from an empty file, whose content would be an empty byte array.
    void outcomes_data() {
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<bool>("stale");  // a file of the same name exists before the run
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QByteArray>("content");  // of the target afterwards; "-" = no file
        QTest::newRow("ok") << QByteArray() << false << int(Outcome::Written) << QByteArray("backup first\n");
        QTest::newRow("ok over a stale file") << QByteArray() << true << int(Outcome::Written) << QByteArray("backup first\n");
        QTest::newRow("tool fails") << QByteArray("fail") << false << int(Outcome::Failed) << QByteArray("-");
        // The stale file is deleted before the run, so a failed run is not taken for a success.
        QTest::newRow("tool fails, stale file") << QByteArray("fail") << true << int(Outcome::Failed) << QByteArray("-");
        // A tool that fails after writing part of the file leaves no file that looks like a backup.
        QTest::newRow("tool fails half-way") << QByteArray("partial") << false << int(Outcome::Failed) << QByteArray("-");
    }
    void outcomes() {
        QFETCH(QByteArray, mode);
        QFETCH(bool, stale);
        QFETCH(int, outcome);
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const FakeGbak gbak = FakeGbak::install(dir.path());
        const BackupRunner::Job j = job(dir.filePath(QStringLiteral("bak")));
        if (stale)
            writeFile(j.target, "stale backup of an earlier run\n");
        // The mode has to be in the environment before the run starts, since the child process
        // gets its environment at launch. An empty mode leaves the variable unset, as init() left
        // it.
        if (!mode.isEmpty())
            qputenv("FAKE_GBAK_MODE", mode);
        BackupRunner runner({gbak.path});
        QCOMPARE(int(run(runner, j)), outcome);
        // Exactly one call also in the failing rows: a failed tool is not started a second time.
        QCOMPARE(gbak.runs().size(), 1);
        // The tool never finds an older file under its target's name.
        QCOMPARE(FakeGbak::value(gbak.runs()[0], QStringLiteral("TARGET_EXISTED")), QStringLiteral("no"));
        if (content == "-")
            QVERIFY(!QFileInfo::exists(j.target));
        else
            QCOMPARE(readAll(j.target), content);
    }

    void toolMissing() {
        QTemporaryDir dir;
        BackupRunner runner({dir.filePath(QStringLiteral("gbak")), dir.filePath(QStringLiteral("sys/gbak"))});
        const BackupRunner::Job j = job(dir.filePath(QStringLiteral("bak")));
        // The tool is looked up before the folder is made. With the order reversed, a machine
        // without gbak would be left with an empty backup folder.
        QCOMPARE(run(runner, j), Outcome::ToolMissing);
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("bak"))));  // nothing done
    }

    void folderCannotBeMade() {
        QTemporaryDir dir;
        const FakeGbak gbak = FakeGbak::install(dir.path());
        // A plain file stands where a parent folder is needed, so "file/sub" cannot be created
        // whatever rights the user running the test has.
        writeFile(dir.filePath(QStringLiteral("file")), "x");
        BackupRunner runner({gbak.path});
        QCOMPARE(run(runner, job(dir.filePath(QStringLiteral("file/sub")))), Outcome::Failed);
        // An empty folder is refused as well. The same runner is used again on purpose: if the
        // first failure had left it marked as running, this start() would be ignored and no signal
        // would come.
        QCOMPARE(run(runner, job(QString())), Outcome::Failed);
        QVERIFY(gbak.runs().isEmpty());  // the tool was not started
    }

    // In "hold" mode the fake tool stops and waits until release() is called, which keeps the run
    // open long enough to look at it from outside. The order matters: start, see that it runs, let
    // the event loop turn, release, then wait for the signal.
    void waitsWithoutBlocking() {
        QTemporaryDir dir;
        const FakeGbak gbak = FakeGbak::install(dir.path());
        qputenv("FAKE_GBAK_MODE", "hold");
        BackupRunner runner({gbak.path});
        QSignalSpy spy(&runner, &BackupRunner::finished);
        const BackupRunner::Job j = job(dir.filePath(QStringLiteral("bak")));
        runner.start(j);
        // Had start() waited for the tool, the tool would have given up waiting by now.
        QVERIFY(runner.isRunning());
        QVERIFY(spy.isEmpty());
        // Two later checks prove that this job was dropped and not queued: the tool has one
        // recorded run, and no file "other" exists.
        runner.start(job(dir.filePath(QStringLiteral("bak")), QStringLiteral("other")));  // ignored while running
        // Five ticks of a 10 ms timer need about 50 ms of working event loop. The QTRY macros keep
        // that loop turning while they wait.
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start(10);
        QTRY_VERIFY(gbak.holding());
        QTRY_VERIFY2(ticks >= 5, "the event loop did not run during the backup");
        QVERIFY(runner.isRunning());
        gbak.release();
        // No event loop turns between release() and this wait, so the signal cannot slip past
        // before wait() listens for it.
        QVERIFY(spy.wait(20000));
        QCOMPARE(spy.first().at(0).value<Outcome>(), Outcome::Written);
        QCOMPARE(gbak.runs().size(), 1);
        // "held-out" is the mark of a tool that gave up waiting; its absence shows that release()
        // ended the hold.
        QVERIFY(!gbak.runs().first().contains(QStringLiteral("held-out")));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("bak/other"))));
    }

    void endingDuringARunLeavesNoFile() {
        QTemporaryDir dir;
        const FakeGbak gbak = FakeGbak::install(dir.path());
        qputenv("FAKE_GBAK_MODE", "hold");
        qputenv("FAKE_GBAK_HOLD_MAX", "10");
        const BackupRunner::Job j = job(dir.filePath(QStringLiteral("bak")));
        {
            // The inner block is the point of the test: its closing brace destroys the runner
            // while the tool is still held.
            BackupRunner runner({gbak.path});
            runner.start(j);
            QTRY_VERIFY(gbak.holding());
            // Written only once the tool is holding, because a run deletes a file of the target's
            // name before it starts the tool. Written earlier, the file would be gone before the
            // runner's end could be tested.
            writeFile(j.target, "half");  // as if the tool had begun to write
        }
        // init() does not reset this variable, so it is cleared here for the slots that follow.
        qunsetenv("FAKE_GBAK_HOLD_MAX");
        // The tool was stopped, not waited for: it never got to give up on its own.
        QVERIFY(!gbak.runs().first().contains(QStringLiteral("held-out")));
        QVERIFY(!QFileInfo::exists(j.target));
    }

    // ---- autostart -----------------------------------------------------------------------

    void execQuoting_data() {
        // The expected values pass two layers of escaping. Quoting puts one backslash before a
        // dollar sign, quote or backslash, and the desktop file's string rule then doubles each
        // backslash. So $ gets two backslashes in front of it and a single backslash becomes four.
        // A percent sign is doubled because it starts a field code, but it does not call for
        // quotes.
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << "/opt/jy/Back" << "/opt/jy/Back";
        QTest::newRow("Chinese") << "/opt/景辕/Back" << "/opt/景辕/Back";
        QTest::newRow("space") << "/opt/jy soft/Back" << "\"/opt/jy soft/Back\"";
        QTest::newRow("dollar") << "/opt/$x/Back" << "\"/opt/\\\\$x/Back\"";
        QTest::newRow("quote") << "/opt/a\"b/Back" << "\"/opt/a\\\\\"b/Back\"";
        QTest::newRow("backslash") << "/opt/a\\b/Back" << "\"/opt/a\\\\\\\\b/Back\"";
        QTest::newRow("percent") << "/opt/100%/Back" << "/opt/100%%/Back";
    }
    void execQuoting() {
        QFETCH(QString, program);
        QFETCH(QString, exec);
        QCOMPARE(Autostart::execValue(program), exec);
        // The way back must be exact, since the registered program is compared as a plain path and
        // not in its quoted form.
        QCOMPARE(Autostart::programOfExec(exec), program);
    }

    void autostartEntry() {
        QTemporaryDir dir;
        const QString machine = dir.filePath(QStringLiteral("etc/xdg/autostart"));
        const QString user = dir.filePath(QStringLiteral("home/.config/autostart"));
        const QString program = QStringLiteral("/opt/jy soft/Back");
        Autostart a(machine, user);
        // Neither folder exists yet; that reads as no registered program, not as an error.
        QCOMPARE(a.registeredProgram(), QString());

        // Written machine-wide when it may be.
        QCOMPARE(a.ensure(program), Autostart::Result::Written);
        const QString machineFile = QDir(machine).filePath(Autostart::FileName);
        const QString text = QString::fromUtf8(readAll(machineFile));
        QVERIFY2(text.startsWith(QStringLiteral("[Desktop Entry]\n")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("\nType=Application\n")));
        QVERIFY(text.contains(QStringLiteral("\nName=景辕车辆管理系统网络版数据自动备份程序\n")));
        QVERIFY(text.contains(QStringLiteral("\nExec=\"/opt/jy soft/Back\"\n")));
        QVERIFY(!QFileInfo::exists(QDir(user).filePath(Autostart::FileName)));
        QCOMPARE(a.registeredProgram(), program);

        // The same program, compared in upper case: left alone.
        writeFile(machineFile, text.toUtf8().replace("Exec=", "Comment=kept\nExec=").replace("jy soft", "JY SOFT"));
        // "Comment=kept" is a marker that rewriting the entry would lose. The entry now names
        // "/opt/JY SOFT/Back", which equals the program once both are in upper case, so the file
        // must stay as it is.
        QCOMPARE(a.ensure(program), Autostart::Result::Unchanged);
        QVERIFY(readAll(machineFile).contains("Comment=kept"));

        // Another program: the entry is corrected.
        QCOMPARE(a.ensure(QStringLiteral("/usr/local/jy/Back")), Autostart::Result::Written);
        QCOMPARE(a.registeredProgram(), QStringLiteral("/usr/local/jy/Back"));
        // The marker is gone: a correction writes the whole entry anew and does not patch the Exec
        // line.
        QVERIFY(!readAll(machineFile).contains("Comment=kept"));
    }

    void autostartFallsBackToTheUser() {
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("etc")), "a file where the folder should be");
        const QString machine = dir.filePath(QStringLiteral("etc/xdg/autostart"));  // cannot be made
        const QString user = dir.filePath(QStringLiteral("home/.config/autostart"));
        Autostart a(machine, user);
        // The result is the same Written as for the machine folder, so a caller cannot tell from
        // it which of the two was used.
        QCOMPARE(a.ensure(QStringLiteral("/opt/jy/Back")), Autostart::Result::Written);
        QVERIFY(readAll(QDir(user).filePath(Autostart::FileName)).contains("\nExec=/opt/jy/Back\n"));
        QCOMPARE(a.registeredProgram(), QStringLiteral("/opt/jy/Back"));

        // Nowhere to write: reported as failed.
        writeFile(dir.filePath(QStringLiteral("home2")), "file");
        // Both folders now lie below plain files, so the fallback fails too.
        Autostart none(machine, dir.filePath(QStringLiteral("home2/.config/autostart")));
        QCOMPARE(none.ensure(QStringLiteral("/opt/jy/Back")), Autostart::Result::Failed);
    }

    void userEntryOverridesMachineEntry() {
        QTemporaryDir dir;
        const QString machine = dir.filePath(QStringLiteral("machine"));
        const QString user = dir.filePath(QStringLiteral("user"));
        writeFile(QDir(machine).filePath(Autostart::FileName), "[Desktop Entry]\nExec=/opt/jy/Back\n");
        writeFile(QDir(user).filePath(Autostart::FileName), "[Desktop Entry]\nExec=/old/place/Back\n");
        Autostart a(machine, user);
        QCOMPARE(a.registeredProgram(), QStringLiteral("/old/place/Back"));
        // The user's entry is the one the session runs, so that is the one corrected.
        QCOMPARE(a.ensure(QStringLiteral("/opt/jy/Back")), Autostart::Result::Written);
        QVERIFY(readAll(QDir(user).filePath(Autostart::FileName)).contains("\nExec=/opt/jy/Back\n"));
        QCOMPARE(a.registeredProgram(), QStringLiteral("/opt/jy/Back"));
    }

    // ---- single instance -----------------------------------------------------------------

    void singleInstance() {
        QTemporaryDir dir;
        const QString name = QStringLiteral("景辕车辆软件自动备份程序");
        {
            SingleInstance first(name, dir.path());
            QVERIFY(first.isFirst());
            QCOMPARE(QFileInfo(first.lockPath()).fileName(), name + QStringLiteral(".lock"));
            // The lock also holds between two objects of one process, which lets the test do
            // without a second program. It lasts as long as the first object lives.
            SingleInstance second(name, dir.path());
            QVERIFY(!second.isFirst());
            // The lock file is named after the program, so another name in the same folder does
            // not collide.
            SingleInstance other(QStringLiteral("another program"), dir.path());
            QVERIFY(other.isFirst());
        }
        // Released when its holder ends.
        SingleInstance again(name, dir.path());
        QVERIFY(again.isFirst());
    }

    void lockOfAnEndedProcessIsTakenOver() {
        QTemporaryDir dir;
        const QString name = QStringLiteral("景辕车辆软件自动备份程序");
        // A process that held the lock ended without releasing it: its lock file is left behind.
        QProcess p;
        // A short-lived shell supplies a process id that really existed and has ended.
        p.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("exit 0")});
        QVERIFY(p.waitForStarted(5000));
        // Read before waitForFinished(), because QProcess reports 0 as the id once the process has
        // ended.
        const qint64 pid = p.processId();
        QVERIFY(p.waitForFinished(5000));
        // The lines follow QLockFile's layout: process id, application name, host name. The host
        // has to be this machine, as an id from another host could not be looked up here.
        writeFile(QDir(dir.path()).filePath(name + QStringLiteral(".lock")),
                  QByteArray::number(pid) + "\nBack\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        SingleInstance after(name, dir.path());
        QVERIFY(after.isFirst());
    }
};

// Gives the slots a QCoreApplication, enough for signals, timers and child processes, and needs no
// display.
QTEST_GUILESS_MAIN(TestBackupSupport)
#include "tst_backupsupport.moc"
