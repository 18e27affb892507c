/*
 * Runs the main window the way a user does: a command opens a queue window as a tab, and the
 * buttons of an editor move through the rows of that tab. The three messages and the one notice
 * are written once in initTestCase() and only read afterwards, so both tests can rely on their
 * number and order. Each test builds its own main window over the shared Tfm_DM and queues an
 * answer before closing it.
 */
#include "tests/support/CheckedCast.h"
#include "tests/support/DialogDriver.h"
#include "common/IniFile.h"
#include "client/messaging/MessagingWindows.h"
#include "tests/support/ScriptedMessages.h"
#include "tests/support/SignIn.h"
#include "tests/support/TestDb.h"
#include "client/framework/Tfm_DM.h"
#include "client/shell/Tfm_MainNew.h"
#include "client/messaging/Tfm_SMS.h"
#include "client/messaging/Tfm_TSGL.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

// The main window's commands open the two queue windows as tabs, and their editors walk
// through the rows of those tabs in view mode.
class TestQueueTabs : public QObject {
    Q_OBJECT
    TestDb m_db;
    QTemporaryDir m_dir;
    QString m_ini;
    std::unique_ptr<Tfm_DM> m_dm;
    db::Connection& con() { return m_dm->connection(); }

private slots:
    void initTestCase() {
        if (!m_db.makeCopy())
            QSKIP("no template database");
        qputenv("JY_PROGRAM_DIR", m_dir.path().toUtf8());
        m_ini = m_dir.filePath("Config.ini");
        IniFile ini(m_ini);
        // Written before a main window exists, since each one is given the path of this file. The
        // file lies in the temporary folder, so no real settings are touched.
        ini.writeBool("SysSet", "ShowCarStatus", false);
        ini.writeBool("SysSet", "XDSY", false);
        registerMessagingWindows();
        m_dm = signInAdmin(m_db.params());
        // The rows below are dated one day before this time, which puts them inside the default
        // period of the queue windows.
        m_dm->clock().fix(QDateTime(QDate(2026, 3, 31), QTime(10, 0)));
        for (const char* phone : {"111", "222", "333"})
            con().execute("INSERT INTO TSMSTASK (PHONE,MSG,DTDATE,OPTNAME,SENDFLAG,SENDCOUNT) VALUES (?,?,?,'A',0,0)",
                          {phone, QStringLiteral("消息") + phone, QDateTime(QDate(2026, 3, 30), QTime(9, 0))});
        con().execute("INSERT INTO TAPPTS (TITLE,CONTENT,JSR,SENDFLAG,OPTNAME,OPTTIME) VALUES ('T','C',?,2,'A',?)",
                      {QStringLiteral("李四"), QDateTime(QDate(2026, 3, 30), QTime(9, 0))});
    }

    void commandsOpenTheTabs_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("rows");
        QTest::newRow("SMS") << "act_SMS" << "tab_SMS" << "fm_SMS_tblst" << QStringLiteral("短信管理") << 3;
        QTest::newRow("push") << "act_TSGL" << "tab_TSGL" << "fm_TSGL_tblst" << QStringLiteral("推送记录") << 1;
    }
    void commandsOpenTheTabs() {
        QFETCH(QString, command);
        QFETCH(QString, tab);
        QFETCH(QString, window);
        QFETCH(QString, caption);
        QFETCH(int, rows);
        ScriptedMessages msgs;
        Tfm_MainNew w(*m_dm, m_ini);
        w.setUp();
        w.show();
        QVERIFY(w.isCommandEnabled(command));
        w.runCommand(command);
        // One page is there from the start, so the opened tab is the second and has index 1.
        QCOMPARE(w.page_Main->count(), 2);
        QCOMPARE(w.page_Main->currentWidget()->objectName(), tab);
        QCOMPARE(w.page_Main->tabText(1).trimmed(), caption);
        // Both queue windows derive from MessageQueueList, which lets one test body serve both
        // commands.
        auto* list = qobject_cast<MessageQueueList*>(w.findTabWindow(tab, window));
        QVERIFY(list);
        // The list may fill only after runCommand() has returned, so the count is tried again,
        // with events processed in between, until it fits or the time runs out.
        QTRY_COMPARE(list->rowCount(), rows);
        // Checked before the close, whose question would be recorded as well.
        QVERIFY(msgs.texts().isEmpty());
        msgs.answer(true);
        w.close();
    }

    void viewWalksThroughTheTab() {
        ScriptedMessages msgs;
        Tfm_MainNew w(*m_dm, m_ini);
        w.setUp();
        w.show();
        w.runCommand("act_SMS");
        auto* list = qobject_cast<Tfm_SMS*>(w.findTabWindow("tab_SMS", "fm_SMS_tblst"));
        QVERIFY(list);
        QTRY_COMPARE(list->rowCount(), 3);
        // Starts on the first row, so that btn_Prior meets the upper end at once.
        list->selectModelRow(0);
        QStringList seen;
        ExpectDialog dialog1(
            [&](QDialog* d) {
                auto* e = qobject_cast<Tfm_SMSEdit*>(d);
                QVERIFY(e);
                const auto phone = [e] { return checkedCast<QLineEdit>(e->field("PHONE"))->text(); };
                seen << phone();
                e->findChild<QPushButton*>("btn_Prior")->click();
                // At the first record the button only reports this and stays, so 111 is noted a
                // second time.
                seen << msgs.last() << phone();
                e->findChild<QPushButton*>("btn_Next")->click();
                seen << phone();
                e->findChild<QPushButton*>("btn_Last")->click();
                // btn_Next went from 111 to 222, and btn_Last goes on to 333.
                seen << phone();
                e->btn_Exit->click();
            },
            list);
        list->viewRecord();
        QCOMPARE(seen, (QStringList{"111", QStringLiteral("当前已是第一条记录!"), "111", "222", "333"}));
        msgs.answer(true);
        w.close();
    }
};

QTEST_MAIN(TestQueueTabs)
#include "tst_queuetabs.moc"
