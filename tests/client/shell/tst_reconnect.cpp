// A database server restart under a signed-in client: the timers say so once, a save made
// while the server is away fails and keeps what was typed, and after the restart lists, saves
// and timers work again without a new sign-in; a transaction open at the loss is not replayed.
// Runs against a Firebird server of its own, which it stops and starts.
#include "dbadmin/AdminTool.h"
#include "tests/support/CheckedCast.h"
#include "tests/support/DialogDriver.h"
#include "common/IniFile.h"
#include "tests/support/MainWindowIni.h"
#include "client/masterdata/MasterDataWindows.h"
#include "tests/support/PrivateFbServer.h"
#include "tests/support/ScriptedMessages.h"
#include "tests/support/SignIn.h"
#include "client/framework/Tfm_DM.h"
#include "client/masterdata/Tfm_Department.h"
#include "client/shell/Tfm_MainNew.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include "tests/support/Typing.h"

#include <QtTest>

class TestReconnect : public QObject {
    Q_OBJECT
    PrivateFbServer m_server;
    db::ConnectionParams m_params;
    QTemporaryDir m_dir;
    QString m_ini;
    std::unique_ptr<Tfm_DM> m_dm;

    int count(const QString& code) {
        db::Connection c;
        c.open(m_params);
        const int n = c.scalar("SELECT COUNT(*) FROM TDEPARTMENT WHERE CODE=?", {code}).toInt();
        c.close();
        return n;
    }
    static void type(QWidget* w, const QString& text) { typing::typeAndLeave(w, text); }

private slots:
    void initTestCase() {
        QString why;
        if (!PrivateFbServer::available(&why))
            QSKIP(qPrintable(why));
        QVERIFY(m_server.start());
        m_params = m_server.params("reconnect.fdb");
        QString out, err;
        QTextStream o(&out), e(&err);
        const int rc = admintool::run({"create", "--server", m_params.server, m_params.database, "--replace"}, o, e);
        e.flush();
        QVERIFY2(rc == admintool::Ok, qPrintable(err));
        qputenv("JY_PROGRAM_DIR", m_dir.path().toUtf8());
        m_ini = writeMainWindowIni(m_dir.path());
        registerMasterDataWindows();
        m_dm = signInAdmin(m_params);
    }

    void serverRestartCostsOneMessageAndNoSignIn() {
        ScriptedMessages msgs;
        m_dm->connection().setRetryPauses(0, 0);
        Tfm_MainNew w(*m_dm, m_ini);
        w.setUp();
        Tfm_Department list;
        list.show();
        QVERIFY(list.isOpen());
        QVERIFY(msgs.texts().isEmpty());

        // A save while the server is away fails with a message and keeps the editor open with
        // what was typed; once the server is back, saving again writes it.
        bool sawFailure = false;
        ExpectDialog dialog1([&](QDialog* d) {
            auto* e = qobject_cast<Tfm_DepartmentEdit*>(d);
            QVERIFY(e);
            type(e->field("edt_Code"), "R001");
            type(e->field("edt_Name"), QStringLiteral("重连科"));
            m_server.stop();
            for (int tick = 0; tick < 3; ++tick) {
                w.checkNewRequests();
                w.cleanUpLeave();
            }
            QCOMPARE(msgs.texts(), QStringList{QStringLiteral("对不起,读取数据表失败!")});
            msgs.clear();
            e->btn_Save->click();
            sawFailure = msgs.texts().size() == 1 && msgs.last().startsWith(QStringLiteral("对不起,"));
            QVERIFY(e->isVisible());
            QCOMPARE(checkedCast<QLineEdit>(e->field("edt_Code"))->text(), QStringLiteral("R001"));
            QCOMPARE(checkedCast<QLineEdit>(e->field("edt_Name"))->text(), QStringLiteral("重连科"));
            QVERIFY(m_server.start());
            e->btn_Save->click();
        }, &list);
        list.addRecord();
        QVERIFY2(sawFailure, qPrintable(msgs.texts().join(" | ")));
        QCOMPARE(msgs.last(), QStringLiteral("操作成功!"));
        QCOMPARE(count("R001"), 1);

        // Lists and timers carry on; the login context is the same.
        list.refresh();
        bool listed = false;
        for (int r = 0; r < list.rowCount(); ++r)
            listed = listed || list.model()->value(r, "CODE").toString() == "R001";
        QVERIFY(listed);
        msgs.clear();
        w.checkNewRequests();
        QVERIFY(!m_dm->timerReadsFailing());
        QVERIFY(msgs.texts().isEmpty());
        QCOMPARE(m_dm->session().UserCode, QStringLiteral("ADMIN"));
        list.close();
    }

    // While the server stays away, tries are spaced: a statement soon after a failed try fails
    // at once, even though the server has come back meanwhile.
    void triesAreSpacedWhileTheServerIsAway() {
        db::Connection c;
        c.open(m_params);
        c.setRetryPauses(600000, 600000);
        m_server.stop();
        QVERIFY_THROWS_EXCEPTION(db::DbError, c.scalar("SELECT 1 FROM RDB$DATABASE"));  // the loss
        QVERIFY_THROWS_EXCEPTION(db::DbError, c.scalar("SELECT 1 FROM RDB$DATABASE"));  // a try, refused
        QVERIFY(c.isLost());
        QVERIFY(m_server.start());
        try {
            c.scalar("SELECT 1 FROM RDB$DATABASE");
            QFAIL("a statement inside the pause went to the server");
        } catch (const db::DbError& e) {
            QVERIFY(e.connectionLost());
        }
        c.setRetryPauses(0, 0);
        QVERIFY_THROWS_EXCEPTION(db::DbError, c.scalar("SELECT 1 FROM RDB$DATABASE"));  // still the old pause
        c.close();
        c.open(m_params);
        QCOMPARE(c.scalar("SELECT 1 FROM RDB$DATABASE").toInt(), 1);
    }

    // A transaction open when the server went away is reported as failed, never replayed.
    void openTransactionIsNotReplayed() {
        db::Connection c;
        c.open(m_params);
        c.setRetryPauses(0, 0);
        c.startTransaction();
        c.execute("INSERT INTO TDEPARTMENT (CODE,NAME,STOP) VALUES ('T001','事务科',0)");
        m_server.stop();
        QVERIFY(m_server.start());
        // The statement after the loss fails, and so does everything of that transaction.
        QVERIFY_THROWS_EXCEPTION(db::DbError,
                                 c.execute("INSERT INTO TDEPARTMENT (CODE,NAME,STOP) VALUES ('T002','事务科二',0)"));
        QVERIFY(c.inTransaction());
        QVERIFY_THROWS_EXCEPTION(db::DbError, c.execute("INSERT INTO TDEPARTMENT (CODE,NAME,STOP) VALUES ('T003','x',0)"));
        QVERIFY_THROWS_EXCEPTION(db::DbError, c.commit());
        QVERIFY(!c.inTransaction());
        QCOMPARE(count("T001") + count("T002") + count("T003"), 0);
        // Work goes on after it.
        c.execute("INSERT INTO TDEPARTMENT (CODE,NAME,STOP) VALUES ('T004','新事务',0)");
        QCOMPARE(count("T004"), 1);
    }

    void cleanupTestCase() {
        if (m_dm)
            m_dm->connection().close();
        m_dm.reset();
        m_server.stop();
    }
};

QTEST_MAIN(TestReconnect)
#include "tst_reconnect.moc"
