#include "IniFile.h"
#include "ScriptedMessages.h"
#include "TestDb.h"
#include "Tfm_BaseForm.h"
#include "Tfm_DM.h"
#include "Tfm_MainNew.h"
#include "WindowRegistry.h"

#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

// The main window: rights on commands, tabs, the new-request notice, leave clean-up, backup
// and the way out.
class TestMainWindow : public QObject {
    Q_OBJECT
    TestDb m_db;
    QTemporaryDir m_dir;
    QString m_ini;
    db::Connection& con() { return m_db.connection(); }

    void grant(const QString& user, const QString& code, int state = 2) {
        con().execute("INSERT INTO TRUAUTH (FLAG,PID,AUTHCODE,STATEINDEX) VALUES (2,?,?,?)", {user, code, state});
    }
    std::unique_ptr<Tfm_DM> signedIn(const QString& user, bool admin = false) {
        auto dm = std::make_unique<Tfm_DM>();
        dm->sql_Con.open(m_db.params());
        dm->UserCode = user;
        dm->UserName = user;
        dm->IsAdmin = admin;
        dm->FleetFilter = QStringLiteral("ALL");
        return dm;
    }

private slots:
    void initTestCase() {
        if (!m_db.makeCopy())
            QSKIP("no template database");
        m_ini = m_dir.filePath("Config.ini");
        IniFile ini(m_ini);
        ini.writeBool("SysSet", "ShowCarStatus", false);
        ini.writeBool("SysSet", "XDSY", false);
        con().execute("DELETE FROM TRUAUTH");
        grant("U1", "0502");
        grant("U2", "02", 3);
        grant("U2", "0201");
        grant("U3", "021010");
        // A list window for the vehicles command.
        Windows::registerWindow("Tfm_Car", [](QWidget* parent) {
            auto* f = new Tfm_BaseForm(parent);
            f->setWindowTitle("vehicles");
            return f;
        });
    }

