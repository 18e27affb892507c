/*
 * Drives the role and user windows against a copy of a template database and checks both what the
 * windows show and what they leave in the tables. One signed-in data module is shared by the
 * tests, and its connection serves to insert test rows as well as to read results back. A typical
 * test inserts rows, shows a list window, sets up a handler for the coming dialog and then calls
 * the command that opens it; the handler works inside the dialog while the command waits. Expected
 * grants rely on two stored states, 2 for a checked right and 3 for a partly checked one.
 */
#include "tests/support/CheckedCast.h"
#include "common/IniFile.h"
#include "tests/client/masterdata/MasterDataFixture.h"
#include "common/PasswordHash.h"
#include "client/masterdata/Tfm_Role.h"
#include "client/masterdata/Tfm_User.h"
#include "tests/support/StateGuards.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

// Roles and users: the rights tree with its part-checked parents, grants saved in one
// transaction, the usage checks before deleting, the "ADMIN" user's rules, staff members as
// users, stopping and password reset.
class TestRights : public QObject {
    Q_OBJECT
    TestDb m_db;
    // Named to the program through JY_PROGRAM_DIR. QTemporaryDir deletes it when the test object
    // is destroyed.
    QTemporaryDir m_dir;
    // Null until initTestCase has signed in, so con() and the helpers built on it must not be
    // called earlier. It is declared after m_db and is therefore destroyed before it.
    std::unique_ptr<Tfm_DM> m_dm;
    db::Connection& con() { return m_dm->connection(); }

    // The insert runs through select() because RETURNING hands the new key back as a one-row
    // result. The tests need that key to select the row in a list and to build TRUAUTH and
    // TUSERROLE rows.
    qint64 addRole(const QString& code, const QString& name) {
        return con().select("INSERT INTO TROLE (CODE,NAME,STOP) VALUES (?,?,0) RETURNING AUTOID", {code, name}).int64(0, "AUTOID");
    }
    // The initials are made from the code, not from the name: "S2" gets "S2PY". userSearchItems
    // depends on this when it looks for "2PY".
    qint64 addStaff(const QString& code, const QString& name) {
        return con()
            .select("INSERT INTO TDRIVER (CODE,NAME,PY,STOP) VALUES (?,?,?,0) RETURNING AUTOID", {code, name, code + "PY"})
            .int64(0, "AUTOID");
    }
    // The row carries no name. The windows show the name of the TDRIVER row with the same code, so
    // a test that needs a user's name calls addStaff with that code as well.
    qint64 addUser(const QString& code) {
        return con()
            .select("INSERT INTO TUSER (CODE,PWD,\"ADMIN\",STOP) VALUES (?,'',0,0) RETURNING AUTOID", {code})
            .int64(0, "AUTOID");
    }
    // Fleets are dictionary entries of class '020', the same class that init() clears. TRUCDAUTH
    // refers to them by the AUTOID returned here, not by CODE.
    qint64 addFleet(const QString& code, const QString& name) {
        return con()
            .select("INSERT INTO TDICTIONARY (CCODE,CODE,NAME,STOP) VALUES ('020',?,?,0) RETURNING AUTOID", {code, name})
            .int64(0, "AUTOID");
    }
    // Grant rows as "CODE=STATE", sorted.
    QStringList grants(int flag, const QString& pid) {
        // FLAG says whose grants are read: 1 goes with a role, whose PID is its AUTOID written as
        // text, and 2 with a user, whose PID is the user code. The ORDER BY lets callers compare
        // against a fixed list.
        const db::RowSet rows =
            con().select("SELECT AUTHCODE,STATEINDEX FROM TRUAUTH WHERE FLAG=? AND PID=? ORDER BY AUTHCODE", {flag, pid});
        QStringList out;
        for (int r = 0; r < rows.rowCount(); ++r)
            out << rows.value(r, 0).toString() + "=" + rows.value(r, 1).toString();
        return out;
    }
    // The tree reacts to the changed state by adjusting the parents and the branch. Ticking just
    // 020101, for example, is later saved as 00=3, 02=3, 0201=3 and 020101=2. A failed QVERIFY2
    // returns from this helper only, and the calling handler carries on.
    static void tick(Tfm_AuthEdit* e, const QString& code, Qt::CheckState state = Qt::Checked) {
        QTreeWidgetItem* n = e->tv_Auth->node(code);
        QVERIFY2(n, qPrintable(code));
        n->setCheckState(0, state);
    }
    // Items are found by their visible text, which is the name and not the code. A text without a
    // match ticks nothing, which then shows up in the table checks after saving.
    static void tickItem(QListWidget* l, const QString& text) {
        for (int i = 0; i < l->count(); ++i)
            if (l->item(i)->text() == text)
                l->item(i)->setCheckState(Qt::Checked);
    }
    // The texts come in list order, so an expected list with several names has to follow that
    // order.
    static QStringList ticked(QListWidget* l) {
        QStringList out;
        for (int i = 0; i < l->count(); ++i)
            if (l->item(i)->checkState() == Qt::Checked)
                out << l->item(i)->text();
        return out;
    }
    // Changes the session in place, without a password or a TUSER row for the code. With admin
    // false the windows go by the TRUAUTH rows of that user and of the user's roles.
    void signInAs(const QString& user, bool admin) {
        m_dm->changeSession([&](Session& s) {
            s.UserCode = user;
            s.IsAdmin = admin;
        });
    }

private slots:
    void initTestCase() {
        // QSKIP leaves initTestCase at once and makes Qt Test skip the test functions too, so none
        // of them meets the null m_dm.
        if (!m_db.makeCopy())
            QSKIP("no template database");
        // Set before the sign-in, so that code reading the variable from then on gets the
        // temporary directory.
        qputenv("JY_PROGRAM_DIR", m_dir.path().toUtf8());
        registerMasterDataWindows();
        fixture::registerStaffStandIn();
        m_dm = fixture::signIn(m_db);
    }

