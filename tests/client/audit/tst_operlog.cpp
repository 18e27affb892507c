// "操作日志": the entries a change leaves, found by the window's filters; the changed columns
// side by side; a record's history from its list's "历史", with the right it needs; export.
#include "client/audit/AuditWindows.h"
#include "client/audit/Tfm_OperLog.h"
#include "client/framework/DateBox.h"
#include "client/framework/Tfm_DM.h"
#include "client/masterdata/MasterDataWindows.h"
#include "client/masterdata/Tfm_Department.h"
#include "common/OperatorContext.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/ScriptedMessages.h"
#include "tests/support/SignIn.h"
#include "tests/support/TestDb.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

// The slots share one database copy and one signed-in session. They may change the user and the
// rows freely, because init() puts both back before each slot and each data row.
class TestOperLog : public QObject {
    Q_OBJECT
    TestDb m_db;
    QTemporaryDir m_dir;
    // Declared after the database copy and so destroyed before it, which closes the connection
    // first. It is null until initTestCase() has signed in, so con() must not be used earlier.
    std::unique_ptr<Tfm_DM> m_dm;
    db::Connection& con() { return m_dm->connection(); }

    // Turns each row into one string of table, action and record, such as "TCAR 删除 京A21", in list
    // order, so that a single comparison covers both the content and the order.
    QStringList listed(Tfm_OperLog& w) {
        QStringList out;
        for (int r = 0; r < w.rowCount(); ++r)
            out << w.model()->value(r, "TABLENAME").toString() + u' ' + w.model()->value(r, "ACTIONNAME").toString() + u' ' +
                       w.model()->value(r, "IDENT").toString();
        return out;
    }
    // The changes of the fixture, made by two users on two days.
    void makeChanges() {
        // The DELETEs in init() are logged like other changes, so the log is emptied after them
        // and before the fixture's own statements.
        con().execute("DELETE FROM TAUDITLOG");
        // The log takes its user from this context: U1 makes the two inserts, U2 the two updates
        // and the delete. It goes back to ADMIN at the end, so that statements a slot adds do not
        // count as U2's.
        OperatorContext::set(con(), "U1");
        con().execute("INSERT INTO TDEPARTMENT (AUTOID, CODE, NAME, STOP) VALUES (11, 'D11', '车队', 0)");
        con().execute("INSERT INTO TCAR (AUTOID, CODE, STATUS, STOP) VALUES (21, '京A21', '可用', 0)");
        OperatorContext::set(con(), "U2");
        con().execute("UPDATE TDEPARTMENT SET NAME = '后勤', PHONE = '110' WHERE AUTOID = 11");
        con().execute("UPDATE TCAR SET MEMO = '新' WHERE AUTOID = 21");
        con().execute("DELETE FROM TCAR WHERE AUTOID = 21");
        OperatorContext::set(con(), "ADMIN");
        // the vehicle's entries a day earlier
        con().execute("UPDATE TAUDITLOG SET LOGTIME = DATEADD(-1 DAY TO LOGTIME) WHERE TABLENAME = 'TCAR'");
    }

private slots:
    void initTestCase() {
        // A skip in initTestCase() skips the whole class, so no slot runs without a connection.
        if (!m_db.makeCopy())
            QSKIP("no template database");
        qputenv("JY_PROGRAM_DIR", m_dir.path().toUtf8());
        registerMasterDataWindows();
        registerAuditWindows();
        m_dm = signInAdmin(m_db.params());
    }
    void init() {
        // Needed after the slot that turns the session into an ordinary user; later slots would
        // otherwise meet the refusal message.
        m_dm->changeSession([](Session& s) {
            s.IsAdmin = true;
            s.UserCode = "ADMIN";
        });
        con().execute("DELETE FROM TDEPARTMENT");
        con().execute("DELETE FROM TCAR");
        makeChanges();
    }

