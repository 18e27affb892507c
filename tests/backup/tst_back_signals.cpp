// The backup program ends cleanly when the session ends it: SIGTERM, SIGINT and SIGHUP end it
// with status 0, without its exit question, and release its single-instance lock.
#include <QDir>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/types.h>

class TestBackSignals : public QObject {
    Q_OBJECT
private slots:
    void signalEndsTheProgram_data() {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void signalEndsTheProgram() {
        QFETCH(int, signalNumber);
        QTemporaryDir runtime, config, machine;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_RUNTIME_DIR", runtime.path());  // where the single-instance lock lives
        env.insert("XDG_CONFIG_HOME", config.path());   // the autostart entry goes here
        env.insert("XDG_CONFIG_DIRS", machine.path());
        QProcess back;
        back.setProcessEnvironment(env);
        back.start(QStringLiteral(JY_BACK_PROGRAM), {});
        QVERIFY(back.waitForStarted());
        const QString lockPath = QDir(runtime.path()).filePath(QStringLiteral("景辕车辆软件自动备份程序.lock"));
        // Running: the lock is taken and the autostart entry written (a late step of start-up).
        auto entryWritten = [&] {
            return !QDir(config.path() + "/autostart").isEmpty() || !QDir(machine.path() + "/autostart").isEmpty();
        };
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(lockPath) && entryWritten(), 120000);
        QLockFile probe(lockPath);
        QVERIFY(!probe.tryLock(0));
        QCOMPARE(::kill(pid_t(back.processId()), signalNumber), 0);
        QVERIFY(back.waitForFinished(120000));
        QCOMPARE(back.exitStatus(), QProcess::NormalExit);
        QCOMPARE(back.exitCode(), 0);
        QVERIFY(probe.tryLock(0));
    }
};

QTEST_GUILESS_MAIN(TestBackSignals)
#include "tst_back_signals.moc"
