// The main window signed in to a database on the Firebird server while that database is shut
// down under it (as before an offline backup): its timers report the failure once, not on
// every tick.
#include "dbadmin/AdminTool.h"
#include "common/IniFile.h"
#include "tests/support/MainWindowIni.h"
#include "tests/support/ScriptedMessages.h"
#include "tests/support/SignIn.h"
#include "tests/support/TestDb.h"
#include "client/framework/Tfm_DM.h"
#include "client/shell/Tfm_MainNew.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// The slots build on each other: the first creates the database and fills m_params, which gfix()
// and the final drop both use.
class TestMainWindowServer : public QObject {
    Q_OBJECT
    db::ConnectionParams m_params;
    QTemporaryDir m_dir;
    QString m_ini;

    // Runs gfix on the test database, with the connection string as last argument. Returns its
    // exit code, or -1 if it did not start or took longer than two minutes; output is logged only
    // for a non-zero code.
    int gfix(const QStringList& args) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        // The account comes from ISC_USER / ISC_PASSWORD in the environment.
        p.start(QStandardPaths::findExecutable("gfix"), args + QStringList{m_params.connectionString()});
        if (!p.waitForFinished(120000))
            return -1;
        if (p.exitCode() != 0)
            qWarning() << p.readAll();
        return p.exitCode();
    }

private slots:
    void initTestCase() {
        if (!TestDb::serverAvailable())
            QSKIP("no Firebird server for tests (JY_TEST_SERVER)");
        if (QStandardPaths::findExecutable("gfix").isEmpty())
            QSKIP("gfix is not installed");
        m_params = TestDb::serverParams(QStringLiteral("jy_mainwindow_server_test.fdb"));
        QString out, err;
        QTextStream o(&out), e(&err);
        // Creates the database through the admin tool's own code; --replace lets a run start over
        // a file left behind by an earlier one.
        const int rc = admintool::run({QStringLiteral("create"), QStringLiteral("--server"), m_params.server,
                                       m_params.database, QStringLiteral("--replace")},
                                      o, e);
        e.flush();
        QVERIFY2(rc == admintool::Ok, qPrintable(err));
        m_ini = writeMainWindowIni(m_dir.path());
    }

    void databaseShutDownUnderTheTimers() {
        ScriptedMessages msgs;
        auto signedIn = signInAdmin(m_params);
        Tfm_DM& dm = *signedIn;
        Tfm_MainNew w(dm, m_ini);
        w.setUp();
        // A quiet first check proves that reading works, so the later message can only come from
        // the shutdown.
        w.checkNewRequests();
        QVERIFY(msgs.texts().isEmpty());
        // Full shutdown with a wait of 0 seconds cuts the open connections at once.
        QCOMPARE(gfix({"-shut", "full", "-force", "0"}), 0);
        // Eight timer calls against the closed database, one message.
        for (int tick = 0; tick < 4; ++tick) {
            w.checkNewRequests();
            w.cleanUpLeave();
        }
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("对不起,读取数据表失败!")});
        QVERIFY(dm.timerReadsFailing());
        // Back online, so that cleanupTestCase can connect and drop it.
        QCOMPARE(gfix({"-online"}), 0);
        dm.connection().close();
    }

    void cleanupTestCase() {
        // The path is still empty if the first slot skipped because gfix was missing.
        if (!TestDb::serverAvailable() || m_params.database.isEmpty())
            return;
        // A database that was never created, or cannot be dropped, does not turn the result into a
        // failure.
        try {
            db::Connection c;
            c.open(m_params);
            c.dropDatabase();
        } catch (const db::DbError&) {
        }
    }
};

QTEST_MAIN(TestMainWindowServer)
#include "tst_mainwindow_server.moc"
