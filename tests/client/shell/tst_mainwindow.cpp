#include "common/IniFile.h"
#include "tests/support/MainWindowIni.h"
#include "client/shell/MainCommands.h"
#include "tests/support/ScriptedMessages.h"
#include "tests/support/TestDb.h"
#include "client/framework/Tfm_BaseForm.h"
#include "client/framework/Tfm_DM.h"
#include "client/shell/Tfm_MainNew.h"
#include "client/framework/WindowRegistry.h"

#include <QCloseEvent>
#include <QFrame>
#include <QPushButton>
#include <QWindow>
#include <QDir>
#include <QLabel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

// The main window: rights on commands, tabs, the new-request notice, leave clean-up, backup
// and the way out.
namespace {
// Counts the close events a window gets.
struct CloseCounter : QObject {
    // Installs itself on the watched window but is not owned by it. Declared after the window, it
    // is destroyed first, and the QObject destructor takes the filter off again.
    explicit CloseCounter(QObject* watched) { watched->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override {
        // Only counts: returning false passes the event on, so the window's own close handling
        // still decides whether it closes.
        if (e->type() == QEvent::Close)
            ++count;
        return false;
    }
    int count = 0;
};
}  // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
    TestDb m_db;
    // Holds the ini file, the backups and the restored databases, and is removed together with the
    // test object.
    QTemporaryDir m_dir;
    // One ini file for all tests. A test that lets the window change it has to restore the value,
    // as backup() does with DBAlias.
    QString m_ini;
    QStringList m_besideProgram;  // what the program's folder held before the tests
    db::Connection& con() { return m_db.connection(); }

    // Writes one right for a user. State 2 is a plain grant; 3 is used for a parent code of which
    // only some children are held, as with U2: "02" with 3 beside "0201" with 2.
    void grant(const QString& user, const QString& code, int state = 2) {
        con().execute("INSERT INTO TRUAUTH (FLAG,PID,AUTHCODE,STATEINDEX) VALUES (2,?,?,?)", {user, code, state});
    }
    // Gives the test a second connection to the same database and fills the session by hand, with
    // no password check. The window works on this very object, so the caller has to declare the
    // result before the window, which is then destroyed first.
    std::unique_ptr<Tfm_DM> signedIn(const QString& user, bool admin = false) {
        auto dm = std::make_unique<Tfm_DM>();
        dm->connection().open(m_db.params());
        dm->changeSession([&](Session& s) {
            s.UserCode = user;
            s.UserName = user;
            s.IsAdmin = admin;
            s.FleetFilter = QStringLiteral("ALL");
        });
        return dm;
    }