    // Qt Test calls this before each test function. The tests share one database copy and do not
    // clean up after themselves, so rows left over would upset the row counts and list contents
    // compared later.
    void init() {
        for (const char* t : {"TROLE", "TRUAUTH", "TUSERROLE", "TRUCDAUTH", "TDRIVER"})
            con().execute(QString("DELETE FROM %1").arg(QLatin1String(t)));
        // The ADMIN row stays, which is why user lists and counts in the tests include one user
        // more than they add.
        con().execute("DELETE FROM TUSER WHERE upper(CODE)<>'ADMIN'");
        con().execute("DELETE FROM TDICTIONARY WHERE CCODE='020'");
        // Needed because a test may end under another user, as
        // roleInUseByUserAndRightsCommandChecks does with U1.
        signInAs("ADMIN", true);
    }

    // The tree follows the catalogue: codes under their parents by the path.
    void treeFollowsCatalogue() {
        RightsTree tree;
        tree.build(con());
        QCOMPARE(tree.root()->text(0), QStringLiteral("权限列表"));
        QCOMPARE(tree.node("02")->parent(), tree.root());
        QCOMPARE(tree.node("0201")->parent(), tree.node("02"));
        QCOMPARE(tree.node("020101")->parent(), tree.node("0201"));
        QCOMPARE(tree.node("060108")->parent(), tree.node("0601"));
        QCOMPARE(tree.node("060108")->text(0), QStringLiteral("权限"));
        // The expected number is read from the catalogue table, so new rights do not break the
        // test. The iterator also visits the root item, which has no catalogue row of its own
        // here, hence the plus one.
        const int catalogue = con().scalar("SELECT COUNT(*) FROM TAUTHLIST").toInt();
        int nodes = 0;
        for (QTreeWidgetItemIterator it(&tree); *it; ++it)
            ++nodes;
        QCOMPARE(nodes, catalogue + 1);
        // Stored states are shown; a checked parent checks its branch.
        tree.setState("0505", 2);
        tree.setState("050201", 2);
        // 0505 was set to 2 and passes the check down to 050501. 050201 was set alone, so its
        // parent 0502 is only partly checked, and that carries on up through 05 to the root 00.
        // The branch 0601 is untouched.
        QCOMPARE(tree.state("050501"), int(RightsTree::Checked));
        QCOMPARE(tree.state("0502"), int(RightsTree::PartlyChecked));
        QCOMPARE(tree.state("05"), int(RightsTree::PartlyChecked));
        QCOMPARE(tree.state("00"), int(RightsTree::PartlyChecked));
        QCOMPARE(tree.state("0601"), int(RightsTree::Unchecked));
        tree.uncheckAll();
        // Unchecked nodes are left out of grants() instead of being listed with a state of their
        // own, so a cleared tree yields an empty result.
        QVERIFY(tree.grants().isEmpty());
    }

