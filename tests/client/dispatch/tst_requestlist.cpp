/*
 * Runs the request list window against a copied database holding six known requests and checks the
 * rows shown, the messages given and the records left behind. init() restores the administrator
 * session, the stored status choice and the six requests before each data row, so a test may
 * change any of them. Tests needing an ordinary user take a guard from signInAs(), which has to
 * outlive the window's commands. Answers and dialog handlers are set up before the click or
 * trigger that needs them, because those calls return only after the dialogs are closed.
 */
#include "tests/support/CheckedCast.h"
#include "client/framework/DateBox.h"
#include "tests/support/DialogDriver.h"
#include "client/dispatch/DispatchWindows.h"
#include "common/IniFile.h"
#include "tests/client/dispatch/RequestFixture.h"
#include "tests/support/ScriptedMessages.h"
#include "tests/support/SignIn.h"
#include "tests/support/StateGuards.h"
#include "tests/support/TestDb.h"
#include "client/framework/Tfm_DM.h"
#include "client/dispatch/Tfm_UseDJ.h"
#include "client/dispatch/Tfm_UseDJList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>

#include <QtTest>

// The request list: its filters (date, status, closed, the requester's fleet, the chooser of
// the dispatch window), the colours of refused and closed requests, the stored status choice,
// and the commands with their guards — edit, leader's decision, delete, cancel dispatch, close
// and reopen.
class TestRequestList : public QObject {
    Q_OBJECT
    TestDb m_db;
    // Declared before m_dm so that it is destroyed after it; the program directory stays in place
    // as long as the signed-in module exists.
    QTemporaryDir m_dir;
    std::unique_ptr<Tfm_DM> m_dm;
    db::Connection& con() { return m_dm->connection(); }
    RequestFixture fx() { return RequestFixture{con()}; }
    const QDateTime m_now{QDate(2026, 3, 31), QTime(10, 20, 30)};
    // Database keys (AUTOID) of the six requests, renewed by init(). They are not the request
    // numbers 1 to 6 (BILLNO), which numbers() returns.
    qint64 m_new = 0, m_refused = 0, m_agreed = 0, m_closed = 0, m_fleet = 0, m_old = 0;

    // Lists the request numbers in display order, so comparing with it checks the sorting as well
    // as the filter.
    static QList<qint64> numbers(Tfm_UseDJList& w) {
        QList<qint64> out;
        for (int r = 0; r < w.rowCount(); ++r)
            out << w.model()->value(r, "BILLNO").toLongLong();
        return out;
    }
    // Finds a row by its key, or gives -1 when the request is not listed. Rows can move with each
    // reload, so callers look the row up again instead of keeping it.
    int rowOf(Tfm_UseDJList& w, qint64 key) {
        for (int r = 0; r < w.rowCount(); ++r)
            if (w.keyOf(r).toLongLong() == key)
                return r;
        return -1;
    }
    // Signed in as `code`, not an administrator, holding `rights` until the guard goes.
    [[nodiscard]] std::unique_ptr<ScopedUser> signInAs(const QString& code, const QString& name, const QStringList& rights) {
        // The guard is made before the session is changed further, and the name is set on top of
        // it. The name matters: requests count as one's own by the name they were entered under,
        // so a user called 张三 owns numbers 1, 2, 4, 5 and 6 but not 3.
        auto user = std::make_unique<ScopedUser>(*m_dm, code);
        m_dm->changeSession([&](Session& s) { s.UserName = name; });
        for (const QString& r : rights)
            fx().grant(code, r);
        return user;
    }
    // Looks a menu entry up by object name, so a changed caption breaks only shape(). The action
    // has to be a child of the menu to be found.
    QAction* manage(Tfm_UseDJList& w, const char* name) {
        return w.btn_Manage->menu()->findChild<QAction*>(QString::fromLatin1(name));
    }

private slots:
    void initTestCase() {
        if (!m_db.makeCopy())
            QSKIP("no template database");
        qputenv("JY_PROGRAM_DIR", m_dir.path().toUtf8());
        registerDispatchWindows();
        m_dm = signInAdmin(m_db.params());
        // The list's begin date and the requests' dates depend on the current time; with a fixed
        // clock the January request stays outside the default period whenever the tests run.
        m_dm->clock().fix(m_now);
    }