    // The main window on the screen at 1600 x 1000, set up as after a sign-in.
    static bool shownLarge(Tfm_MainNew& w) {
        // The size leaves room for the whole left column and the page beside it. Mouse events sent
        // to the native window need it exposed, hence the wait; the caller wraps the result in
        // QVERIFY because a static helper cannot end the test itself.
        w.resize(1600, 1000);
        w.show();
        if (!QTest::qWaitForWindowExposed(&w))
            return false;
        w.setUp();
        return true;
    }

private slots:
    void initTestCase() {
        // A skip here skips all tests of the class, but cleanupTestCase still runs.
        if (!m_db.makeCopy())
            QSKIP("no template database");
        m_ini = writeMainWindowIni(m_dir.path());
        // The window's program folder (backups, pictures, sounds) is the test's own folder.
        m_besideProgram = QDir(QCoreApplication::applicationDirPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        qputenv("JY_PROGRAM_DIR", m_dir.path().toLocal8Bit());
        // Rights that came with the template would upset the exact comparisons below, so only the
        // grants made here count. U1 holds one command, U2 a partly checked group with one child,
        // U3 the approval right.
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
        // Somebody holding some commands of every group.
        for (const char* code : {"02", "0201", "0507", "0602", "0701"})
            grant("U4", code, QByteArray(code) == "02" ? 3 : 2);
    }

    // The four groups of the left column open their commands on hover and on click, every
    // time, and a command of the panel runs when clicked; driven by real mouse events.
    void groupPanelsOpenOnHoverAndClick_data() {
        // ADMIN sees every command as granted; U4 gets the same buttons, but some of them are
        // refused. Both rows go through the same clicks.
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("admin");
        QTest::newRow("all rights") << "ADMIN" << true;
        QTest::newRow("some rights") << "U4" << false;
    }
    void groupPanelsOpenOnHoverAndClick() {
        QFETCH(QString, user);
        QFETCH(bool, admin);
        // The registration lasts beyond this test. Tfm_Department must stay unregistered in this
        // program, because onlyGrantedCommandsRun expects the message for an unavailable window.
        for (const char* cls : {"Tfm_CCGL", "Tfm_User"})
            Windows::registerWindow(cls, [](QWidget* parent) { return new Tfm_BaseForm(parent); });
        // With a path that does not exist, the backup command ends in a message instead of a file
        // dialog, which is enough to show that the click ran it.
        qputenv("JY_GBAK", "/nonexistent/gbak");
        ScriptedMessages msgs;
        auto dm = signedIn(user, admin);
        Tfm_MainNew w(*dm, m_ini);
        QVERIFY(shownLarge(w));
        QWindow* win = w.windowHandle();
        // Events go to the native window, so positions are relative to the main window and Qt
        // itself finds the widget under the pointer.
        auto at = [&](QWidget* widget) { return widget->mapTo(&w, widget->rect().center()); };
        auto* panel = w.findChild<QFrame*>("pnl_Group");
        QVERIFY(panel);
        // The panel is a window of its own; clicks on its commands need its window handle and
        // positions relative to it.
        auto inPanel = [&](QWidget* widget) { return widget->mapTo(panel, widget->rect().center()); };
        // Names the buttons a user could really hit: a visible button squeezed to 20 pixels wide
        // or 10 high is left out and so shows up as missing. The result is compared as a list, so
        // the order of the buttons counts too.
        auto shownCommands = [&] {
            QStringList names;
            for (auto* b : panel->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly))
                if (b->isVisible() && b->width() > 20 && b->height() > 10)
                    names << b->objectName();
            return names;
        };
        struct Group {
            const char* button;
            int tag;
            const char* run;      // command clicked in the panel
            const char* refused;  // a command the partial user does not hold
        };
        // For U4 each "run" command must be covered by the grants of initTestCase and each
        // "refused" one must not. Changing one of the two places means changing the other.
        const Group groups[] = {{"btn_Daily", 1, "grp_CCGL", "grp_JYGL"},
                                {"btn_Basic", 2, "grp_Car", "grp_Department"},
                                {"btn_System", 3, "grp_User", "grp_Role"},
                                {"btn_Tools", 4, "grp_Backup", "grp_Restore"}};
        QStringList expectedAll;
        // Twice round: a panel must open again after other groups were clicked.
        for (int round = 0; round < 2; ++round) {
            for (const Group& g : groups) {
                const QString label = QString::fromLatin1(g.button) + " round " + QString::number(round);
                auto* btn = w.findChild<QPushButton*>(g.button);
                QVERIFY(btn);
                QStringList expected;
                // Button and command share the part after the prefix: act_CCGL loses its first
                // four characters and becomes grp_CCGL.
                for (const QString& id : MainCommands::group(g.tag))
                    expected << "grp_" + id.mid(4);
                QTest::mouseMove(win, at(btn));
                QTRY_VERIFY2(panel->isVisible(), qPrintable(label));
                QCOMPARE(shownCommands(), expected);
                // The hover has already opened the panel; the click must leave it open with the
                // same commands, not toggle it shut.
                QTest::mouseClick(win, Qt::LeftButton, {}, at(btn));
                QVERIFY2(panel->isVisible(), qPrintable(label));
                QCOMPARE(shownCommands(), expected);
                QVERIFY(panel->width() > 60 && panel->height() > 30);
                auto* refused = panel->findChild<QToolButton*>(g.refused);
                QVERIFY(refused);
                // Refused commands are listed as well and differ only in this property: true for
                // ADMIN, false for U4.
                QCOMPARE(refused->property("granted").toBool(), admin);
            }
        }
        // Running a command from each panel.
        for (const Group& g : groups) {
            auto* btn = w.findChild<QPushButton*>(g.button);
            // Running a command closes the panel, so each pass has to open it again before the
            // button can be clicked.
            QTest::mouseMove(win, at(btn));
            QTest::mouseClick(win, Qt::LeftButton, {}, at(btn));
            auto* cmd = panel->findChild<QToolButton*>(g.run);
            QVERIFY(cmd && cmd->isVisible());
            msgs.clear();
            QTest::mouseMove(panel->windowHandle(), inPanel(cmd));
            QTest::mouseClick(panel->windowHandle(), Qt::LeftButton, {}, inPanel(cmd));
            QVERIFY(!panel->isVisible());
            // Backup opens no tab, so its proof is the message about the missing tool. The other
            // three must stay silent and bring their tab to the front, for example grp_Car gives
            // tab_Car.
            if (g.tag == 4) {
                QCOMPARE(msgs.texts(), QStringList{QStringLiteral("对不起,备份工具gbak不存在!")});
            } else {
                QVERIFY2(msgs.texts().isEmpty(), qPrintable(msgs.texts().join('|')));
                QCOMPARE(w.page_Main->currentWidget()->objectName(), "tab_" + QString::fromLatin1(g.run).mid(4));
            }
            if (!admin) {
                // A greyed command still answers a click with the refusal.
                QTest::mouseMove(win, at(btn));
                QTest::mouseClick(win, Qt::LeftButton, {}, at(btn));
                auto* refused = panel->findChild<QToolButton*>(g.refused);
                msgs.clear();
                QTest::mouseMove(panel->windowHandle(), inPanel(refused));
                QTest::mouseClick(panel->windowHandle(), Qt::LeftButton, {}, inPanel(refused));
                QCOMPARE(msgs.texts(), QStringList{QStringLiteral("对不起,您无该项操作权限!")});
            }
        }
        qunsetenv("JY_GBAK");
        // Closing asks for confirmation; without a scripted yes the question would have no answer.
        msgs.answer(true);
        w.close();
    }