    void roleRightsSaveAndDeleteGuard() {
        const qint64 key = addRole("R01", QStringLiteral("调度员"));
        const QString pid = QString::number(key);
        ScriptedMessages msgs;
        Tfm_Role w;
        w.show();
        // Makes the new role the current row, which is the one editRights and deleteRecords work
        // on.
        QVERIFY(w.selectKey(key));
        // Children ticked leave the parents partly checked; both are stored.
        ExpectDialog dialog1([&](QDialog* d) {
            // A failed check in here returns from the handler only. The dialog would then still be
            // open and the test function would go on after it.
            auto* e = qobject_cast<Tfm_RoleEdit*>(d);
            QVERIFY(e);
            // Opened through the rights command, the editor offers the rights tab alone; the tab
            // with the role's own data is hidden.
            QVERIFY(!e->page_Edit->isTabVisible(e->page_Edit->indexOf(e->tab_Info)));
            QCOMPARE(e->page_Edit->currentWidget(), e->tab_Auth);
            QCOMPARE(e->tv_Auth->root()->text(0), QStringLiteral("角色权限〖调度员〗"));
            tick(e, "050201");
            tick(e, "050202");
            // Every sub-right of 0505 ticked one by one checks 0505 itself.
            QTreeWidgetItem* partners = e->tv_Auth->node("0505");
            // After the last child the parent changes from partly checked to checked, so 0505 is
            // stored as 2, while 0502, with two of its children ticked, is stored as 3.
            for (int i = 0; i < partners->childCount(); ++i)
                partners->child(i)->setCheckState(0, Qt::Checked);
            QCOMPARE(e->tv_Auth->state("0505"), int(RightsTree::Checked));
            e->btn_Auth->click();
        }, &w);
        // Runs the dialog to its end: the handler above has ticked and clicked btn_Auth by the
        // time this returns, so message, EditResult and table rows can be checked straight away.
        w.editRights();
        QCOMPARE(msgs.last(), QStringLiteral("设置角色权限成功!"));
        QCOMPARE(w.EditResult, int(QDialog::Accepted));
        QStringList partners;
        // The sub-rights of 0505 come from the catalogue, since the handler ticked whatever
        // children the tree had.
        const db::RowSet subRights = con().select("SELECT CODE FROM TAUTHLIST WHERE PCODE='0505' ORDER BY CODE");
        for (int r = 0; r < subRights.rowCount(); ++r)
            partners << subRights.value(r, 0).toString() + "=2";
        // Guards against a catalogue with few or no sub-rights, where the comparison below would
        // prove little.
        QVERIFY(partners.size() >= 5);
        // Appending the sub-rights keeps the list sorted because their codes begin with 0505 and
        // nothing after that branch was ticked.
        QCOMPARE(grants(1, pid), QStringList({"00=3", "05=3", "0502=3", "050201=2", "050202=2", "0505=2"}) + partners);
        // A user of the role holds its rights, the partly checked parent included.
        addUser("U9");
        con().execute("INSERT INTO TUSERROLE (CODE,ROLEID) VALUES ('U9',?)", {key});
        {
            // The session belongs to X inside this block, so the answers have to come from the
            // rows for U9 and its role. 050203 was not ticked: holding the partly checked parent
            // 0502 does not give its other children.
            ScopedUser other(*m_dm, QStringLiteral("X"));
            QVERIFY(m_dm->HasRight("U9", "050201"));
            QVERIFY(m_dm->HasRight("U9", "0502"));
            QVERIFY(!m_dm->HasRight("U9", "050203"));
        }
        // Without this the role would still be in use by U9, and the deletion below could be
        // refused for that reason instead of for its rights.
        con().execute("DELETE FROM TUSERROLE");

        // A role holding rights cannot be deleted.
        msgs.clear();
        w.deleteRecords();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("角色编码:R01在〖角色设置-权限〗中已被使用,不能删除!")});
        // Reopened, the tree shows what was stored; saved with nothing ticked, every grant goes.
        ExpectDialog dialog2([&](QDialog* d) {
            // The ticks are rebuilt from the stored rows alone, since this is a new editor.
            // Unchecking the root 00 then clears the whole tree, so the save has no grants to
            // write and the old ones are removed.
            auto* e = checkedCast<Tfm_RoleEdit>(d);
            QCOMPARE(e->tv_Auth->state("0502"), int(RightsTree::PartlyChecked));
            QCOMPARE(e->tv_Auth->state("050202"), int(RightsTree::Checked));
            QCOMPARE(e->tv_Auth->state("050203"), int(RightsTree::Unchecked));
            QCOMPARE(e->tv_Auth->state("0505"), int(RightsTree::Checked));
            tick(e, "00", Qt::Unchecked);
            e->btn_Auth->click();
        }, &w);
        w.editRights();
        QCOMPARE(grants(1, pid), QStringList{});
        msgs.clear();
        // Supplies the yes to the confirmation question, and must come after clear() and before
        // the command. The refused deletion above needed no answer, because the usage check comes
        // before the question.
        msgs.answer(true);
        w.deleteRecords();
        QCOMPARE(msgs.last(), QStringLiteral("删除记录成功!"));
        QCOMPARE(con().scalar("SELECT COUNT(*) FROM TROLE").toInt(), 0);
    }

    void roleInUseByUserAndRightsCommandChecks() {
        const qint64 key = addRole("R02", "B");
        // U1 has no TUSER row. The link in TUSERROLE alone is enough to block deleting the role.
        con().execute("INSERT INTO TUSERROLE (CODE,ROLEID) VALUES ('U1',?)", {key});
        ScriptedMessages msgs;
        Tfm_Role w;
        w.show();
        w.deleteRecords();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("角色编码:R02在〖用户设置-角色〗中已被使用,不能删除!")});
        // "权限" needs 060108 to open and again to save.
        signInAs("U1", false);
        // Gives U1 a different right below 0601, so the refusal shows that 060108 itself is asked
        // for and that a neighbouring right does not stand in for it. No dialog opens, so no
        // handler is set up.
        con().execute("INSERT INTO TRUAUTH (FLAG,PID,AUTHCODE,STATEINDEX) VALUES (2,'U1','060102',2)");
        msgs.clear();
        w.editRights();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("对不起,您无该项操作权限!")});
        // The right goes to the role, FLAG 1 with the role's key as text, and reaches U1 only
        // through TUSERROLE.
        con().execute("INSERT INTO TRUAUTH (FLAG,PID,AUTHCODE,STATEINDEX) VALUES (1,?,'060108',2)", {QString::number(key)});
        con().execute("DELETE FROM TUSERROLE");
        con().execute("INSERT INTO TUSERROLE (CODE,ROLEID) VALUES ('U1',?)", {key});
        // U1 now holds 060108 through the role, so the tab opens and saves.
        msgs.clear();
        ExpectDialog dialog3([&](QDialog* d) {
            auto* e = checkedCast<Tfm_RoleEdit>(d);
            QCOMPARE(e->tv_Auth->state("060108"), int(RightsTree::Checked));
            tick(e, "01");
            e->btn_Auth->click();
        }, &w);
        w.editRights();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("设置角色权限成功!")});
        // 060108 had been inserted without its parents. The tree worked out 0601, 06 and 00 as
        // partly checked when it loaded, and the save stored them along with the newly ticked 01.
        QCOMPARE(grants(1, QString::number(key)), (QStringList{"00=3", "01=2", "06=3", "0601=3", "060108=2"}));
        // Without 060108 the save is refused and nothing changes.
        con().execute("DELETE FROM TRUAUTH WHERE AUTHCODE='060108'");
        // U1 now holds 060108 directly instead of through the role, which lets the tab open once
        // more.
        con().execute("INSERT INTO TRUAUTH (FLAG,PID,AUTHCODE,STATEINDEX) VALUES (2,'U1','060108',2)");
        ExpectDialog dialog4([&](QDialog* d) {
            auto* e = checkedCast<Tfm_RoleEdit>(d);
            // Takes the right away while the editor is already open. The refusal that follows
            // shows that saving reads the rights again and does not rely on the check made at
            // opening.
            con().execute("DELETE FROM TRUAUTH WHERE FLAG=2");
            msgs.clear();
            tick(e, "01", Qt::Unchecked);
            e->btn_Auth->click();
            QCOMPARE(msgs.texts(), QStringList{QStringLiteral("对不起,您无该项操作权限!")});
            // The refused save leaves the editor open, so it has to be closed here; otherwise
            // editRights would not return. Closing this way gives Rejected.
            e->btn_AuthExit->click();
        }, &w);
        w.editRights();
        QCOMPARE(w.EditResult, int(QDialog::Rejected));
        // The unticked 01 is still stored as 2. 060108 is missing because the test deleted it, not
        // because of the editor.
        QCOMPARE(grants(1, QString::number(key)), (QStringList{"00=3", "01=2", "06=3", "0601=3"}));
    }

    void roleEditorModesAndChecks() {
        addRole("R05", "A");
        ScriptedMessages msgs;
        Tfm_Role w;
        w.show();
        w.chk_ShowStop->click();  // the role saved below is stopped
        fixture::withEditor<Tfm_RoleEdit>(w, &Tfm_BaseList::addRecord, [&](Tfm_RoleEdit* e) {
            QVERIFY(!e->page_Edit->isTabVisible(e->page_Edit->indexOf(e->tab_Auth)));  // no rights while adding
            // The suggestion continues from the highest code present: R05 is in the table, so R06
            // is offered.
            QCOMPARE(fixture::textOf(e->field("edt_Code")), QStringLiteral("R06"));
            fixture::type(e->field("edt_Code"), "");
            e->btn_Save->click();
            QCOMPARE(msgs.last(), QStringLiteral("对不起,角色编码不能为空!"));
            // R05 is already taken, yet the message is about the missing name: the required fields
            // are checked before the duplicate. A refused save keeps the editor open, so one
            // editor can run through all the checks.
            fixture::type(e->field("edt_Code"), "R05");
            e->btn_Save->click();
            QCOMPARE(msgs.last(), QStringLiteral("对不起,角色名称不能为空!"));
            fixture::type(e->field("edt_Name"), QStringLiteral("驾驶员"));
            e->btn_Save->click();
            QCOMPARE(msgs.last(), QStringLiteral("对不起,该编码已存在!"));
            fixture::type(e->field("edt_Code"), "R06");
            checkedCast<QCheckBox>(e->field("chk_Stop"))->setChecked(true);
            e->btn_Save->click();
        });
        QCOMPARE(msgs.last(), QStringLiteral("操作成功!"));
        // The initials are derived from the name on saving: 驾驶员, read jia shi yuan, gives JSY.
        QCOMPARE(con().scalar("SELECT PY FROM TROLE WHERE CODE='R06'").toString(), QStringLiteral("JSY"));
        QCOMPARE(con().scalar("SELECT STOP FROM TROLE WHERE CODE='R06'").toInt(), 1);
        // No row is selected here. The editor opens on 驾驶员, so the record just added has become
        // the current row.
        fixture::withEditor<Tfm_RoleEdit>(w, &Tfm_BaseList::editRecord, [&](Tfm_RoleEdit* e) {
            QVERIFY(checkedCast<QLineEdit>(e->field("edt_Code"))->isReadOnly());
            QVERIFY(!e->btn_Continue->isEnabled());
            QCOMPARE(e->page_Edit->currentWidget(), e->tab_Info);
            // The rights tab can be reached from the edit window as well.
            e->page_Edit->setCurrentWidget(e->tab_Auth);
            QCOMPARE(e->tv_Auth->root()->text(0), QStringLiteral("角色权限〖驾驶员〗"));
            QVERIFY(e->btn_Auth->isVisible());
        });
        fixture::withEditor<Tfm_RoleEdit>(w, &Tfm_BaseList::viewRecord, [&](Tfm_RoleEdit* e) {
            QVERIFY(!e->btn_Save->isEnabled());
            e->page_Edit->setCurrentWidget(e->tab_Auth);
            // In view mode the rights can be looked at, but the button that saves them is hidden,
            // just as btn_Save is disabled.
            QVERIFY(!e->btn_Auth->isVisible());
        });
        // With a transaction open elsewhere on the connection nothing is written, and the
        // editor says so and stays open with the ticks (it used to close as if saved).
        ExpectDialog dialog5([&](QDialog* d) {
            auto* e = checkedCast<Tfm_RoleEdit>(d);
            tick(e, "01");
            // Opened inside the handler so that it is pending exactly when the save wants a
            // transaction of its own. The rollback right after the click ends it before the
            // checks, leaving the connection free again.
            con().startTransaction();
            e->btn_Auth->click();
            con().rollback();
            QVERIFY(e->isVisible());
            QCOMPARE(msgs.texts(), QStringList{QStringLiteral("对不起,设置角色权限失败!")});
            e->reject();
        }, &w);
        // The handler is only declared above and runs within editRights, so clearing here still
        // comes before its comparison of the whole message list.
        msgs.clear();
        w.editRights();
        QCOMPARE(w.EditResult, int(QDialog::Rejected));
        QCOMPARE(con().scalar("SELECT COUNT(*) FROM TRUAUTH").toInt(), 0);
    }

    void adminUserIsListedButProtected() {
        ScriptedMessages msgs;
        Tfm_User w;
        w.show();
        // init() removed the other users. ADMIN has no TDRIVER row, and the list still gives it
        // the name "admin", unlike an ordinary user without a staff record.
        QCOMPARE(fixture::column(w, "CODE"), QStringList{"ADMIN"});
        QCOMPARE(fixture::column(w, "NAME"), QStringList{"admin"});
        QCOMPARE(w.model()->data(w.model()->index(0, 3), Qt::CheckStateRole).toInt(), int(Qt::Checked));
        w.editRecord();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("对不起,Admin用户不能编辑!")});
        msgs.clear();
        w.deleteRecords();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("对不起,Admin用户不能删除!")});
        // Its rights tab opens through "权限".
        const qint64 fleet = addFleet("01", QStringLiteral("一车队"));
        msgs.clear();
        ExpectDialog dialog6([&](QDialog* d) {
            auto* e = qobject_cast<Tfm_UserEdit*>(d);
            QVERIFY(e);
            QCOMPARE(e->page_Edit->currentWidget(), e->tab_Auth);
            QCOMPARE(e->tv_Auth->root()->text(0), QStringLiteral("用户权限〖admin〗"));
            tickItem(e->lst_Fleet, QStringLiteral("一车队"));
            e->btn_Auth->click();
        }, &w);
        w.editRights();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("设置用户权限成功!")});
        // SSCD holds the AUTOID of the fleet's dictionary row, so it is compared with the key and
        // not with the code "01".
        QCOMPARE(con().scalar("SELECT SSCD FROM TRUCDAUTH WHERE CODE='ADMIN'").toLongLong(), fleet);
    }

    // The user list searches the user code and the staff member's name and initials.
    void userSearchItems() {
        addStaff("S1", QStringLiteral("王五"));
        addStaff("S2", QStringLiteral("赵六"));
        addUser("S1");
        addUser("S2");
        Tfm_User w;
        w.show();
        // The four entries are a combined search followed by code, name and initials on their own.
        QCOMPARE(w.cmb_Query->count(), 4);
        QCOMPARE(w.cmb_Query->itemText(0), QStringLiteral("按编码名称助记码"));
        // Each entry is the search item, the text and the user codes expected. "2PY" finds S2
        // through its initials S2PY, so part of a value is enough. Item 1 with a name and item 2
        // with a code find nothing, which shows that the single items keep to their own column.
        const QList<std::tuple<int, QString, QStringList>> searches = {
            {0, "S1", {"S1"}},       {0, QStringLiteral("赵"), {"S2"}}, {0, "2PY", {"S2"}},
            {1, "S2", {"S2"}},       {1, QStringLiteral("赵"), {}},     {2, QStringLiteral("王五"), {"S1"}},
            {2, "S1", {}},           {3, "S2PY", {"S2"}},               {3, QStringLiteral("王"), {}},
            {0, "", {"ADMIN", "S1", "S2"}}};
        for (const auto& [item, text, expected] : searches) {
            w.cmb_Query->setCurrentIndex(item);
            w.edt_Value->setText(text);
            w.LoadList();
            QCOMPARE(fixture::column(w, "CODE"), expected);
        }
    }

    void addUsersForStaff() {
        addStaff("S101", QStringLiteral("张三"));
        addStaff("S202", QStringLiteral("李四"));
        ScriptedMessages msgs;
        Tfm_User w;
        w.show();
        // Typing the staff code settles the staff member: code, name and initials.
        fixture::withEditor<Tfm_UserEdit>(w, &Tfm_BaseList::addRecord, [&](Tfm_UserEdit* e) {
            QVERIFY(!e->page_Edit->isTabVisible(e->page_Edit->indexOf(e->tab_Auth)));
            QVERIFY(!e->chk_ResetPWD()->isVisible());
            e->btn_Save->click();
            QCOMPARE(msgs.last(), QStringLiteral("对不起,用户编码不能为空!"));
            // Leaving the box is what starts the staff lookup, so setting the text alone would not
            // fill in the name.
            fixture::typeAndLeave(qobject_cast<QLineEdit*>(e->field("edt_Code")), "S101");
            QCOMPARE(fixture::textOf(e->field("edt_Code")), QStringLiteral("S101"));
            QCOMPARE(fixture::textOf(e->field("edt_Name")), QStringLiteral("张三"));
            // The name belongs to the staff record and follows the code, so it cannot be typed
            // here.
            QVERIFY(checkedCast<QLineEdit>(e->field("edt_Name"))->isReadOnly());
            e->btn_Save->click();
        });
        QCOMPARE(msgs.last(), QStringLiteral("操作成功!"));
        QCOMPARE(fixture::column(w, "NAME"), (QStringList{"admin", QStringLiteral("张三")}));
        // The stored value must not be the plain text, and a hash is checked through verify()
        // instead of being compared with an expected string.
        const QString pwd = con().scalar("SELECT PWD FROM TUSER WHERE CODE='S101'").toString();
        QVERIFY(pwd != "123456");
        QVERIFY(PasswordHash::verify(pwd, "123456"));
        // The same staff member cannot become a second user; the chooser button picks another.
        fixture::withEditor<Tfm_UserEdit>(w, &Tfm_BaseList::addRecord, [&](Tfm_UserEdit* e) {
            // The lookup accepts S101 again, since the staff member exists. The duplicate is
            // noticed on saving.
            fixture::typeAndLeave(qobject_cast<QLineEdit*>(e->field("edt_Code")), "S101");
            e->btn_Save->click();
            QCOMPARE(msgs.last(), QStringLiteral("对不起,该编码已存在!"));
            // Has to be prepared before the click, because the chooser opens and waits inside
            // click(). It replaces S101 in the same editor, and the next save goes through.
            const ExpectDialog chooser1 = fixture::pickInNextChooser("CODE", "S202", e);
            e->findChild<QToolButton*>("btn_Code")->click();
            QCOMPARE(fixture::textOf(e->field("edt_Code")), QStringLiteral("S202"));
            QCOMPARE(fixture::textOf(e->field("edt_Name")), QStringLiteral("李四"));
            checkedCast<QCheckBox>(e->field("chk_Admin"))->setChecked(true);
            e->btn_Save->click();
        });
        QCOMPARE(con().scalar("SELECT \"ADMIN\" FROM TUSER WHERE CODE='S202'").toInt(), 1);
        // Text matching no staff member opens the chooser; cancelled, the box keeps its value.
        fixture::withEditor<Tfm_UserEdit>(w, &Tfm_BaseList::addRecord, [&](Tfm_UserEdit* e) {
            const ExpectDialog chooser2 = fixture::cancelNextChooser(nullptr, QString(), e);
            fixture::typeAndLeave(qobject_cast<QLineEdit*>(e->field("edt_Code")), QStringLiteral("无此人"));
            QCOMPARE(fixture::textOf(e->field("edt_Code")), QString());
        });
        // ADMIN, S101 and S202: the refused duplicate and the cancelled chooser have added no
        // user.
        QCOMPARE(con().scalar("SELECT COUNT(*) FROM TUSER").toInt(), 3);
    }

    void editStopResetAndDuplicates() {
        addStaff("S1", QStringLiteral("王五"));
        addStaff("S2", QStringLiteral("赵六"));
        const qint64 u1 = addUser("S1");
        addUser("S2");
        // Gives S1 a token, a client id and a known password, so that clearing the first two and
        // keeping the third can both be seen after the save.
        con().execute("UPDATE TUSER SET TOKEN='tok',CID='cid',PWD=? WHERE CODE='S1'", {PasswordHash::make("secret")});
        IniFile().writeString("SysSet", "InitPWD", "654321");
        ScriptedMessages msgs;
        Tfm_User w;
        w.show();
        w.chk_ShowStop->click();  // the user is stopped below
        // ADMIN is in the list as well and cannot be edited, so the row is chosen by key.
        QVERIFY(w.selectKey(u1));
        // Saving without the reset box keeps the password; stopping clears token and client id.
        fixture::withEditor<Tfm_UserEdit>(w, &Tfm_BaseList::editRecord, [&](Tfm_UserEdit* e) {
            QVERIFY(e->chk_ResetPWD()->isVisible());
            QVERIFY(!e->chk_ResetPWD()->isChecked());
            QVERIFY(!e->btn_Continue->isEnabled());
            checkedCast<QCheckBox>(e->field("chk_Stop"))->setChecked(true);
            e->btn_Save->click();
        });
        QCOMPARE(msgs.last(), QStringLiteral("操作成功!"));
        QVERIFY(con().scalar("SELECT TOKEN FROM TUSER WHERE CODE='S1'").isNull());
        QVERIFY(con().scalar("SELECT CID FROM TUSER WHERE CODE='S1'").isNull());
        QCOMPARE(con().scalar("SELECT STOP FROM TUSER WHERE CODE='S1'").toInt(), 1);
        // The old password still verifies although the user was stopped and saved, so the save
        // left PWD alone.
        QVERIFY(PasswordHash::verify(con().scalar("SELECT PWD FROM TUSER WHERE CODE='S1'").toString(), "secret"));
        // The reset makes the initial password of the settings valid at the next sign-in.
        QVERIFY(w.selectKey(u1));
        fixture::withEditor<Tfm_UserEdit>(w, &Tfm_BaseList::editRecord, [&](Tfm_UserEdit* e) {
            e->chk_ResetPWD()->setChecked(true);
            e->btn_Save->click();
        });
        const QString pwd = con().scalar("SELECT PWD FROM TUSER WHERE CODE='S1'").toString();
        QVERIFY(PasswordHash::verify(pwd, "654321"));
        // Checking the old password too shows that the reset replaced it and did not merely add a
        // second valid one.
        QVERIFY(!PasswordHash::verify(pwd, "secret"));
        IniFile().writeString("SysSet", "InitPWD", "");
        QCOMPARE(Tfm_UserEdit::initialPassword(), QStringLiteral("123456"));
        // Another user's code is refused; a user whose staff record is gone has no name.
        QVERIFY(w.selectKey(u1));
        fixture::withEditor<Tfm_UserEdit>(w, &Tfm_BaseList::editRecord, [&](Tfm_UserEdit* e) {
            // The lookup fills in the name of S2 because the staff member exists. Saving is
            // refused since another user has that code; the message differs from the one shown
            // when adding.
            fixture::typeAndLeave(qobject_cast<QLineEdit*>(e->field("edt_Code")), "S2");
            QCOMPARE(fixture::textOf(e->field("edt_Name")), QStringLiteral("赵六"));
            e->btn_Save->click();
            QCOMPARE(msgs.last(), QStringLiteral("对不起,该编码和已有用户编码重复!"));
        });
        con().execute("DELETE FROM TDRIVER WHERE CODE='S1'");
        // The name comes from the staff table, so the list has to be read again after the
        // deletion. The row is then selected anew by its key.
        w.LoadList();
        QVERIFY(w.selectKey(u1));
        msgs.clear();
        fixture::withEditor<Tfm_UserEdit>(w, &Tfm_BaseList::editRecord, [&](Tfm_UserEdit* e) {
            QCOMPARE(fixture::textOf(e->field("edt_Name")), QString());
            e->btn_Save->click();
            QCOMPARE(msgs.last(), QStringLiteral("对不起,用户名称不能为空!"));
        });
        // Looked up by AUTOID because the code is what might have changed. It is still S1, so
        // neither refused save wrote anything.
        QCOMPARE(con().scalar("SELECT CODE FROM TUSER WHERE AUTOID=?", {u1}).toString(), QStringLiteral("S1"));
    }

    void userRightsRolesFleetsAndDeleteGuard() {
        addStaff("S7", QStringLiteral("孙七"));
        addUser("S7");
        // The names are what the role list shows for ticking, the keys are what TUSERROLE stores.
        // Two roles and two fleets let the test see that the ticked one is saved and the other is
        // not.
        const qint64 r1 = addRole("R1", QStringLiteral("甲")), r2 = addRole("R2", QStringLiteral("乙"));
        const qint64 f1 = addFleet("01", QStringLiteral("一队"));
        addFleet("02", QStringLiteral("二队"));
        ScriptedMessages msgs;
        Tfm_User w;
        w.show();
        QVERIFY(w.selectKey(con().scalar("SELECT AUTOID FROM TUSER WHERE CODE='S7'")));
        ExpectDialog dialog7([&](QDialog* d) {
            auto* e = checkedCast<Tfm_UserEdit>(d);
            QCOMPARE(e->tv_Auth->root()->text(0), QStringLiteral("用户权限〖孙七〗"));
            QCOMPARE(e->lst_Role->count(), 2);
            QCOMPARE(e->lst_Fleet->count(), 2);
            tickItem(e->lst_Role, QStringLiteral("乙"));
            tickItem(e->lst_Fleet, QStringLiteral("一队"));
            tick(e, "020101");
            e->btn_Auth->click();
        }, &w);
        w.editRights();
        QCOMPARE(msgs.last(), QStringLiteral("设置用户权限成功!"));
        // 乙 was ticked, so the key of R2 must be stored.
        QCOMPARE(con().scalar("SELECT ROLEID FROM TUSERROLE WHERE CODE='S7'").toLongLong(), r2);
        QCOMPARE(con().scalar("SELECT SSCD FROM TRUCDAUTH WHERE CODE='S7'").toLongLong(), f1);
        QCOMPARE(grants(2, "S7"), (QStringList{"00=3", "02=3", "0201=3", "020101=2"}));
        Q_UNUSED(r1);
        // Deleting checks roles, then direct rights, then fleets.
        const QList<QPair<QString, QString>> steps = {
            {"DELETE FROM TUSERROLE", QString()},
            {"DELETE FROM TRUAUTH", QString()},
            {"DELETE FROM TRUCDAUTH", QString()},
        };
        const QStringList expected = {QStringLiteral("用户编码:S7在〖用户设置-角色〗中已被使用,不能删除!"),
                                      QStringLiteral("用户编码:S7在〖用户设置-权限〗中已被使用,不能删除!"),
                                      QStringLiteral("用户编码:S7在〖用户设置-车队〗中已被使用,不能删除!")};
        // All three kinds of rows exist at the start, and a refusal names just the first one
        // found. Each round deletes the rows that were reported, so the next round meets the next
        // check: roles, then rights, then fleets.
        for (int i = 0; i < steps.size(); ++i) {
            msgs.clear();
            QVERIFY(w.selectKey(con().scalar("SELECT AUTOID FROM TUSER WHERE CODE='S7'")));
            w.deleteRecords();
            QCOMPARE(msgs.texts(), QStringList{expected[i]});
            con().execute(steps[i].first);
        }
        // The reopened tab shows the stored ticks; saved with nothing ticked, nothing remains.
        con().execute("INSERT INTO TUSERROLE (CODE,ROLEID) VALUES ('S7',?)", {r1});
        con().execute("INSERT INTO TRUCDAUTH (CODE,SSCD) VALUES ('S7',?)", {f1});
        // Stores 0502 as checked without any of its children. On loading the check spreads down
        // the branch, which is why 050201 is expected to be checked below.
        con().execute("INSERT INTO TRUAUTH (FLAG,PID,AUTHCODE,STATEINDEX) VALUES (2,'S7','0502',2)");
        ExpectDialog dialog8([&](QDialog* d) {
            auto* e = checkedCast<Tfm_UserEdit>(d);
            QCOMPARE(ticked(e->lst_Role), QStringList{QStringLiteral("甲")});
            QCOMPARE(ticked(e->lst_Fleet), QStringList{QStringLiteral("一队")});
            QCOMPARE(e->tv_Auth->state("050201"), int(RightsTree::Checked));
            // The role and fleet lists are separate from the tree, so unchecking its root does not
            // touch them and they have to be cleared item by item.
            for (QListWidget* l : {e->lst_Role, e->lst_Fleet})
                for (int i = 0; i < l->count(); ++i)
                    l->item(i)->setCheckState(Qt::Unchecked);
            tick(e, "00", Qt::Unchecked);
            e->btn_Auth->click();
        }, &w);
        w.editRights();
        for (const char* t : {"TUSERROLE", "TRUCDAUTH", "TRUAUTH"})
            QCOMPARE(con().scalar(QString("SELECT COUNT(*) FROM %1").arg(QLatin1String(t))).toInt(), 0);
        msgs.clear();
        msgs.answer(true);
        QVERIFY(w.selectKey(con().scalar("SELECT AUTOID FROM TUSER WHERE CODE='S7'")));
        // The save has emptied all three tables, so no usage check stops this deletion and it gets
        // as far as the question answered above.
        w.deleteRecords();
        QCOMPARE(msgs.last(), QStringLiteral("删除记录成功!"));
    }

    // Walking in view mode shows each user's rights; nothing can be saved there.
    void viewWalkShowsEachUsersRights() {
        addStaff("W1", QStringLiteral("甲一"));
        addStaff("W2", QStringLiteral("乙二"));
        addUser("W1");
        addUser("W2");
        const qint64 fleet = addFleet("01", QStringLiteral("一队"));
        con().execute("INSERT INTO TRUAUTH (FLAG,PID,AUTHCODE,STATEINDEX) VALUES (2,'W1','0502',2)");
        con().execute("INSERT INTO TRUCDAUTH (CODE,SSCD) VALUES ('W2',?)", {fleet});
        // Stands in for the main window with its tabs. Walking to the next record needs the list
        // the editor was opened from, and findTabWindow is how that list is found.
        struct Host : Windows::Host {
            Tfm_BaseForm* list = nullptr;
            Tfm_BaseForm* openTab(const QString&, const QString&, const QString&) override { return nullptr; }
            Tfm_BaseForm* findTabWindow(const QString& tab, const QString& form) override {
                // Both names must match, and the list window below gets the same object name. Any
                // other request is answered with null.
                return tab == "tab_User" && form == "fm_User_tblst" ? list : nullptr;
            }
        } host;
        ScriptedMessages msgs;
        Tfm_User w;
        w.setObjectName("fm_User_tblst");
        host.list = &w;
        // Installed before the editor opens. Being declared after w, it is destroyed first, so the
        // host is no longer in place when the list it points to goes away.
        ScopedHost hosted(&host);
        w.show();
        QVERIFY(w.selectKey(con().scalar("SELECT AUTOID FROM TUSER WHERE CODE='W1'")));
        fixture::withEditor<Tfm_UserEdit>(w, &Tfm_BaseList::viewRecord, [&](Tfm_UserEdit* e) {
            QVERIFY(e->pnl_Navigate->isVisible());
            QVERIFY(!e->chk_ResetPWD()->isVisible());
            e->page_Edit->setCurrentWidget(e->tab_Auth);
            QVERIFY(!e->btn_Auth->isVisible());
            QVERIFY(!e->lst_Fleet->isEnabled());
            QCOMPARE(e->tv_Auth->state("050201"), int(RightsTree::Checked));
            QCOMPARE(ticked(e->lst_Fleet), QStringList{});
            // Moves on to W2 while the rights tab stays in front. W1 has a right and no fleet, W2
            // a fleet and no right, so ticks left over from W1 would show up in either check
            // below.
            e->findChild<QPushButton*>("btn_Next")->click();
            QCOMPARE(fixture::textOf(e->field("edt_Code")), QStringLiteral("W2"));
            QCOMPARE(e->tv_Auth->root()->text(0), QStringLiteral("用户权限〖乙二〗"));
            QCOMPARE(e->tv_Auth->state("050201"), int(RightsTree::Unchecked));
            QCOMPARE(ticked(e->lst_Fleet), QStringList{QStringLiteral("一队")});
        });
        // Opening, changing the tab and walking on must not bring up a message.
        QCOMPARE(msgs.texts(), QStringList{});
    }

    // Destroys the data module while the database copy still exists. After a skip m_dm is null and
    // this does nothing.
    void cleanupTestCase() { m_dm.reset(); }
};

// Creates the application object the widgets need and runs the private slots as tests. The class
// is declared in a .cpp file, so its moc output has to be included after it.
QTEST_MAIN(TestRights)
#include "tst_rights.moc"