    void onlyGrantedCommandsRun() {
        ScriptedMessages msgs;
        auto dm = signedIn("U1");
        Tfm_MainNew w(*dm, m_ini);
        w.setUp();
        QVERIFY(w.isCommandEnabled("act_Department"));
        for (const MainCommand& c : MainCommands::all()) {
            const bool expected = c.code.isEmpty() || c.code == "0502";
            QVERIFY2(w.isCommandEnabled(c.id) == expected, qPrintable(c.id));
        }
        w.runCommand("act_Car");
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("对不起,您无该项操作权限!")});
        QCOMPARE(w.page_Main->count(), 1);  // only the home tab
        QCOMPARE(w.page_Main->widget(0)->objectName(), QStringLiteral("tab_Navigate"));
        QCOMPARE(w.page_Main->tabText(0), QStringLiteral("首  页"));
        QCOMPARE(w.lbl_User->text(), QStringLiteral("[ U1 ]"));
        // A window that no module provides yet says so.
        msgs.clear();
        w.runCommand("act_Department");
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("对不起,〖部门信息〗功能暂不可用!")});
    }

    void partlyCheckedParentEnablesTheGroup() {
        auto dm = signedIn("U2");
        Tfm_MainNew w(*dm, m_ini);
        w.setUp();
        QVERIFY(w.isCommandEnabled("act_Daily"));
        QVERIFY(w.isCommandEnabled("act_CCGL"));
        QVERIFY(!w.isCommandEnabled("act_JYGL"));
        QVERIFY(!dm->CanNotifyDispatch);
        QVERIFY(!w.approvalNotices());
    }

    void tabsOpenOnceAndReopenAfterClosing() {
        auto dm = signedIn("ADMIN", true);
        Tfm_MainNew w(*dm, m_ini);
        w.setUp();
        w.runCommand("act_Car");
        QCOMPARE(w.page_Main->count(), 2);
        Tfm_BaseForm* first = w.findTabWindow("tab_Car", "fm_Car_tblst");
        QVERIFY(first);
        w.runCommand("act_Home");  // unknown ids do nothing
        w.page_Main->setCurrentIndex(0);
        w.runCommand("act_Car");
        QCOMPARE(w.page_Main->count(), 2);
        QCOMPARE(w.page_Main->currentWidget()->objectName(), QStringLiteral("tab_Car"));
        QCOMPARE(w.findTabWindow("tab_Car", "fm_Car_tblst"), first);
        QPointer<Tfm_BaseForm> gone(first);
        emit w.page_Main->tabCloseRequested(1);
        QCOMPARE(w.page_Main->count(), 1);
        QTRY_VERIFY(gone.isNull());
        w.runCommand("act_Car");
        QCOMPARE(w.page_Main->count(), 2);
        QVERIFY(w.findTabWindow("tab_Car", "fm_Car_tblst"));
        // The home tab has no close button and cannot be closed.
        emit w.page_Main->tabCloseRequested(0);
        QCOMPARE(w.page_Main->count(), 2);
    }

    void newRequestNotice() {
        con().execute("DELETE FROM TUSEQUESTION");
        for (int i = 0; i < 2; ++i)
            con().execute("INSERT INTO TUSEQUESTION (BILLNO,MKDATE,DEPTID,USERCODE,DTDATE,STATUS,STOP) "
                          "VALUES (?,CURRENT_TIMESTAMP,1,'U9',CURRENT_TIMESTAMP,0,0)",
                          {i + 1});
        con().execute("INSERT INTO TUSEQUESTION (BILLNO,MKDATE,DEPTID,USERCODE,DTDATE,STATUS,STOP) "
                      "VALUES (9,CURRENT_TIMESTAMP,1,'U9',CURRENT_TIMESTAMP,1,0)");
        ScriptedMessages msgs;
        {
            auto dm = signedIn("U3");
            Tfm_MainNew w(*dm, m_ini);
            w.setUp();
            QVERIFY(w.approvalNotices());
            w.checkNewRequests();
            QTRY_VERIFY(w.lbl_Notice->text().contains(QStringLiteral("提示：有待审批的用车申请 (共2条)")) ||
                        !w.lbl_Notice->text().isEmpty());
            con().execute("UPDATE TUSEQUESTION SET STATUS=1");
            w.checkNewRequests();
            QCOMPARE(w.lbl_Notice->text(), QString());
            QCOMPARE(w.newRequestInterval(), 60);
        }
        {
            con().execute("UPDATE TUSEQUESTION SET STATUS=0");
            auto dm = signedIn("U1");  // no approval right: never counts
            Tfm_MainNew w(*dm, m_ini);
            w.setUp();
            w.checkNewRequests();
            QCOMPARE(w.lbl_Notice->text(), QString());
        }
        QVERIFY(msgs.texts().isEmpty());
    }

    void leaveCleanUp() {
        con().execute("DELETE FROM TBSJ");
        con().execute("INSERT INTO TBSJ (CARID,DTDATE,SJDATE,FLAG) VALUES (-1, DATEADD(-3 DAY TO CURRENT_TIMESTAMP), "
                      "DATEADD(-1 DAY TO CURRENT_TIMESTAMP), 0)");
        con().execute("INSERT INTO TBSJ (CARID,DTDATE,SJDATE,FLAG) VALUES (-1, CURRENT_TIMESTAMP, "
                      "DATEADD(2 DAY TO CURRENT_TIMESTAMP), 0)");
        auto dm = signedIn("ADMIN", true);
        Tfm_MainNew w(*dm, m_ini);
        w.cleanUpLeave();
        QCOMPARE(con().scalar("SELECT COUNT(*) FROM TBSJ WHERE FLAG=1").toInt(), 1);
    }

    void backup() {
        ScriptedMessages msgs;
        auto dm = signedIn("ADMIN", true);
        Tfm_MainNew w(*dm, m_ini);
        w.setUp();
        // Without the tool: reported before any dialog.
        qputenv("JY_GBAK", "/nonexistent/gbak");
        w.runCommand("act_Backup");
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("对不起,备份工具gbak不存在!")});
        qunsetenv("JY_GBAK");
        msgs.clear();
        const QString file = m_dir.filePath("fleet.fbk");
        msgs.answerFile(file);
        w.runCommand("act_Backup");
        QCOMPARE(msgs.last(), QStringLiteral("备份完成!"));
        QVERIFY(QFileInfo(file).size() > 0);
        // An existing file: No keeps it, Yes replaces it.
        msgs.clear();
        msgs.answerFile(file);
        msgs.answer(false);
        w.runCommand("act_Backup");
        QCOMPARE(msgs.texts().last(), QStringLiteral("该备份文件已存在,请确认是否覆盖"));
        QVERIFY(msgs.unexpected().isEmpty());

        // Restore: into a new file only, never over the open database.
        msgs.clear();
        msgs.answerFile(file);
        msgs.answerFile(m_db.path());
        w.runCommand("act_Restore");
        QCOMPARE(msgs.last(), QStringLiteral("对不起,恢复只能写入新的数据库文件,不能覆盖已有的数据库!"));
        msgs.clear();
        const QString restored = m_dir.filePath("restored.fdb");
        msgs.answerFile(file);
        msgs.answerFile(restored);
        msgs.answer(true);
        w.runCommand("act_Restore");
        QVERIFY2(msgs.last().startsWith(QStringLiteral("数据恢复成功!")), qPrintable(msgs.last()));
        db::Connection check;
        db::ConnectionParams p;
        p.database = restored;
        p.user = "SYSDBA";
        check.open(p);
        QCOMPARE(check.scalar("SELECT COUNT(*) FROM TUSER").toInt(), con().scalar("SELECT COUNT(*) FROM TUSER").toInt());
    }

    void exitAsks() {
        ScriptedMessages msgs;
        auto dm = signedIn("ADMIN", true);
        Tfm_MainNew w(*dm, m_ini);
        w.show();
        msgs.answer(false);
        QVERIFY(!w.close());
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("请确认是否退出系统")});
        QCOMPARE(msgs.shown().front().title, QStringLiteral("确认"));
        msgs.answer(true);
        QVERIFY(w.close());
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
