#include "client/shell/ClientMain.h"
#include "common/IniFile.h"
#include "tests/support/MainWindowIni.h"
#include "tests/support/ScriptedMessages.h"
#include "platform/SingleInstance.h"
#include "tests/support/TestDb.h"
#include "client/framework/Tfm_DM.h"
#include "client/shell/Tfm_MainNew.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <sys/types.h>
#include <unistd.h>

// The client ends cleanly when the session ends it: SIGTERM, SIGINT and SIGHUP close it without
// a question, with the connection detached, the single-instance lock released and status 0,
// also from inside a modal dialog and when the display goes away right after the signal.
// Each case runs a signed-in client in a child process (this program with --child).

namespace {
const char* kLockName = "jy_clean_exit_test";

void say(const QByteArray& line) {
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The child: the client's own main() body with the test's lock, settings and sign-in (or the
// real login dialog), reporting while it still runs what it let go on its way out.
int runChild(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString dbPath = args.value(2), ini = args.value(3), lockDir = args.value(4), mode = args.value(5);
    ScriptedMessages msgs;
    ClientStart start;
    start.lockName = QString::fromLatin1(kLockName);
    start.lockDir = lockDir;
    start.ini = ini;
    start.logFile = QDir(lockDir).filePath(QStringLiteral("client.log"));
    if (mode != QStringLiteral("login")) {
        start.signIn = [&](Tfm_DM& dm, const QString&) {
            db::ConnectionParams p;
            p.database = dbPath;
            p.user = QStringLiteral("SYSDBA");
            dm.connection().open(p);
            dm.changeSession([](Session& s) { s.UserCode = s.UserName = QStringLiteral("ADMIN"); });
            dm.changeSession([&](Session& s) {
                s.IsAdmin = true;
                s.FleetFilter = QStringLiteral("ALL");
            });
            return true;
        };
    }
    start.started = [&](Tfm_MainNew& main) {
        QTimer::singleShot(0, &main, [&main, mode] {
            say("READY");
            if (mode == QStringLiteral("modal")) {
                QDialog d(&main);
                QTimer::singleShot(0, &d, [] { say("MODAL"); });
                d.exec();
                say("MODAL-ENDED");
            }
        });
    };
    // Reported from the way out itself (on the display-lost path the process ends right after,
    // so this stays short: the lock is free once its file is gone).
    const QString lockFile = QDir(lockDir).filePath(QString::fromLatin1(kLockName) + QStringLiteral(".lock"));
    start.released = [&, lockFile](const Tfm_DM* dm) {
        say("DETACHED=" + QByteArray(dm && dm->connection().isOpen() ? "0" : "1"));
        say("LOCK-FREE=" + QByteArray(QFileInfo::exists(lockFile) ? "0" : "1"));
    };
    // The login dialog on the screen (the login row).
    QTimer login;
    login.setInterval(20);
    QObject::connect(&login, &QTimer::timeout, &login, [&login] {
        if (QApplication::activeModalWidget() && QApplication::activeModalWidget()->inherits("Tfm_Login")) {
            say("LOGIN");
            login.stop();
        }
    });
    if (mode == QStringLiteral("login"))
        login.start();
    const int status = runClient(app, start);
    for (const QString& t : msgs.texts())
        say("MSG " + t.toUtf8());
    return status;
}

struct Child {
    QProcess process;
    QByteArray out;
    bool waitFor(const QByteArray& line, int ms = 120000) {
        QDeadlineTimer deadline(ms);
        while (!out.split('\n').contains(line)) {
            if (process.state() == QProcess::NotRunning || deadline.hasExpired())
                return false;
            process.waitForReadyRead(200);
            out += process.readAllStandardOutput();
        }
        return true;
    }
    bool finish(int ms = 120000) {
        const bool done = process.waitForFinished(ms);
        out += process.readAllStandardOutput();
        if (!done)
            showStacks();
        return done;
    }
    // Where a child that did not end is waiting, for the test's log (when gdb is installed).
    void showStacks() {
        const QString gdb = QStandardPaths::findExecutable(QStringLiteral("gdb"));
        if (gdb.isEmpty() || process.state() == QProcess::NotRunning)
            return;
        QProcess trace;
        trace.setProcessChannelMode(QProcess::MergedChannels);
        trace.start(gdb, {QStringLiteral("-p"), QString::number(process.processId()), QStringLiteral("-batch"),
                          QStringLiteral("-ex"), QStringLiteral("thread apply all bt")});
        if (trace.waitForFinished(60000))
            qWarning("the child's threads:\n%s", trace.readAll().constData());
    }
};
}  // namespace

class TestCleanExit : public QObject {
    Q_OBJECT
    TestDb m_db;
    QTemporaryDir m_dir;
    QString m_ini;

    void start(Child& c, const QString& mode, QProcessEnvironment env) {
        // The child's settings files live in the test's folder, never beside the program.
        env.insert("JY_PROGRAM_DIR", m_dir.path());
        c.process.setProcessEnvironment(env);
        c.process.setProcessChannelMode(QProcess::SeparateChannels);
        c.process.start(QCoreApplication::applicationFilePath(),
                        {"--child", m_db.path(), m_ini, m_dir.path(), mode});
        QVERIFY(c.process.waitForStarted());
    }
    void checkEndedCleanly(Child& c, int status = 0) {
        QVERIFY2(c.finish(), "the client did not end");
        QCOMPARE(c.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(c.process.exitCode(), status);
        const QList<QByteArray> lines = c.out.split('\n');
        for (const QByteArray& l : lines)
            QVERIFY2(!l.startsWith("MSG "), l.constData());  // no dialog on the way out
        // Reported by the child while it still ran: the connection detached, the lock free for
        // the next client.
        QVERIFY2(lines.contains("DETACHED=1"), c.out.constData());
        QVERIFY2(lines.contains("LOCK-FREE=1"), c.out.constData());
    }

private slots:
    void initTestCase() {
        if (!m_db.makeCopy())
            QSKIP("no template database");
        m_ini = writeMainWindowIni(m_dir.path());
    }

    void signalEndsTheClient_data() {
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<QString>("mode");
        QTest::newRow("SIGTERM") << int(SIGTERM) << "";
        QTest::newRow("SIGINT") << int(SIGINT) << "";
        QTest::newRow("SIGHUP") << int(SIGHUP) << "";
        QTest::newRow("SIGTERM in a modal dialog") << int(SIGTERM) << "modal";
        QTest::newRow("SIGTERM at the login dialog") << int(SIGTERM) << "login";
    }
    void signalEndsTheClient() {
        QFETCH(int, signalNumber);
        QFETCH(QString, mode);
        Child c;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        start(c, mode, env);
        QVERIFY2(c.waitFor(mode == "modal" ? "MODAL" : mode == "login" ? "LOGIN" : "READY"), c.out.constData());
        QCOMPARE(::kill(pid_t(c.process.processId()), signalNumber), 0);
        checkEndedCleanly(c);
        QCOMPARE(c.out.split('\n').contains("READY"), mode != "login");  // no main window after the login dialog
    }

    // The session's display goes away right after the signal: whichever the program notices
    // first, it ends with status 0 and releases everything (no hang in the engine's shutdown).
    // Without a signal the lost display ends it with status 1, released all the same.
    void displayLost_data() {
        QTest::addColumn<bool>("signalled");
        QTest::addColumn<int>("status");
        QTest::newRow("after a signal") << true << 0;
        QTest::newRow("without a signal") << false << 1;
    }
    void displayLost() {
        QFETCH(bool, signalled);
        QFETCH(int, status);
        const QString xvfb = QStandardPaths::findExecutable("Xvfb");
        if (xvfb.isEmpty())
            QSKIP("Xvfb is not installed");
        QProcess server;
        server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // -displayfd: the server picks a free display and writes its number.
        server.start(xvfb, {"-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
        QVERIFY(server.waitForStarted());
        QByteArray display;
        QDeadlineTimer deadline(60000);
        while (!display.contains('\n') && !deadline.hasExpired() && server.state() == QProcess::Running) {
            server.waitForReadyRead(200);
            display += server.readAllStandardOutput();
        }
        display = display.trimmed();
        QVERIFY2(!display.isEmpty(), "Xvfb gave no display");

        Child c;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", ":" + QString::fromLatin1(display));
        start(c, "", env);
        if (!c.waitFor("READY")) {
            server.terminate();
            server.waitForFinished();
            QFAIL(c.out.constData());
        }
        const pid_t pid = pid_t(c.process.processId());
        // The signal is pending while the display disappears; then the client runs on.
        QCOMPARE(::kill(pid, SIGSTOP), 0);
        if (signalled)
            QCOMPARE(::kill(pid, SIGTERM), 0);
        server.terminate();
        QVERIFY(server.waitForFinished(30000));
        QCOMPARE(::kill(pid, SIGCONT), 0);
        checkEndedCleanly(c, status);
    }
};

int main(int argc, char** argv) {
    if (argc > 1 && qstrcmp(argv[1], "--child") == 0)
        return runChild(argc, argv);
    QApplication app(argc, argv);
    TestCleanExit t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_clean_exit.moc"