    // An open panel closes when the pointer goes elsewhere, on a click elsewhere and on
    // Escape; it is a window of its own above the main window (and so above the charts of the
    // home page), and it takes no focus from the window below.
    void groupPanelCloses() {
        ScriptedMessages msgs;
        auto dm = signedIn("ADMIN", true);
        Tfm_MainNew w(*dm, m_ini);
        QVERIFY(shownLarge(w));
        QWindow* win = w.windowHandle();
        auto* panel = w.findChild<QFrame*>("pnl_Group");
        auto* daily = w.findChild<QPushButton*>("btn_Daily");
        QVERIFY(panel && daily);
        const QPoint onDaily = daily->mapTo(&w, daily->rect().center());
        const QPoint away = w.page_Main->mapTo(&w, w.page_Main->rect().center());
        // Moves away first, so that reaching the button counts as entering it even if the pointer
        // was there already.
        auto open = [&] {
            QTest::mouseMove(win, away);
            QTest::mouseMove(win, onDaily);
            QTRY_VERIFY(panel->isVisible());
        };
        open();
        QVERIFY(panel->isWindow());
        // The panel may not cover its button: with a button from x = 10 and 120 wide, the panel
        // starts at 130 or further right.
        QVERIFY(panel->frameGeometry().left() >= daily->mapToGlobal(QPoint(daily->width(), 0)).x());
        // The pointer on the panel keeps it open.
        QCursor::setPos(panel->mapToGlobal(panel->rect().center()));
        // The events are sent by hand along with the cursor position, so the result does not hang
        // on the platform reporting the move. sendEvent does not take ownership, so the same leave
        // event can be used again below.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(daily, &leave);
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(panel, &enter);
        // Gives a delayed close time to happen; checking at once would pass even if the panel
        // vanished a moment later.
        QTest::qWait(450);
        QVERIFY(panel->isVisible());
        // Leaving to the page closes it.
        QCursor::setPos(w.mapToGlobal(away));
        QTest::mouseMove(win, away);
        QApplication::sendEvent(panel, &leave);
        // Closing on leave may take a moment, so this polls for up to two seconds. The click and
        // Escape further down are checked without waiting and must close the panel at once.
        QTRY_VERIFY_WITH_TIMEOUT(!panel->isVisible(), 2000);
        // A click elsewhere.
        open();
        QTest::mouseClick(w.page_Main, Qt::LeftButton, {}, w.page_Main->rect().center());
        QVERIFY(!panel->isVisible());
        // Escape.
        open();
        // The key goes to the main window, which keeps the focus while the panel is open.
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(!panel->isVisible());
        QVERIFY(QApplication::activeWindow() != panel);
        msgs.answer(true);
        w.close();
    }