    void init() {
        // Several tests change the session, so every field they touch is put back here, starting
        // from an administrator who sees all fleets.
        m_dm->changeSession([&](Session& s) {
            s.IsAdmin = true;
            s.UserCode = "ADMIN";
            s.UserName = QStringLiteral("管理员");
            s.FleetFilter = "ALL";
        });
        RequestFixture f = fx();
        f.clear();
        // The status choice is stored outside the window and would carry over from
        // statusChoiceKept() to the tests after it.
        IniFile().writeInteger("SysSet", "USECAR", 0);
        // R0 belongs to no fleet and R1 to fleet 1. Only request 5 is R1's, so it alone reacts to
        // the fleet filter.
        f.staff("R0", QStringLiteral("无车队"));
        f.staff("R1", QStringLiteral("一队"), {}, 1);
        // After number, staff code and entering user come status, decision, closed flag and date.
        // So 2 is decided and refused (1, 0), 3 and 5 are decided and agreed (1, 1), 4 is
        // undecided but closed, and 6 is undecided and dated 5 January.
        m_new = f.request(1, "R0", QStringLiteral("张三"));
        m_refused = f.request(2, "R0", QStringLiteral("张三"), 1, 0);
        m_agreed = f.request(3, "R0", QStringLiteral("李四"), 1, 1);
        m_closed = f.request(4, "R0", QStringLiteral("张三"), 0, {}, 1);
        m_fleet = f.request(5, "R1", QStringLiteral("张三"), 1, 1);
        m_old = f.request(6, "R0", QStringLiteral("张三"), 0, {}, 0, QDateTime(QDate(2026, 1, 5), QTime(9, 0)));
    }