    // Each filter alone, newest entry first.
    void filters_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("rows");
        // The order is that of writing, not of LOGTIME. The TCAR entries are dated a day back, yet
        // the deletion leads because it was written last.
        const QStringList all{"TCAR 删除 京A21", "TCAR 修改 京A21", "TDEPARTMENT 修改 D11 后勤", "TCAR 新增 京A21", "TDEPARTMENT 新增 D11 车队"};
        QTest::newRow("the last two days") << "" << "" << all;
        QTest::newRow("today") << "today" << "" << QStringList{"TDEPARTMENT 修改 D11 后勤", "TDEPARTMENT 新增 D11 车队"};
        QTest::newRow("user") << "user" << "U2" << QStringList{"TCAR 删除 京A21", "TCAR 修改 京A21", "TDEPARTMENT 修改 D11 后勤"};
        QTest::newRow("table") << "table" << "TCAR" << QStringList{"TCAR 删除 京A21", "TCAR 修改 京A21", "TCAR 新增 京A21"};
        QTest::newRow("action") << "action" << "D" << QStringList{"TCAR 删除 京A21"};
        // Typed in lower case while the code is "D11": the filter ignores case.
        QTest::newRow("record") << "record" << "d11" << QStringList{"TDEPARTMENT 修改 D11 后勤", "TDEPARTMENT 新增 D11 车队"};
    }
    void filters() {
        QFETCH(QString, box);
        QFETCH(QString, value);
        QFETCH(QStringList, rows);
        ScriptedMessages msgs;
        Tfm_OperLog w;
        // Both days are needed for the full list: the three TCAR entries date from yesterday, the
        // two TDEPARTMENT entries from today. The "today" row then moves the start forward and
        // keeps just the latter two.
        w.dt_Begin->setDate(m_dm->today().addDays(-1));
        w.dt_End->setDate(m_dm->today());
        w.show();
        if (box == "today")
            w.dt_Begin->setDate(m_dm->today());
        else if (box == "user")
            w.edt_User->setText(value);
        else if (box == "record")
            w.edt_CarNo->setText(value);
        else if (box == "table")
            w.cmb_Table->setCurrentIndex(w.cmb_Table->findData(value));
        else if (box == "action")
            w.cmb_Action->setCurrentIndex(w.cmb_Action->findData(value));
        w.LoadList();
        QCOMPARE(listed(w), rows);
        // An error shown by the window would be recorded here, so a right list that came with a
        // message still fails.
        QCOMPARE(msgs.texts(), QStringList());
    }

    // The current entry's columns: old beside new, a decimal without its trailing zeros; a
    // deleted row's columns have no new value; the list's text says it in one line.
    void changedColumnsSideBySide() {
        // Adds a second update, which becomes row 0 and pushes the fixture's update to row 1. It
        // also gives a change whose new value is null.
        con().execute("UPDATE TDEPARTMENT SET PHONE = NULL WHERE AUTOID = 11");
        ScriptedMessages msgs;
        Tfm_OperLog w;
        w.show();
        w.cmb_Table->setCurrentIndex(w.cmb_Table->findData("TDEPARTMENT"));
        w.cmb_Action->setCurrentIndex(w.cmb_Action->findData("U"));
        // LoadList() has not been called, so the choice in the boxes must have reloaded the list
        // by itself.
        QCOMPARE(w.rowCount(), 2);
        w.selectModelRow(1);
        // "(空)" stands for null: the insert gave no PHONE, and the update then set it to 110.
        QCOMPARE(w.model()->value(1, "CHANGETEXT").toString(), QStringLiteral("NAME: 车队 → 后勤; PHONE: (空) → 110"));
        QCOMPARE(w.gd_Changes->rowCount(), 2);
        QCOMPARE(w.gd_Changes->item(0, 0)->text(), "NAME");
        QCOMPARE(w.gd_Changes->item(0, 1)->text(), QStringLiteral("车队"));
        QCOMPARE(w.gd_Changes->item(0, 2)->text(), QStringLiteral("后勤"));
        QCOMPARE(w.gd_Changes->item(1, 1)->text(), QStringLiteral("(空)"));
        w.selectModelRow(0);
        QCOMPARE(w.gd_Changes->item(0, 0)->text(), "PHONE");
        QCOMPARE(w.gd_Changes->item(0, 2)->text(), QStringLiteral("(空)"));

        w.cmb_Table->setCurrentIndex(w.cmb_Table->findData("TCAR"));
        w.cmb_Action->setCurrentIndex(w.cmb_Action->findData("D"));
        // The deletion is dated yesterday and would fall outside a range that starts today.
        w.dt_Begin->setDate(m_dm->today().addDays(-1));
        w.LoadList();
        QCOMPARE(w.rowCount(), 1);
        w.selectModelRow(0);
        QStringList shown;
        // A deletion lists the row's other columns too, so two are picked out. The part after the
        // slash is empty and not "(空)": the row is gone, which differs from a column set to null.
        for (int i = 0; i < w.gd_Changes->rowCount(); ++i)
            if (w.gd_Changes->item(i, 0)->text() == "MEMO" || w.gd_Changes->item(i, 0)->text() == "MAXCCCS")
                shown << w.gd_Changes->item(i, 0)->text() + u'=' + w.gd_Changes->item(i, 1)->text() + u'/' + w.gd_Changes->item(i, 2)->text();
        QCOMPARE(shown, (QStringList{"MAXCCCS=0/", QStringLiteral("MEMO=新/")}));
        QCOMPARE(msgs.texts(), QStringList());
    }

    // "历史" in a logged list's menu shows that record's entries only, at any date.
    void historyFromAList() {
        // This second department must stay out of D11's history, and the next statement dates
        // D11's insert 400 days back. Both D11 entries can then appear only if the history is
        // bound to the record and not to a date range.
        con().execute("INSERT INTO TDEPARTMENT (AUTOID, CODE, NAME, STOP) VALUES (12, 'D12', '财务', 0)");
        con().execute("UPDATE TAUDITLOG SET LOGTIME = DATEADD(-400 DAY TO LOGTIME) WHERE TABLENAME = 'TDEPARTMENT' AND RECKEY = '11' AND ACTION = 'I'");
        ScriptedMessages msgs;
        Tfm_Department list;
        list.show();
        QVERIFY(list.selectKey(11));
        std::unique_ptr<QMenu> menu(list.makeListMenu());
        auto* history = menu->findChild<QAction*>("act_History");
        QVERIFY(history);
        QCOMPARE(history->text(), QStringLiteral("历史"));
        QVERIFY(history->isEnabled());
        QStringList rows;
        QString title;
        // Set up before trigger(), since the dialog is handled while that call is still running.
        // The callback copies out what it sees and closes the dialog with reject(); the
        // comparisons follow once trigger() has returned.
        ExpectDialog log([&](QDialog* d) {
            auto* w = qobject_cast<Tfm_OperLog*>(d);
            QVERIFY(w);
            title = w->windowTitle();
            rows = listed(*w);
            QVERIFY(!w->cmb_Table->isEnabled());
            w->reject();
        }, &list);
        history->trigger();
        QCOMPARE(title, QStringLiteral("操作日志"));
        QCOMPARE(rows, (QStringList{"TDEPARTMENT 修改 D11 后勤", "TDEPARTMENT 新增 D11 车队"}));
        QCOMPARE(msgs.texts(), QStringList());
    }

    // Not an administrator: "历史" needs the log's right, which a grant gives.
    void historyNeedsTheRight() {
        m_dm->changeSession([](Session& s) {
            s.IsAdmin = false;
            s.UserCode = "U9";
        });
        ScriptedMessages msgs;
        Tfm_Department list;
        list.show();
        QVERIFY(list.selectKey(11));
        list.showHistory();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("对不起,您无该项操作权限!")});
        // The list window stays open across the grant. That the second showHistory() succeeds
        // shows the right is looked up at each call and not remembered from when the window
        // opened.
        con().execute("INSERT INTO TRUAUTH (FLAG, PID, AUTHCODE, STATEINDEX) VALUES (2, 'U9', '0605', 2)");
        bool opened = false;
        ExpectDialog log([&](QDialog* d) {
            opened = qobject_cast<Tfm_OperLog*>(d) != nullptr;
            d->reject();
        }, &list);
        list.showHistory();
        QVERIFY(opened);
        // init() does not clear this table, so the grant is taken back here.
        con().execute("DELETE FROM TRUAUTH WHERE PID = 'U9'");
    }

    // The log's own list offers no history; it exports like every list.
    void exportsLikeEveryList() {
        ScriptedMessages msgs;
        Tfm_OperLog w;
        w.dt_Begin->setDate(m_dm->today().addDays(-1));
        w.show();
        w.LoadList();
        // The log is a list window itself, but its own entries have no history to show.
        QVERIFY(!w.offersHistory());
        const QString file = m_dir.filePath("log.xlsx");
        QVERIFY(w.exportData(file));
        QVERIFY(QFile(file).size() > 0);
    }
};

// The windows are widgets, so this program needs the QApplication that this macro creates.
QTEST_MAIN(TestOperLog)
#include "tst_operlog.moc"