    void onlyGrantedCommandsRun() {
        ScriptedMessages msgs;
        auto dm = signedIn("U1");
        Tfm_MainNew w(*dm, m_ini);
        w.setUp();
        QVERIFY(w.isCommandEnabled("act_Department"));
        for (const MainCommand& c : MainCommands::all()) {
            // Codes must match exactly: "0502" opens no neighbour and no parent, and a command
            // without a code is open to everybody.
            const bool expected = c.code.isEmpty() || c.code == "0502";
            QVERIFY2(w.isCommandEnabled(c.id) == expected, qPrintable(c.id));
        }
        // runCommand checks the right itself, so a call that does not come from a button is
        // refused too and opens no tab.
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
        // The parent counts as held with state 3, yet it hands nothing down: of its children only
        // the one with a grant of its own is enabled, and the approval notice stays off.
        QVERIFY(w.isCommandEnabled("act_Daily"));
        QVERIFY(w.isCommandEnabled("act_CCGL"));
        QVERIFY(!w.isCommandEnabled("act_JYGL"));
        QVERIFY(!dm->session().CanNotifyDispatch);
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
        // The same pointer as before shows that the second run went to the existing tab instead of
        // building a new window.
        QCOMPARE(w.findTabWindow("tab_Car", "fm_Car_tblst"), first);
        // Becomes null when the window is destroyed, which tells a deleted window from a merely
        // hidden one. The deletion may wait for the event loop, hence QTRY_VERIFY.
        QPointer<Tfm_BaseForm> gone(first);
        // Sends the signal the tab bar gives for its close button; index 1 is the vehicles tab, as
        // home is 0.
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
        // Status 1 is no longer waiting. With two rows at 0 and this one, the notice has to say 2,
        // not 3.
        con().execute("INSERT INTO TUSEQUESTION (BILLNO,MKDATE,DEPTID,USERCODE,DTDATE,STATUS,STOP) "
                      "VALUES (9,CURRENT_TIMESTAMP,1,'U9',CURRENT_TIMESTAMP,1,0)");
        ScriptedMessages msgs;
        {
            auto dm = signedIn("U3");
            Tfm_MainNew w(*dm, m_ini);
            w.setUp();
            QVERIFY(w.approvalNotices());
            w.checkNewRequests();
            QCOMPARE(w.noticeText(), QStringLiteral("提示：有待审批的用车申请 (共2条)"));
            QVERIFY(!w.lbl_Notice->text().trimmed().isEmpty());
            // Nothing is waiting any more, so the next check must clear the label rather than
            // leave the old text.
            con().execute("UPDATE TUSEQUESTION SET STATUS=1");
            w.checkNewRequests();
            QCOMPARE(w.lbl_Notice->text(), QString());
            QCOMPARE(w.newRequestInterval(), 60);
        }
        {
            // All three rows wait again, so the empty label for U1 comes from the missing right
            // and not from an empty table.
            con().execute("UPDATE TUSEQUESTION SET STATUS=0");
            auto dm = signedIn("U1");  // no approval right: never counts
            Tfm_MainNew w(*dm, m_ini);
            w.setUp();
            w.checkNewRequests();
            QCOMPARE(w.lbl_Notice->text(), QString());
        }
        QVERIFY(msgs.texts().isEmpty());
    }

    // Timers keep running while the database is away: the failure is shown once, not on every
    // tick, until a timer's read succeeds again.
    void lostConnectionSaysSoOnce() {
        ScriptedMessages msgs;
        // U3 holds the approval right, so the request check really reads the database.
        auto dm = signedIn("U3");
        Tfm_MainNew w(*dm, m_ini);
        w.setUp();
        const QStringList once{QStringLiteral("对不起,读取数据表失败!")};
        dm->connection().close();
        // Three ticks with two calls each make six calls on a closed connection, and one message.
        // The two kinds of timer read share the "already said" state.
        for (int tick = 0; tick < 3; ++tick) {
            w.checkNewRequests();
            w.cleanUpLeave();
        }
        QCOMPARE(msgs.texts(), once);
        dm->connection().open(m_db.params());
        // A read that succeeds is silent but arms the message again. The recorded texts are not
        // cleared here, so the final comparison expects two in total.
        w.checkNewRequests();
        w.cleanUpLeave();
        QCOMPARE(msgs.texts(), once);
        // A new loss is a new message.
        dm->connection().close();
        w.checkNewRequests();
        w.checkNewRequests();
        QCOMPARE(msgs.texts(), once + once);
    }