    void shape() {
        ScriptedMessages msgs;
        Tfm_UseDJList w;
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("用车申请单管理"));
        QVERIFY(!w.isButtonShown(w.btn_Print));
        QVERIFY(!w.isButtonShown(w.btn_Query));
        QVERIFY(w.isButtonShown(w.btn_Manage));
        // The entries are compared as a whole list, so a new, missing or moved menu entry fails
        // here.
        QStringList entries;
        for (QAction* a : w.btn_Manage->menu()->actions())
            entries << a->text();
        QCOMPARE(entries, (QStringList{QStringLiteral("领导审批"), QStringLiteral("取消出车"), QStringLiteral("关闭申请"),
                                       QStringLiteral("打开申请")}));
        QCOMPARE(w.btn_Add->menu()->actions().last()->text(), QStringLiteral("批量导入"));
        // Only visible columns are collected, in model order. A column added to the query must be
        // hidden or entered in this list.
        QStringList shown;
        for (int c = 0; c < w.model()->columnCount(); ++c)
            if (!w.gd_List->isColumnHidden(c))
                shown << w.model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        QCOMPARE(shown, (QStringList{"编号", "用车部门", "用车人", "用车时间", "估计用时", "用车事由", "随车人数", "目的地",
                                     "当前状态", "申请车型", "用车备注", "制单人", "申请时间", "领导同意", "领导姓名",
                                     "领导备注", "是否关闭"}));
        // Four of the six: number 4 is closed and number 6 lies before the default begin date.
        QCOMPARE(w.model()->footerText(0), QStringLiteral("记录数:4"));
        QVERIFY(msgs.texts().isEmpty());
    }

    // Qt Test calls a data function before init() runs for its rows, so the database keys are not
    // known yet. The rows use the fixed request numbers instead.
    void filters_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QString>("fleet");
        QTest::addColumn<QDate>("begin");
        QTest::addColumn<QList<qint64>>("expected");
        const QDate month(2026, 3, 1);
        QTest::newRow("open requests of the month") << 0 << false << "ALL" << month << QList<qint64>{1, 2, 3, 5};
        QTest::newRow("with closed") << 0 << true << "ALL" << month << QList<qint64>{1, 2, 3, 4, 5};
        QTest::newRow("new") << 1 << false << "ALL" << month << QList<qint64>{1};
        // Refused and agreed requests both count as decided, so 2 stands beside 3 and 5.
        QTest::newRow("decided") << 2 << false << "ALL" << month << QList<qint64>{2, 3, 5};
        // Empty because init() creates no trip; the dispatched state appears only after a trip is
        // added.
        QTest::newRow("dispatched") << 3 << false << "ALL" << month << QList<qint64>{};
        // An empty scope is not the same as "ALL": it leaves out 5, whose staff member has a
        // fleet. The two rows below show that staff without a fleet pass every scope, so "(2)"
        // gives 1, 2, 3 and "(1)" adds 5.
        QTest::newRow("empty fleet scope: staff of no fleet") << 0 << false << "" << month << QList<qint64>{1, 2, 3};
        QTest::newRow("fleet 1") << 0 << false << "(1)" << month << QList<qint64>{1, 2, 3, 5};
        QTest::newRow("fleet 2") << 0 << false << "(2)" << month << QList<qint64>{1, 2, 3};
        // A null date lifts the lower limit, which brings in number 6 from January.
        QTest::newRow("no begin date") << 0 << false << "ALL" << QDate() << QList<qint64>{1, 2, 3, 5, 6};
    }
    void filters() {
        QFETCH(int, status);
        QFETCH(bool, closed);
        QFETCH(QString, fleet);
        QFETCH(QDate, begin);
        QFETCH(QList<qint64>, expected);
        // The guard comes before the change of scope, and both come before the window, whose first
        // load already uses the session.
        const ScopedUser user(*m_dm);
        m_dm->changeSession([&](Session& s) { s.FleetFilter = fleet; });
        ScriptedMessages msgs;
        Tfm_UseDJList w;
        w.show();
        w.dt_Begin->setDate(begin);
        w.cmb_Status->setCurrentIndex(status);  // reloads
        w.chk_ShowClosed->setChecked(closed);   // reloads
        // In a row with status 0 and closed off, neither control changes its value, so Qt sends no
        // change signal and nothing reloads. This call applies the begin date in those rows too.
        w.LoadList();
        QCOMPARE(numbers(w), expected);
        QVERIFY(msgs.texts().isEmpty());
    }

    // As the dispatch window's chooser: agreed, open, not dispatched — and no management.
    void chooser() {
        // Two requests are agreed, 3 and 5. Giving 5 a trip leaves 3 as the only one that can
        // still be chosen.
        const qint64 car = fx().car(QStringLiteral("京A1"));
        fx().trip(car, m_fleet);  // number 5 is dispatched now
        ScriptedMessages msgs;
        Tfm_UseDJList w;
        // The mode is set before show(), so that the first load and the visible controls already
        // follow it.
        w.ListMode = Tfm_UseDJList::ChooseInUse;
        w.show();
        QCOMPARE(numbers(w), QList<qint64>{3});
        QVERIFY(!w.isButtonShown(w.btn_Manage));
        QVERIFY(!w.cmb_Status->isVisible());
        QVERIFY(!w.chk_ShowClosed->isVisible());
    }

    void colours() {
        ScriptedMessages msgs;
        Tfm_UseDJList w;
        w.show();
        // Without this the closed request would not be listed and would have no row whose colour
        // could be read.
        w.chk_ShowClosed->setChecked(true);
        auto colourOf = [&](qint64 key) {
            return w.model()->data(w.model()->index(rowOf(w, key), 1), Qt::ForegroundRole).value<QBrush>().color();
        };
        QCOMPARE(colourOf(m_refused), QColor(218, 86, 38));
        QCOMPARE(colourOf(m_closed), QColor(Qt::red));
        // Ordinary rows give no colour at all, so the view paints them with its own text colour.
        // Agreed and new requests are treated alike.
        QVERIFY(!w.model()->data(w.model()->index(rowOf(w, m_agreed), 1), Qt::ForegroundRole).isValid());
        QVERIFY(!w.model()->data(w.model()->index(rowOf(w, m_new), 1), Qt::ForegroundRole).isValid());
        // Closed wins over refused.
        con().execute("UPDATE TUSEQUESTION SET STOP=1 WHERE AUTOID=?", {m_refused});
        // The database was changed behind the window's back, and the model shows the new flag only
        // after a reload.
        w.LoadList();
        QCOMPARE(colourOf(m_refused), QColor(Qt::red));
    }

    void statusChoiceKept() {
        ScriptedMessages msgs;
        {
            Tfm_UseDJList w;
            w.show();
            // Index 2 is the "decided" filter. The choice is checked in the settings after
            // close(), and again in a second window that must both show and apply it.
            w.cmb_Status->setCurrentIndex(2);
            w.close();
        }
        QCOMPARE(IniFile().readInteger("SysSet", "USECAR"), 2);
        Tfm_UseDJList w;
        w.show();
        QCOMPARE(w.cmb_Status->currentIndex(), 2);
        QCOMPARE(numbers(w), (QList<qint64>{2, 3, 5}));
        // A chooser neither uses nor stores it.
        {
            Tfm_UseDJList c;
            c.ListMode = Tfm_UseDJList::ChooseInUse;
            c.show();
            // The stored value is 2 at this point, so 0 proves that the chooser ignored it, and
            // the read after its closing proves that it did not overwrite it with 0.
            QCOMPARE(c.cmb_Status->currentIndex(), 0);
            c.close();
        }
        QCOMPARE(IniFile().readInteger("SysSet", "USECAR"), 2);
    }

    // The guards of edit, decision and delete, for a user holding every right of the list.
    void guards_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("message");
        // The agreed request is both another's and already decided. The message names the first,
        // so ownership is checked before the state; deleting follows the same order.
        QTest::newRow("edit another's") << "edit" << "agreed" << QStringLiteral("对不起,不能编辑他人录入的用车申请单!");
        QTest::newRow("edit decided") << "edit" << "refused"
                                      << QStringLiteral("对不起,当前用车申请单为〖领导审批〗状态,不能编辑!");
        QTest::newRow("edit closed") << "edit" << "closed" << QStringLiteral("对不起,当前用车申请单已为关闭状态!");
        QTest::newRow("decide closed") << "decide" << "closed" << QStringLiteral("对不起,当前用车申请单已为关闭状态!");
        QTest::newRow("decide dispatched") << "decide" << "dispatched"
                                           << QStringLiteral("对不起,当前申请单已经出车,不能再审批!");
        QTest::newRow("delete closed") << "delete" << "closed" << QStringLiteral("对不起,当前用车申请单已为关闭状态!");
        QTest::newRow("delete another's") << "delete" << "agreed" << QStringLiteral("对不起,不能删除他人录入的用车申请单!");
        QTest::newRow("delete decided") << "delete" << "refused"
                                        << QStringLiteral("对不起,当前用车申请单为〖领导审批〗状态,不能删除!");
        QTest::newRow("cancel closed") << "cancel" << "closed" << QStringLiteral("对不起,当前用车申请单已关闭,不能取消出车!");
        // This request is another's too, yet the message is about its state: cancelling a dispatch
        // does not stop at ownership as edit, delete, close and reopen do.
        QTest::newRow("cancel not dispatched")
            << "cancel" << "agreed" << QStringLiteral("对不起,用车申请单不是\"已经出车\"状态,不能取消出车!");
        QTest::newRow("close another's") << "close" << "agreed" << QStringLiteral("对不起,不能关闭他人录入的用车申请单!");
        QTest::newRow("close closed") << "close" << "closed" << QStringLiteral("对不起,当前用车申请单已为关闭状态!");
        // The request is also open already, so this row fixes the order for reopening: ownership
        // first, then the state.
        QTest::newRow("reopen another's") << "reopen" << "agreed" << QStringLiteral("对不起,不能打开他人录入的用车申请单!");
        QTest::newRow("reopen open") << "reopen" << "new" << QStringLiteral("对不起,当前用车申请单已为打开状态!");
    }
    void guards() {
        QFETCH(QString, command);
        QFETCH(QString, request);
        QFETCH(QString, message);
        const auto user = signInAs("U1", QStringLiteral("张三"),
                                   {"0210", "021001", "021002", "021003", "021004", "021010", "021011", "021012", "021013"});
        // "new" and "dispatched" both end at m_new. The latter is then agreed by SQL and given a
        // trip below, before the window loads its list.
        qint64 key = request == "agreed" ? m_agreed : request == "refused" ? m_refused : request == "closed" ? m_closed : m_new;
        if (request == "dispatched") {
            key = m_new;
            con().execute("UPDATE TUSEQUESTION SET STATUS=1,DDCHECK=1 WHERE AUTOID=?", {key});
            fx().trip(fx().car(QStringLiteral("京A2")), key);
        }
        ScriptedMessages msgs;
        Tfm_UseDJList w;
        w.show();
        // Closed requests have to be listed before selectKey() can find them.
        w.chk_ShowClosed->setChecked(true);
        w.selectKey(key);
        if (command == "edit")
            w.btn_Edit->click();
        else if (command == "decide")
            manage(w, "act_Approve")->trigger();
        else if (command == "delete")
            w.btn_Delete->click();
        else if (command == "cancel")
            manage(w, "act_CancelDispatch")->trigger();
        else if (command == "close")
            manage(w, "act_Close")->trigger();
        else
            manage(w, "act_Reopen")->trigger();
        // Exactly one message means that the guard spoke before any confirmation was asked. The
        // count of six below shows that no request was deleted.
        QCOMPARE(msgs.texts(), QStringList{message});
        QVERIFY(msgs.unexpected().isEmpty());
        QCOMPARE(fx().count("TUSEQUESTION"), 6);
    }

    // The owner edits a new request of his; an administrator deletes a dispatched request and
    // its trip stays.
    void ownerEditsAndAdministratorDeletes() {
        const auto user = signInAs("U1", QStringLiteral("张三"), {"0210", "021002", "021003"});
        ScriptedMessages msgs;
        Tfm_UseDJList w;
        w.show();
        w.selectKey(m_new);
        // Starts at -1 so that the comparison after the click fails if no dialog appeared and the
        // handler never ran.
        int approval = -1;
        // The handler has to be in place before the click, and it must close the dialog itself, or
        // the click would not return.
        ExpectDialog dialog1([&](QDialog* d) {
            auto* e = qobject_cast<Tfm_UseDJ*>(d);
            QVERIFY(e);
            approval = e->ApprovalMode;
            QCOMPARE(e->EditMode, int(Tfm_UseDJ::Edit));
            QVERIFY(!e->btn_Continue->isEnabled());
            d->reject();
        }, &w);
        w.btn_Edit->click();
        QCOMPARE(approval, int(Tfm_UseDJ::Request));
        QVERIFY(msgs.texts().isEmpty());

        // Only the administrator flag changes; the name is still 张三. Request 3 is another's,
        // decided and now dispatched, so this deletion passes where guards() shows an ordinary
        // user refused.
        m_dm->changeSession([&](Session& s) { s.IsAdmin = true; });
        const qint64 trip = fx().trip(fx().car(QStringLiteral("京A3")), m_agreed);
        // The trip was added after the list was loaded, so the list is read again before the
        // request is selected.
        w.LoadList();
        w.selectKey(m_agreed);
        msgs.answer(true);
        w.btn_Delete->click();
        QCOMPARE(msgs.texts(), (QStringList{QStringLiteral("请确认是否删除当前选中的［1］条记录：\n3  办公室  R0"), QStringLiteral("删除记录成功!")}));
        QCOMPARE(con().scalar("SELECT COUNT(*) FROM TUSEQUESTION WHERE AUTOID=?", {m_agreed}).toInt(), 0);
        QCOMPARE(con().scalar("SELECT COUNT(*) FROM TCCGL WHERE AUTOID=?", {trip}).toInt(), 1);
    }

    // Deleting several rows when the database refuses one: the others go, the refused row stays
    // listed and focused, and the message carries the database's reason.
    void deletionFailure() {
        // The trigger refers to the exception, so the exception is created first and dropped last.
        con().execute("CREATE EXCEPTION E_TEST_KEEP 'this request is kept'");
        con().execute("CREATE TRIGGER T_TEST_KEEP FOR TUSEQUESTION ACTIVE BEFORE DELETE POSITION 0 AS "
                      "BEGIN IF (OLD.BILLNO=2) THEN EXCEPTION E_TEST_KEEP; END");
        ScriptedMessages msgs;
        Tfm_UseDJList w;
        w.show();
        // Gives request 2 the focus before all rows are selected; the test later expects the focus
        // on that same request.
        w.selectKey(m_refused);
        w.gd_List->selectAll();
        msgs.answer(true);
        w.btn_Delete->click();
        // Dropped before the first comparison, because a failed QCOMPARE leaves the function at
        // once. A trigger left behind would go on refusing to delete number 2 in the tests that
        // follow.
        con().execute("DROP TRIGGER T_TEST_KEEP");
        con().execute("DROP EXCEPTION E_TEST_KEEP");
        QCOMPARE(msgs.texts().size(), 2);
        // Four rows are selected (1, 2, 3 and 5), but the question names only the first three and
        // ends with dots.
        QCOMPARE(msgs.texts().first(), QStringLiteral("请确认是否删除当前选中的［4］条记录：\n1  办公室  R0\n2  办公室  R0\n3  办公室  R0\n……"));
        QVERIFY2(msgs.texts().last().startsWith(QStringLiteral("删除记录失败,\r")), qPrintable(msgs.texts().last()));
        QVERIFY2(msgs.texts().last().contains(QStringLiteral("this request is kept")), qPrintable(msgs.texts().last()));
        QCOMPARE(numbers(w), QList<qint64>{2});
        QCOMPARE(w.currentValue("AUTOID").toLongLong(), m_refused);
        // Each row is deleted on its own account: 3 and 5 are gone although 2, which stands before
        // them, was refused.
        QCOMPARE(con().scalar("SELECT COUNT(*) FROM TUSEQUESTION WHERE BILLNO IN (1,3,5)").toInt(), 0);
        QCOMPARE(con().scalar("SELECT COUNT(*) FROM TUSEQUESTION WHERE AUTOID=?", {m_refused}).toInt(), 1);
    }

    // The leader's decision opens the request window in approval mode.
    void decideOpensApproval() {
        const auto user = signInAs("L1", QStringLiteral("领导"), {"0210", "021002", "021010"});
        ScriptedMessages msgs;
        Tfm_UseDJList w;
        w.show();
        w.selectKey(m_refused);  // decided already, not dispatched: may be decided again
        int approval = -1;
        ExpectDialog dialog2([&](QDialog* d) {
            approval = checkedCast<Tfm_UseDJ>(d)->ApprovalMode;
            QCOMPARE(d->windowTitle(), QStringLiteral("用车申请单〖领导审批〗"));
            d->reject();
        }, &w);
        manage(w, "act_Approve")->trigger();
        QCOMPARE(approval, int(Tfm_UseDJ::Decide));
        QVERIFY(msgs.texts().isEmpty());
        // Without 021010 the command is refused at once.
        const auto clerk = signInAs("U2", QStringLiteral("职员"), {"0210", "021002"});
        manage(w, "act_Approve")->trigger();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("对不起,您无该项操作权限!")});
    }

    // Cancelling a dispatch: an open trip is removed and the request is decided again with its
    // decision intact; a trip that has come back is never removed.
    void cancelDispatch() {
        const qint64 car = fx().car(QStringLiteral("京A4"));
        // Both requests start out dispatched. The trip of 3 has no return time, while that of 5
        // came back at 9:00, and this alone decides which one may be cancelled.
        const qint64 open = fx().trip(car, m_agreed);
        const qint64 back = fx().trip(fx().car(QStringLiteral("京A5")), m_fleet, QDateTime(QDate(2026, 3, 31), QTime(9, 0)));
        ScriptedMessages msgs;
        Tfm_UseDJList w;
        w.show();
        w.selectKey(m_agreed);
        QCOMPARE(w.currentValue("STATUSNAME").toString(), QStringLiteral("已经出车"));
        msgs.answer(true);
        manage(w, "act_CancelDispatch")->trigger();
        QCOMPARE(msgs.texts(), (QStringList{QStringLiteral("请确认是否取消出车!"), QStringLiteral("取消出车成功,当前为领导审批状态!")}));
        // Cancelling has to undo every side of a dispatch: the status goes back from 2 to 1, the
        // link to the trip is cleared, the trip is deleted and the car is available again. DDCHECK
        // stays 1, so the leader need not decide a second time.
        db::RowSet r = con().select("SELECT STATUS,DDCHECK,CCDID FROM TUSEQUESTION WHERE AUTOID=?", {m_agreed});
        QCOMPARE(r.int64(0, "STATUS"), 1);
        QCOMPARE(r.int64(0, "DDCHECK"), 1);
        QVERIFY(r.value(0, "CCDID").isNull());
        QCOMPARE(con().scalar("SELECT COUNT(*) FROM TCCGL WHERE AUTOID=?", {open}).toInt(), 0);
        QCOMPARE(con().scalar("SELECT STATUS FROM TCAR WHERE AUTOID=?", {car}).toString(), QStringLiteral("可用"));
        // Read from the list without a reload by the test, so the command itself must refresh the
        // row and keep it current.
        QCOMPARE(w.currentValue("STATUSNAME").toString(), QStringLiteral("领导审批"));

        msgs.clear();
        w.selectKey(m_fleet);
        manage(w, "act_CancelDispatch")->trigger();
        // No question comes first, so no answer is lined up. The session is still the
        // administrator's, so this rule holds for administrators as well.
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("对不起,当前用车申请单的车辆已经回车,不能取消出车!")});
        QCOMPARE(con().scalar("SELECT COUNT(*) FROM TCCGL WHERE AUTOID=?", {back}).toInt(), 1);
        QCOMPARE(con().scalar("SELECT STATUS FROM TUSEQUESTION WHERE AUTOID=?", {m_fleet}).toInt(), 2);
    }

    void closeAndReopen() {
        const auto user = signInAs("U1", QStringLiteral("张三"), {"0210", "021012", "021013"});
        ScriptedMessages msgs;
        Tfm_UseDJList w;
        w.show();
        // Keeps the request listed once it is closed; otherwise it would drop out of the list and
        // could not be reopened from the same window.
        w.chk_ShowClosed->setChecked(true);
        w.selectKey(m_new);
        msgs.answer(true);
        manage(w, "act_Close")->trigger();
        QCOMPARE(msgs.texts(), (QStringList{QStringLiteral("请确认是否关闭当前用车申请单!"), QStringLiteral("关闭用车申请单成功!")}));
        QCOMPARE(con().scalar("SELECT STOP FROM TUSEQUESTION WHERE AUTOID=?", {m_new}).toInt(), 1);
        QCOMPARE(w.currentValue("AUTOID").toLongLong(), m_new);
        msgs.clear();
        msgs.answer(true);
        // Runs on the row that is still current after closing, without selecting it again.
        manage(w, "act_Reopen")->trigger();
        QCOMPARE(msgs.texts(), (QStringList{QStringLiteral("请确认是否打开当前用车申请单!"), QStringLiteral("打开用车申请单成功!")}));
        QCOMPARE(con().scalar("SELECT STOP FROM TUSEQUESTION WHERE AUTOID=?", {m_new}).toInt(), 0);
        // Answering No changes nothing.
        msgs.clear();
        msgs.answer(false);
        manage(w, "act_Close")->trigger();
        // Only the question appears: a declined command ends without a success message, and the
        // flag in the database stays 0.
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("请确认是否关闭当前用车申请单!")});
        QCOMPARE(con().scalar("SELECT STOP FROM TUSEQUESTION WHERE AUTOID=?", {m_new}).toInt(), 0);
    }
};

QTEST_MAIN(TestRequestList)
#include "tst_requestlist.moc"