    void leaveCleanUp() {
        con().execute("DELETE FROM TBSJ");
        // Ended yesterday, so it must be flagged; the next row runs for two more days and must
        // stay at 0. A count of 1 covers both: 0 would mean the first was missed, 2 that the
        // second was flagged too early.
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
        // From here on the real gbak is needed, as the file sizes and the restored data are
        // checked.
        qunsetenv("JY_GBAK");
        msgs.clear();
        const QString file = m_dir.filePath("fleet.fbk");
        msgs.answerFile(file);
        w.runCommand("act_Backup");
        QCOMPARE(msgs.last(), QStringLiteral("备份完成!"));
        QVERIFY(QFileInfo(file).size() > 0);
        // An existing file: No keeps it, Yes replaces it.
        {
            // Known content, 15 bytes, makes it plain afterwards whether the file was kept or
            // replaced.
            QFile old(file);
            QVERIFY(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
            old.write("an older backup");
        }
        msgs.clear();
        msgs.answerFile(file);
        msgs.answer(false);
        w.runCommand("act_Backup");
        QCOMPARE(msgs.shown().value(0).kind, QStringLiteral("saveFile"));
        // The file dialog is recorded as the first entry, so mid(1) leaves the questions and
        // messages that followed it.
        QCOMPARE(msgs.texts().mid(1), QStringList{QStringLiteral("该备份文件已存在,请确认是否覆盖")});
        {
            QFile kept(file);
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), QByteArray("an older backup"));
        }
        msgs.clear();
        msgs.answerFile(file);
        msgs.answer(true);
        w.runCommand("act_Backup");
        // The extra parentheses are needed: the preprocessor does not respect braces and would
        // split the list at its comma into two macro arguments.
        QCOMPARE(msgs.texts().mid(1), (QStringList{QStringLiteral("该备份文件已存在,请确认是否覆盖"), QStringLiteral("备份完成!")}));
        {
            QFile replaced(file);
            QVERIFY(replaced.open(QIODevice::ReadOnly));
            const QByteArray bytes = replaced.readAll();
            QVERIFY(bytes.size() > 1000);
            QVERIFY(bytes != QByteArray("an older backup"));
        }
        QVERIFY(msgs.unexpected().isEmpty());

        // Restore: into a new file only, never over the open database.
        msgs.clear();
        // The first file answer is the backup to read, the second the database to write. The
        // target here is the open database, so the command has to stop with the refusal.
        msgs.answerFile(file);
        msgs.answerFile(m_db.path());
        w.runCommand("act_Restore");
        QCOMPARE(msgs.last(), QStringLiteral("对不起,恢复只能写入新的数据库文件,不能覆盖已有的数据库!"));
        msgs.clear();
        const QString restored = m_dir.filePath("restored.fdb");
        msgs.answerFile(file);
        msgs.answerFile(restored);
        msgs.answer(true);
        msgs.answer(false);  // keep working on the open database
        // Stays on the window for both restores: the count is 0 after the first, where the answer
        // is to keep working, and 1 after the second.
        CloseCounter closes(&w);
        w.runCommand("act_Restore");
        QVERIFY2(msgs.last().startsWith(QStringLiteral("数据恢复成功!")), qPrintable(msgs.last()));
        QVERIFY(msgs.unexpected().isEmpty());
        QCOMPARE(closes.count, 0);
        // A separate connection reads the restored file, and the same number of users as in the
        // source shows that data came across, not just an empty database.
        db::Connection check;
        db::ConnectionParams p;
        p.database = restored;
        p.user = "SYSDBA";
        check.open(p);
        QCOMPARE(check.scalar("SELECT COUNT(*) FROM TUSER").toInt(), con().scalar("SELECT COUNT(*) FROM TUSER").toInt());
        check.close();

        // Yes: the connection is switched to the restored file and the program ends for a new sign-in.
        msgs.clear();
        const QString second = m_dir.filePath("restored2.fdb");
        msgs.answerFile(file);
        msgs.answerFile(second);
        msgs.answer(true);
        msgs.answer(true);
        // The restore writes the new path into the ini file shared by the tests, so the old value
        // is kept here and written back at the end.
        const QString aliasBefore = IniFile(m_ini).readString("Connect", "DBAlias");
        w.runCommand("act_Restore");
        QCOMPARE(msgs.last(), QStringLiteral("已改用恢复后的数据库,请重新运行软件并登录。"));
        QCOMPARE(IniFile(m_ini).readString("Connect", "DBAlias"), second);
        QCOMPARE(closes.count, 1);  // the program ends, without asking
        IniFile(m_ini).writeString("Connect", "DBAlias", aliasBefore);
    }

    void exitAsks() {
        ScriptedMessages msgs;
        auto dm = signedIn("ADMIN", true);
        Tfm_MainNew w(*dm, m_ini);
        w.show();
        msgs.answer(false);
        // close() returns false when the window refuses the close event, so a No must leave the
        // window open.
        QVERIFY(!w.close());
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("请确认是否退出系统")});
        QCOMPARE(msgs.shown().front().title, QStringLiteral("确认"));
        msgs.answer(true);
        QVERIFY(w.close());
    }

    // Nothing was written beside the test program.
    void cleanupTestCase() {
        qunsetenv("JY_PROGRAM_DIR");
        // Empty when initTestCase skipped before taking the listing; there is nothing to compare
        // then.
        if (m_besideProgram.isEmpty())
            return;
        QCOMPARE(QDir(QCoreApplication::applicationDirPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 m_besideProgram);
    }
};

// Q_OBJECT stands in a .cpp file, so the generated .moc has to be included after the class.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
