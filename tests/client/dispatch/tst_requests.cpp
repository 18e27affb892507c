/*
 * Drives the vehicle request window and the Requests functions against a copied database, then
 * reads the result back from the request table TUSEQUESTION and the two notice tables, TSMSTASK
 * for text messages and TAPPTS for push notices. The tests share one signed-in data module with
 * its connection, session and clock, and init() puts them back to a known state before each test.
 * A typical test writes staff and rights, signs in, sets the send switches, and only then shows
 * the window, because the window's boxes depend on all of these. Message boxes are collected by
 * ScriptedMessages and compared as text. A second connection plays the other workstation wherever
 * two users meet on the same data.
 */
#include "tests/support/CheckedCast.h"
#include "client/framework/DateBox.h"
#include "client/dispatch/DispatchWindows.h"
#include "common/IniFile.h"
#include "client/framework/ListPrinting.h"
#include "client/dispatch/RequestBook.h"
#include "tests/client/dispatch/RequestFixture.h"
#include "tests/support/ScriptedMessages.h"
#include "tests/support/SignIn.h"
#include "tests/support/StateGuards.h"
#include "tests/support/TestDb.h"
#include "client/framework/Tfm_DM.h"
#include "client/dispatch/Tfm_UseDJ.h"
#include "tests/support/Typing.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QToolButton>

#include <QtTest>

// Vehicle requests: who approves, request numbers, and the request window — entry with its
// notices to the approvers, the leader's decision with its notice to the requester, and the
// re-checks that refuse a decision or an edit overtaken at another workstation.
class TestRequests : public QObject {
    Q_OBJECT
    TestDb m_db;
    // Exported as JY_PROGRAM_DIR in initTestCase(). The folder is deleted when this object is
    // destroyed, so it has to live as long as the tests run.
    QTemporaryDir m_dir;
    // Declared after m_db on purpose of lifetime: members are destroyed in reverse order, so the
    // module and its connection go before the database copy they use.
    std::unique_ptr<Tfm_DM> m_dm;
    // Usable only after initTestCase() has filled m_dm. If that function skips, Qt Test runs none
    // of the test functions, so the null pointer is not reached.
    db::Connection& con() { return m_dm->connection(); }
    // Builds a new fixture at each call. Tests may mix fx() calls freely because what they rely on
    // is the rows in the database, not anything held in the fixture object.
    RequestFixture fx() { return RequestFixture{con()}; }
    // The half second matters: saved times are compared with 10:20:30 exactly, so the tests also
    // check that the fraction is dropped before a time is stored.
    const QDateTime m_now{QDate(2026, 3, 31), QTime(10, 20, 30, 500)};

    // Takes the list by value and sorts the copy. The order is that of strings, not numbers:
    // "3800000001" comes after "13900000006", and the expected lists in approvers_data are written
    // in that order.
    static QStringList sorted(QStringList l) {
        l.sort();
        return l;
    }
    // The approvers' world: see approvers_data.
    void addApprovers() {
        // Each person covers one case of the approver search, and the counts used elsewhere follow
        // from this set: for a requester of no fleet it yields four distinct numbers and three
        // devices. Adding a person with the right here changes those counts in several tests.
        RequestFixture f = fx();
        f.staff("A01", QStringLiteral("甲"), "13800000001");
        f.user("A01", false, "d1");
        f.grant("A01", "021010");
        f.fleetOf("A01", 1);
        f.staff("A02", QStringLiteral("乙"), "13800000002");
        f.user("A02", false, "d2");
        // 乙 gets the right through a role and has no grant of his own, so he drops out of the
        // results if roles are not followed.
        f.member("A02", f.role("LEADERS", "021010"));
        f.fleetOf("A02", 2);
        // The blanks around the number are part of the case: it equals 甲's only after trimming, so
        // an untrimmed comparison would send to the same phone twice.
        f.staff("A03", QStringLiteral("丙"), " 13800000001 ");  // shares 甲's number, no device
        f.user("A03");
        // 丙 has the right but no fleet. He counts for a requester without a fleet, yet not for
        // fleet 2, where 13800000001 is not among the expected numbers.
        f.grant("A03", "021010", 3);
        f.staff("A04", QStringLiteral("丁"), "3800000001");  // a part of 甲's number
        // The administrator, with neither a grant nor a fleet. All rows of approvers_data expect
        // him nevertheless.
        f.user("A04", true, "d4");
        f.staff("A05", QStringLiteral("戊"), "13800000005");  // the right switched off
        f.user("A05");
        f.grant("A05", "021010", 1);
        f.fleetOf("A05", 1);
        // 己 has a number but no device, which is why fleet 1 expects three numbers and only two
        // devices.
        f.staff("A06", QStringLiteral("己"), "13900000006");
        f.user("A06");
        f.grant("A06", "021010");
        f.fleetOf("A06", 1);
        f.staff("A07", QStringLiteral("庚"), "13700000007");  // another right only
        f.user("A07");
        f.grant("A07", "021001");
        f.staff("R0", QStringLiteral("无车队"), "13600000000");
        f.staff("R1", QStringLiteral("一队"), "13600000001", 1);
        f.staff("R2", QStringLiteral("二队"), "13600000002", 2);
        f.staff("R9", QStringLiteral("九队"), "13600000009", 9);
    }
    // Signed in as `code`, not an administrator, holding `rights` until the guard goes.
    [[nodiscard]] std::unique_ptr<ScopedUser> signInAs(const QString& code, const QString& name, const QStringList& rights) {
        // The caller owns the guard and must keep it in a local variable for as long as the
        // sign-in is needed; a dropped return value would end it at once, hence the nodiscard.
        auto user = std::make_unique<ScopedUser>(*m_dm, code);
        // The name is more than a label. A new request stores it in OPTNAME, and printing is
        // refused when the request was entered under another name.
        m_dm->changeSession([&](Session& s) { s.UserName = name; });
        for (const QString& r : rights)
            fx().grant(code, r);
        return user;
    }
    // Writes the two send switches. Call it before the window is shown, since the send boxes take
    // their initial state from them; with the right 021014 and both switches on, a new request
    // opens with both boxes ticked.
    void settings(bool sms, bool push) {
        IniFile ini;
        ini.writeBool("SysSet", "SMSSend", sms);
        ini.writeBool("SysSet", "TSSend", push);
    }
    // Shows the request window on a request, in an approval mode and edit mode.
    static void open(Tfm_UseDJ& w, qint64 key, int approval, int mode = Tfm_UseDJ::Edit) {
        // Mode, key and approval are set before show(), as title, read-only state and buttons
        // depend on them. Tests of a new request skip this helper and show the window with its
        // defaults.
        w.EditMode = mode;
        w.RecordKey = QString::number(key);
        w.ApprovalMode = approval;
        w.show();
    }
    // For single-line fields only. The memo fields edt_DDMemo and edt_CMemo are QPlainTextEdit and
    // are cast where they are used.
    QLineEdit* edit(Tfm_UseDJ& w, const char* name) {
        auto* e = checkedCast<QLineEdit>(w.field(QString::fromLatin1(name)));
        return e;
    }
    // Returns one "phone|text" entry per queued message. The ORDER BY is needed because callers
    // compare whole lists and SQL promises no row order without it; the order is by text, so 138…
    // precedes 3800000001.
    QStringList queuedTexts() {
        QStringList out;
        const db::RowSet r = con().select("SELECT PHONE,MSG FROM TSMSTASK ORDER BY PHONE");
        for (int i = 0; i < r.rowCount(); ++i)
            out << r.text(i, "PHONE") + u'|' + r.text(i, "MSG");
        return out;
    }
    // Returns "name|device|title|content" for each push notice, ordered by device, so the expected
    // lists run d1, d2, d4.
    QStringList pushed() {
        QStringList out;
        const db::RowSet r = con().select("SELECT JSR,JSRCID,TITLE,CONTENT FROM TAPPTS ORDER BY JSRCID");
        for (int i = 0; i < r.rowCount(); ++i)
            out << r.text(i, "JSR") + u'|' + r.text(i, "JSRCID") + u'|' + r.text(i, "TITLE") + u'|' + r.text(i, "CONTENT");
        return out;
    }

private slots:
    void initTestCase() {
        // QSKIP in initTestCase() skips the whole class, so a machine without the template reports
        // skipped tests instead of failures.
        if (!m_db.makeCopy())
            QSKIP("no template database");
        // Set before the sign-in, so that the module is created with the program directory already
        // pointing at the temporary folder.
        qputenv("JY_PROGRAM_DIR", m_dir.path().toUtf8());
        registerDispatchWindows();
        m_dm = signInAdmin(m_db.params());
        m_dm->clock().fix(m_now);
    }

    void init() {
        // Tests change the session, so each one starts again as the administrator. The department
        // values reach the results: a new request is expected with DEPTID -1 and with 办公室 in its
        // text message.
        m_dm->changeSession([&](Session& s) {
            s.IsAdmin = true;
            s.UserCode = "ADMIN";
            s.UserName = QStringLiteral("管理员");
            s.UserDeptName = QStringLiteral("办公室");
            s.UserDeptID.clear();
        });
        // Fixed anew for each test, so the expected times hold whatever the previous test did;
        // decision() runs partly an hour ahead.
        m_dm->clock().fix(m_now);
        fx().clear();
        // Request numbers depend on both the table and the sequence, so both are reset. With the
        // rows cleared above and the sequence at 0, the first request gets number 1, as
        // newRequestNotifiesApprovers() expects.
        con().execute("ALTER SEQUENCE GEN_TUSEQUESTION_BILLNO RESTART WITH 0");
        // Notices are off by default. A test that expects them has to switch them on before it
        // shows its window.
        settings(false, false);
    }

    void approvers_data() {
        QTest::addColumn<QString>("requester");
        QTest::addColumn<QStringList>("mobiles");
        QTest::addColumn<QStringList>("devices");
        // No fleet: every holder of the right (grant or role, state 2 or 3) and the administrators;
        // 甲's number once although 丙 has it too; 丁's number, a part of 甲's, is its own.
        QTest::newRow("no fleet") << "R0" << QStringList{"13800000001", "13800000002", "13900000006", "3800000001"}
                                  << QStringList{"d1", "d2", "d4"};
        // 戊 belongs to fleet 1 too but is left out because his grant has state 1.
        QTest::newRow("fleet 1: its approvers and the administrator")
            << "R1" << QStringList{"13800000001", "13900000006", "3800000001"} << QStringList{"d1", "d4"};
        QTest::newRow("fleet 2: the role's member") << "R2" << QStringList{"13800000002", "3800000001"}
                                                    << QStringList{"d2", "d4"};
        QTest::newRow("fleet without approvers: the administrator") << "R9" << QStringList{"3800000001"}
                                                                    << QStringList{"d4"};
        QTest::newRow("unknown requester counts as no fleet")
            << "NOBODY" << QStringList{"13800000001", "13800000002", "13900000006", "3800000001"}
            << QStringList{"d1", "d2", "d4"};
    }
    void approvers() {
        QFETCH(QString, requester);
        QFETCH(QStringList, mobiles);
        QFETCH(QStringList, devices);
        addApprovers();
        // One search gives the people; mobiles() and devices() then reduce that list separately,
        // so a person without a device still counts for text messages.
        const QList<Requests::Recipient> to = Requests::approvers(con(), requester);
        QCOMPARE(sorted(Requests::mobiles(to)), mobiles);
        QStringList got;
        for (const Requests::Recipient& r : Requests::devices(to))
            got << r.deviceId;
        QCOMPARE(sorted(got), devices);
    }

    void noApprovers() {
        fx().staff("R0", QStringLiteral("无车队"), "13600000000");
        // No user with the right exists here. The administrator session set in init() does not
        // count as an approver, as the search goes by the stored users.
        QVERIFY(Requests::approvers(con(), "R0").isEmpty());
        const QList<Requests::Recipient> me = Requests::requester(con(), "R0");
        QCOMPARE(Requests::mobiles(me), QStringList{"13600000000"});
        // R0 has a staff row but no user row, so a reply can reach the phone and no device.
        QVERIFY(Requests::devices(me).isEmpty());
    }

    void numbersFromTwoWorkstations() {
        // A separate connection, so the two sides take their numbers in different transactions as
        // two workstations would.
        db::Connection other;
        other.open(m_db.params());
        // The sequence lags behind numbers entered elsewhere: it moves past them.
        fx().request(500, "R0", "x");
        // The sequence stands at 0 and the highest stored number is 500, so the proposal is 501,
        // not 1.
        QCOMPARE(Requests::proposeNumber(con()), 501);
        const qint64 a = Requests::takeNumber(con());
        const qint64 b = Requests::takeNumber(other);
        // Only a lower bound and inequality are asked of the two numbers, so the test does not
        // depend on whether a proposal uses up a number.
        QVERIFY2(a > 500 && b > 500 && a != b, qPrintable(QString("%1 %2").arg(a).arg(b)));
        QCOMPARE(Requests::proposeNumber(other), std::max(a, b) + 1);
        // A number in use ahead of the sequence is skipped.
        fx().request(std::max(a, b) + 1, "R0", "x");
        // Worked through with a = 501 and b = 502: the row just written occupies 503, so this call
        // must return 504 and the next one, on the other connection, 505.
        QCOMPARE(Requests::takeNumber(other), std::max(a, b) + 2);
        QCOMPARE(Requests::takeNumber(con()), std::max(a, b) + 3);
        other.close();
    }

    void texts() {
        // The date is padded and the seconds are left out: 2026-4-1 8:05:09 becomes
        // 2026年04月01日08时05分.
        QCOMPARE(Requests::requestMessage({12, QStringLiteral("办公室"), QStringLiteral("张三"),
                                           QDateTime(QDate(2026, 4, 1), QTime(8, 5, 9)), QStringLiteral("市政府"),
                                           QStringLiteral("开会")}),
                 QStringLiteral("用车申请(单号：12):办公室-张三于2026年04月01日08时05分去市政府开会,请审批."));
        QCOMPARE(Requests::decisionMessage(12, true, QStringLiteral("同意")), QStringLiteral("用车申请(单号：12)审批已通过.同意."));
        // The remark stands between two full stops, so an empty remark leaves two in a row. The
        // expected text has to keep both.
        QCOMPARE(Requests::decisionMessage(12, false, QString()), QStringLiteral("用车申请(单号：12)审批未通过.."));
        QCOMPARE(Requests::requestPushContent(12), QStringLiteral("您有需要审批的用车申请，(单号：12)"));
        QCOMPARE(Requests::decisionPushContent(12, true), QStringLiteral("用车申请审批已通过，(单号：12)"));
        QCOMPARE(Requests::decisionPushContent(12, false), QStringLiteral("用车申请审批未通过，(单号：12)"));
    }

    // A new request by staff of no fleet notifies every approver, each number and device once.
    void newRequestNotifiesApprovers() {
        addApprovers();
        const auto user = signInAs("R0", QStringLiteral("无车队"), {"021001", "021014"});
        settings(true, true);
        ScriptedMessages msgs;
        Tfm_UseDJ w;
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("用车申请单"));
        // The number shown before saving is a proposal. Below, BILLNO is checked to be the same 1
        // after the save.
        QCOMPARE(w.lbl_BillNo->text(), QStringLiteral("NO.1"));
        QVERIFY(w.chk_SMS()->isChecked() && w.chk_SMS()->isEnabled());
        QVERIFY(w.chk_Push()->isChecked());
        QCOMPARE(w.chk_SMS()->text(), QStringLiteral("给领导发送用车申请短信："));
        QCOMPARE(w.useDate()->date(), m_now.date());
        // Requester and department are the signed-in user's and cannot be changed by him.
        QCOMPARE(edit(w, "edt_UseName")->text(), QStringLiteral("无车队"));
        QVERIFY(edit(w, "edt_UseName")->isReadOnly());
        QVERIFY(!w.btn_Continue->isEnabled());  // opened alone
        // The destination and the cause are joined in the message text as 去市政府开会, so both typed
        // values can be recognised in TSMSTASK.
        typing::type(edit(w, "edt_Destination"), QStringLiteral("市政府"));
        typing::type(edit(w, "edt_Cause"), QStringLiteral("开会"));
        w.btn_Save->click();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("操作成功!")});
        const db::RowSet r = con().select("SELECT * FROM TUSEQUESTION");
        QCOMPARE(r.rowCount(), 1);
        QCOMPARE(r.int64(0, "BILLNO"), 1);
        QCOMPARE(r.int64(0, "STATUS"), 0);
        QCOMPARE(r.int64(0, "CTFLAG"), 1);
        QCOMPARE(r.text(0, "YCTYPE"), QStringLiteral("职员"));
        QCOMPARE(r.text(0, "OPTNAME"), QStringLiteral("无车队"));
        QCOMPARE(r.int64(0, "DEPTID"), -1);
        // The dispatch time stays null until a leader agrees; decision() checks how it is filled.
        QVERIFY(r.value(0, "DCSJ").isNull());
        // The stored moment combines the date in the date box with the time of the fixed clock,
        // without its milliseconds.
        QCOMPARE(r.value(0, "DTDATE").toDateTime(), QDateTime(m_now.date(), QTime(10, 20, 30)));
        const QString text = QStringLiteral("用车申请(单号：1):办公室-无车队于2026年03月31日10时20分去市政府开会,请审批.");
        // Four texts and three pushes: 丙 shares 甲's number and is not texted separately, and 己 has
        // no device.
        QCOMPARE(queuedTexts(), (QStringList{"13800000001|" + text, "13800000002|" + text, "13900000006|" + text,
                                             "3800000001|" + text}));
        const QString content = QStringLiteral("审批提示|您有需要审批的用车申请，(单号：1)");
        QCOMPARE(pushed(), (QStringList{QStringLiteral("甲|d1|") + content, QStringLiteral("乙|d2|") + content,
                                        QStringLiteral("丁|d4|") + content}));
        QVERIFY(!w.isVisible());
    }

    void causeAndDateRequired() {
        ScriptedMessages msgs;
        Tfm_UseDJ w;
        w.show();
        // One required field is missing at a time: first the date with the cause filled in, then
        // the reverse. Each message is thus tied to its own check.
        w.useDate()->clear();
        typing::type(edit(w, "edt_Cause"), QStringLiteral("开会"));
        w.btn_Save->click();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("对不起,用车时间不能为空!")});
        w.useDate()->setDate(m_now.date());
        typing::type(edit(w, "edt_Cause"), QString());
        msgs.clear();
        w.btn_Save->click();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("对不起,用车事由不能为空!")});
        // focusWidget() on the window names the child that has or would have the focus, so the
        // check does not need the window to be active on the desktop.
        QCOMPARE(w.focusWidget(), edit(w, "edt_Cause"));
        QCOMPARE(fx().count("TUSEQUESTION"), 0);
    }

    // Without any recipient number nothing is queued and the request is saved.
    void noRecipientStillSaves() {
        // A staff row without a number and no approver at all: the notices are switched on and
        // permitted, but there is nobody to send them to.
        fx().staff("R0", QStringLiteral("无车队"));
        const auto user = signInAs("R0", QStringLiteral("无车队"), {"021001", "021014"});
        settings(true, true);
        ScriptedMessages msgs;
        Tfm_UseDJ w;
        w.show();
        typing::type(edit(w, "edt_Cause"), QStringLiteral("开会"));
        w.btn_Save->click();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("操作成功!")});
        QCOMPARE(fx().count("TUSEQUESTION"), 1);
        QCOMPARE(fx().count("TSMSTASK"), 0);
        QCOMPARE(fx().count("TAPPTS"), 0);
    }

    // Without 021014 the send boxes stay cleared whatever the settings say.
    void notifyingNeedsTheRight() {
        // Approvers exist on purpose of the check: empty notice tables at the end then come from
        // the missing right and not from a lack of recipients.
        addApprovers();
        const auto user = signInAs("R0", QStringLiteral("无车队"), {"021001"});
        settings(true, true);
        ScriptedMessages msgs;
        Tfm_UseDJ w;
        w.show();
        QVERIFY(!w.chk_SMS()->isChecked() && !w.chk_SMS()->isEnabled());
        QVERIFY(!w.chk_Push()->isChecked() && !w.chk_Push()->isEnabled());
        typing::type(edit(w, "edt_Cause"), QStringLiteral("开会"));
        w.btn_Save->click();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("操作成功!")});
        QCOMPARE(fx().count("TSMSTASK"), 0);
        QCOMPARE(fx().count("TAPPTS"), 0);
    }

    // The request and its notices stand or fall together.
    void failedWritesLeaveNothing_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("message");
        QTest::newRow("text message refused") << "TSMSTASK" << QStringLiteral("对不起,写短信或推送表失败!");
        QTest::newRow("push notice refused") << "TAPPTS" << QStringLiteral("对不起,写短信或推送表失败!");
        // Only the start of the message is compared, as the part after the line break is not fixed
        // by this test.
        QTest::newRow("request refused") << "TUSEQUESTION" << QStringLiteral("写数据表失败,\r");
    }
    void failedWritesLeaveNothing() {
        QFETCH(QString, table);
        QFETCH(QString, message);
        addApprovers();
        const auto user = signInAs("R0", QStringLiteral("无车队"), {"021001", "021014"});
        settings(true, true);
        // The exception has to exist before the trigger that raises it, and the trigger has to be
        // dropped first, because it depends on the exception.
        con().execute("CREATE EXCEPTION E_TEST_REFUSED 'refused by the test'");
        // The trigger makes each insert into the chosen table fail inside the database, so the
        // save meets a genuine write error and has to undo whatever it wrote before.
        con().execute("CREATE TRIGGER T_TEST_REFUSE FOR " + table +
                      " ACTIVE BEFORE INSERT POSITION 0 AS BEGIN EXCEPTION E_TEST_REFUSED; END");
        ScriptedMessages msgs;
        Tfm_UseDJ w;
        w.show();
        typing::type(edit(w, "edt_Cause"), QStringLiteral("开会"));
        w.btn_Save->click();
        // Dropped before the first check: a failing QCOMPARE returns from the function at once,
        // and a trigger left behind would refuse the inserts of the following tests.
        con().execute("DROP TRIGGER T_TEST_REFUSE");
        con().execute("DROP EXCEPTION E_TEST_REFUSED");
        QCOMPARE(msgs.texts().size(), 1);
        QVERIFY2(msgs.last().startsWith(message), qPrintable(msgs.last()));
        QCOMPARE(fx().count("TUSEQUESTION"), 0);
        QCOMPARE(fx().count("TSMSTASK"), 0);
        QCOMPARE(fx().count("TAPPTS"), 0);
        if (table == "TUSEQUESTION")
            return;  // a failed write of the row closes the window as every editor does
        // The window kept what was typed: saving again writes the request once, with its notices.
        QVERIFY(w.isVisible());
        msgs.clear();
        w.btn_Save->click();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("操作成功!")});
        QCOMPARE(fx().count("TUSEQUESTION"), 1);
        // The counts for a requester without a fleet: four distinct numbers, three devices. Eight
        // and six would mean that notices of the first attempt had survived.
        QCOMPARE(fx().count("TSMSTASK"), 4);
        QCOMPARE(fx().count("TAPPTS"), 3);
    }

    // A decision or the owner's edit and its notices stand or fall together too: a refused
    // notice undoes the decision (DDCHECK, DCSJ …) or the edit, the window keeps what it shows,
    // and saving again writes the change and each notice once.
    void failedNoticesUndoTheChange_data() {
        QTest::addColumn<int>("approval");
        QTest::addColumn<QString>("table");
        QTest::newRow("decision; text message refused") << int(Tfm_UseDJ::Decide) << "TSMSTASK";
        QTest::newRow("decision; push notice refused") << int(Tfm_UseDJ::Decide) << "TAPPTS";
        QTest::newRow("owner's edit; text message refused") << int(Tfm_UseDJ::Request) << "TSMSTASK";
        QTest::newRow("owner's edit; push notice refused") << int(Tfm_UseDJ::Request) << "TAPPTS";
    }
    void failedNoticesUndoTheChange() {
        QFETCH(int, approval);
        QFETCH(QString, table);
        addApprovers();
        const bool decide = approval == Tfm_UseDJ::Decide;
        // Each case gets the request its user may act on: 甲 of fleet 1 decides on one from fleet
        // 1, while R0 edits the request entered under his own name.
        const qint64 key = decide ? fx().request(7, "R1", QStringLiteral("一队")) : fx().request(7, "R0", QStringLiteral("无车队"));
        const auto user = decide ? signInAs("A01", QStringLiteral("甲"), {"021010", "021002", "021014"})
                                 : signInAs("R0", QStringLiteral("无车队"), {"021001", "021002", "021014"});
        settings(true, true);
        // Gives the requester a device. Without it a decision would have no push to write, and the
        // trigger on TAPPTS would not fire.
        fx().user("R1", false, "r1");
        // Read before the window opens, so that the undone edit can be compared with the cause as
        // it was stored.
        const QString causeBefore = con().scalar("SELECT CAUSE FROM TUSEQUESTION WHERE AUTOID=?", {key}).toString();
        con().execute("CREATE EXCEPTION E_TEST_REFUSED 'refused by the test'");
        con().execute("CREATE TRIGGER T_TEST_REFUSE FOR " + table +
                      " ACTIVE BEFORE INSERT POSITION 0 AS BEGIN EXCEPTION E_TEST_REFUSED; END");
        ScriptedMessages msgs;
        Tfm_UseDJ w;
        open(w, key, approval, Tfm_UseDJ::Edit);
        if (decide) {
            checkedCast<QCheckBox>(w.field("chk_DDCheck"))->click();
        } else {
            typing::type(edit(w, "edt_Cause"), QStringLiteral("改期"));
            // An edit notifies the approvers again only when asked to.
            QVERIFY(w.chk_SMS()->isEnabled() && w.chk_Push()->isEnabled());
            w.chk_SMS()->setChecked(true);
            w.chk_Push()->setChecked(true);
        }
        w.btn_Save->click();
        con().execute("DROP TRIGGER T_TEST_REFUSE");
        con().execute("DROP EXCEPTION E_TEST_REFUSED");
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("对不起,写短信或推送表失败!")});
        db::RowSet r = con().select("SELECT DDCHECK,DCSJ,CAUSE FROM TUSEQUESTION WHERE AUTOID=?", {key});
        // toInt() turns a null into 0 as well, so this accepts a request that is undecided in
        // either form.
        QCOMPARE(r.value(0, "DDCHECK").toInt(), 0);
        QVERIFY(r.value(0, "DCSJ").isNull());
        QCOMPARE(r.text(0, "CAUSE"), causeBefore);
        QCOMPARE(fx().count("TSMSTASK"), 0);
        QCOMPARE(fx().count("TAPPTS"), 0);
        QVERIFY(w.isVisible());
        msgs.clear();
        w.btn_Save->click();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("操作成功!")});
        r = con().select("SELECT DDCHECK,DCSJ,CAUSE FROM TUSEQUESTION WHERE AUTOID=?", {key});
        if (decide) {
            QCOMPARE(r.value(0, "DDCHECK").toInt(), 1);
            QCOMPARE(r.value(0, "DCSJ").toDateTime(), QDateTime(m_now.date(), QTime(10, 20, 30)));
        } else {
            QVERIFY(r.text(0, "CAUSE").contains(QStringLiteral("改期")));
        }
        // Each notice once.
        const int texts = fx().count("TSMSTASK");
        // Guards the next check: with no rows at all, the total and the distinct count would both
        // be 0 and agree without proving anything.
        QVERIFY(texts > 0);
        QCOMPARE(con().scalar("SELECT COUNT(DISTINCT PHONE) FROM TSMSTASK").toInt(), texts);
        const int notices = fx().count("TAPPTS");
        QVERIFY(notices > 0);
        QCOMPARE(con().scalar("SELECT COUNT(DISTINCT JSRCID) FROM TAPPTS").toInt(), notices);
        if (decide) {
            // A decision goes to the requester alone, here R1 with one number and one device. The
            // owner's edit goes to the approvers, so its counts are higher.
            QCOMPARE(texts, 1);
            QCOMPARE(notices, 1);
        }
    }

    // The leader's decision: the moment of agreement is the dispatch time; the requester is told.
    void decision() {
        addApprovers();
        const qint64 key = fx().request(7, "R1", QStringLiteral("一队"));
        const auto user = signInAs("A01", QStringLiteral("甲"), {"021010", "021002", "021014"});
        settings(true, true);
        fx().user("R1", false, "r1");
        ScriptedMessages msgs;
        {
            Tfm_UseDJ w;
            open(w, key, Tfm_UseDJ::Decide, Tfm_UseDJ::Edit);
            QCOMPARE(w.windowTitle(), QStringLiteral("用车申请单〖领导审批〗"));
            QCOMPARE(w.chk_SMS()->text(), QStringLiteral("给申请人回复审核短信："));
            QVERIFY(w.chk_SMS()->isChecked());
            QVERIFY(edit(w, "edt_Cause")->isReadOnly());
            QVERIFY(!w.pnl_Stamp->isVisible());
            auto* agreed = qobject_cast<QCheckBox*>(w.field("chk_DDCheck"));
            QVERIFY(agreed->isEnabled());
            agreed->click();
            // The moment is taken when the box is ticked and is held in the window; the row gets
            // it only on saving.
            QCOMPARE(w.pendingDispatchTime(), std::optional<QDateTime>(QDateTime(m_now.date(), QTime(10, 20, 30))));
            QCOMPARE(edit(w, "edt_DDName")->text(), QStringLiteral("甲"));
            QVERIFY(w.pnl_Stamp->isVisible());
            checkedCast<QPlainTextEdit>(w.field("edt_DDMemo"))->setPlainText(QStringLiteral("注意安全"));
            w.btn_Save->click();
        }
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("操作成功!")});
        db::RowSet r = con().select("SELECT STATUS,DDCHECK,DDNAME,DDMEMO,DCSJ FROM TUSEQUESTION WHERE AUTOID=?", {key});
        // STATUS 1 says that a decision was made, DDCHECK which one. The refusal further down
        // keeps STATUS 1 with DDCHECK 0.
        QCOMPARE(r.int64(0, "STATUS"), 1);
        QCOMPARE(r.int64(0, "DDCHECK"), 1);
        QCOMPARE(r.text(0, "DDNAME"), QStringLiteral("甲"));
        QCOMPARE(r.value(0, "DCSJ").toDateTime(), QDateTime(m_now.date(), QTime(10, 20, 30)));
        QCOMPARE(queuedTexts(), QStringList{QStringLiteral("13600000001|用车申请(单号：7)审批已通过.注意安全.")});
        QCOMPARE(pushed(), QStringList{QStringLiteral("一队|r1|审批结果|用车申请审批已通过，(单号：7)")});

        // Saved again later without touching the box: the moment stays.
        const ScopedClock later(m_dm->clock(), m_now.addSecs(3600));
        // From here on the clock stands at 11:20:30 and the send switches are off, so a kept time
        // and a new time can be told apart and no further notices are queued.
        settings(false, false);
        msgs.clear();
        {
            Tfm_UseDJ w;
            open(w, key, Tfm_UseDJ::Decide, Tfm_UseDJ::Edit);
            QVERIFY(w.pnl_Stamp->isVisible());
            w.btn_Save->click();
        }
        QCOMPARE(con().scalar("SELECT DCSJ FROM TUSEQUESTION WHERE AUTOID=?", {key}).toDateTime(),
                 QDateTime(m_now.date(), QTime(10, 20, 30)));
        // Cleared: a refusal without a dispatch time; ticked again: the new moment.
        {
            Tfm_UseDJ w;
            open(w, key, Tfm_UseDJ::Decide, Tfm_UseDJ::Edit);
            auto* agreed = checkedCast<QCheckBox>(w.field("chk_DDCheck"));
            agreed->click();
            // Unticking empties the pending time at once, and saving then writes null to DCSJ.
            QVERIFY(!w.pendingDispatchTime());
            w.btn_Save->click();
        }
        r = con().select("SELECT STATUS,DDCHECK,DCSJ FROM TUSEQUESTION WHERE AUTOID=?", {key});
        QCOMPARE(r.int64(0, "STATUS"), 1);
        QCOMPARE(r.int64(0, "DDCHECK"), 0);
        QVERIFY(r.value(0, "DCSJ").isNull());
        {
            Tfm_UseDJ w;
            open(w, key, Tfm_UseDJ::Decide, Tfm_UseDJ::Edit);
            checkedCast<QCheckBox>(w.field("chk_DDCheck"))->click();
            w.btn_Save->click();
        }
        // The old 10:20:30 was lost with the refusal, so the renewed agreement takes the present
        // moment, 3600 seconds later.
        QCOMPARE(con().scalar("SELECT DCSJ FROM TUSEQUESTION WHERE AUTOID=?", {key}).toDateTime(),
                 QDateTime(m_now.date(), QTime(11, 20, 30)));
        QCOMPARE(fx().count("TSMSTASK"), 1);  // the later saves had their boxes cleared
    }

    // A decision or an edit decided on what the request is now, not on what the window showed.
    void overtakenElsewhere_data() {
        QTest::addColumn<int>("approval");
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<int>("statusAfter");
        // "dispatch" is a keyword that the test turns into a trip written by the fixture; the
        // other rows hold SQL that is executed as it stands. The trip moves STATUS to 2.
        QTest::newRow("decision after a dispatch") << int(Tfm_UseDJ::Decide) << "dispatch"
                                                   << QStringLiteral("对不起,当前申请单已经出车,不能再审批!") << 2;
        // Closing is kept in STOP and leaves STATUS at 0. The updates need no WHERE, since the
        // test's request is the only one in the table.
        QTest::newRow("decision after closing") << int(Tfm_UseDJ::Decide) << "UPDATE TUSEQUESTION SET STOP=1"
                                                << QStringLiteral("对不起,当前用车申请单已为关闭状态!") << 0;
        QTest::newRow("owner edit after the decision")
            << int(Tfm_UseDJ::Request) << "UPDATE TUSEQUESTION SET STATUS=1,DDCHECK=1"
            << QStringLiteral("对不起,当前用车申请单为〖领导审批〗状态,不能编辑!") << 1;
    }
    void overtakenElsewhere() {
        QFETCH(int, approval);
        QFETCH(QString, elsewhere);
        QFETCH(QString, refusal);
        QFETCH(int, statusAfter);
        addApprovers();
        // The request is entered under 管理员, the session's user name from init(), so the edit case
        // counts as the owner's own.
        const qint64 key = fx().request(8, "R0", QStringLiteral("管理员"));
        settings(true, true);
        ScriptedMessages msgs;
        Tfm_UseDJ w;
        // The order is the point of the test: the window loads the request and takes the change
        // first, the other connection acts after that, and only then is it saved.
        open(w, key, approval, Tfm_UseDJ::Edit);
        if (approval == Tfm_UseDJ::Decide)
            checkedCast<QCheckBox>(w.field("chk_DDCheck"))->click();
        else
            checkedCast<QPlainTextEdit>(w.field("edt_CMemo"))->setPlainText(QStringLiteral("改了"));
        // Another workstation acts meanwhile.
        db::Connection other;
        other.open(m_db.params());
        if (elsewhere == "dispatch")
            RequestFixture{other}.trip(RequestFixture{other}.car(QStringLiteral("京A1")), key);
        else
            other.execute(elsewhere);
        other.close();
        w.btn_Save->click();
        QCOMPARE(msgs.texts(), QStringList{refusal});
        QVERIFY(w.isVisible());
        const db::RowSet r = con().select("SELECT STATUS,DDNAME,CMEMO FROM TUSEQUESTION WHERE AUTOID=?", {key});
        QCOMPARE(r.int64(0, "STATUS"), statusAfter);
        // DDNAME would be filled by a decision and CMEMO by the edit. Both being null shows that
        // the refused save wrote neither, while STATUS keeps what the other side set.
        QVERIFY(r.value(0, "DDNAME").isNull());
        QVERIFY(r.value(0, "CMEMO").isNull());
        QCOMPARE(fx().count("TSMSTASK"), 0);
        QCOMPARE(fx().count("TAPPTS"), 0);
    }

    // A decision on a request that another workstation is changing right now waits a bounded
    // time, says so and saves nothing; once the other side is done it saves.
    void heldElsewhere() {
        const qint64 key = fx().request(12, "R0", QStringLiteral("管理员"));
        ScriptedMessages msgs;
        Tfm_UseDJ w;
        open(w, key, Tfm_UseDJ::Decide, Tfm_UseDJ::Edit);
        checkedCast<QCheckBox>(w.field("chk_DDCheck"))->click();
        db::Connection other;
        other.open(m_db.params());
        // The update is left uncommitted, so the row stays locked until the rollback below.
        other.startTransaction();
        other.execute("UPDATE TUSEQUESTION SET CMEMO='正在修改' WHERE AUTOID=?", {key});
        {
            // The limit has to be in force for this click: the lock is released further down on
            // the same thread, so a save that waited without limit would not return. The inner
            // block ends the short wait before the second save.
            const ScopedLockWait lockWait(con(), 1);
            w.btn_Save->click();
        }
        other.rollback();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("对不起,该记录正在被其他用户修改,本次未保存,请稍后再试!")});
        QVERIFY(w.isVisible());
        QCOMPARE(con().scalar("SELECT STATUS FROM TUSEQUESTION WHERE AUTOID=?", {key}).toInt(), 0);
        msgs.clear();
        // The tick from before the refused save is still there, so a second click is enough to
        // store the agreement.
        w.btn_Save->click();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("操作成功!")});
        QCOMPARE(con().scalar("SELECT DDCHECK FROM TUSEQUESTION WHERE AUTOID=?", {key}).toInt(), 1);
        other.close();
    }

    // Approval mode 10: a look only, without the navigation panel.
    void lookOnly() {
        // The last two arguments make the request decided and agreed, which is why the stamp is
        // visible below.
        const qint64 key = fx().request(9, "R0", QStringLiteral("管理员"), 1, 1);
        ScriptedMessages msgs;
        Tfm_UseDJ w;
        open(w, key, Tfm_UseDJ::Look, Tfm_UseDJ::View);
        QVERIFY(!w.pnl_Navigate->isVisible());
        QVERIFY(!w.btn_Save->isEnabled());
        QVERIFY(edit(w, "edt_Cause")->isReadOnly());
        QVERIFY(!w.field("chk_DDCheck")->isEnabled());
        QVERIFY(w.pnl_Stamp->isVisible());
        QVERIFY(w.btn_Print->isEnabled());
        QCOMPARE(w.lbl_BillNo->text(), QStringLiteral("NO.9"));
        QCOMPARE(w.useDate()->date(), QDate(2026, 3, 31));
        // Opening an agreed request to look at it must not raise any message.
        QVERIFY(msgs.texts().isEmpty());
    }

    // "打单" of an agreed request: the template 04030 over the window's row.
    void printsAgreedRequest() {
        const qint64 key = fx().request(11, "R0", QStringLiteral("乙"), 1, 1);
        // 乙 holds the print right and the request is entered under his name; together with the
        // agreement these are the conditions that printRefusals() breaks one by one.
        const auto user = signInAs("A02", QStringLiteral("乙"), {"021005"});
        const ScopedSession company(*m_dm, [](Session& s) { s.CompanyName = QStringLiteral("示范单位"); });
        std::optional<ListPrintJob> printed;
        // The handler takes the job instead of a printer and keeps a copy. It refers to the local
        // variable printed, so it must not stay installed after this function.
        ListPrinting::setHandler([&](const ListPrintJob& job, QWidget*) { printed = job; });
        ScriptedMessages msgs;
        Tfm_UseDJ w;
        open(w, key, Tfm_UseDJ::Request, Tfm_UseDJ::View);
        w.btn_Print->click();
        // Removed before the checks, because a failing check leaves the function early and the
        // handler would then refer to a variable that is gone.
        ListPrinting::setHandler({});
        QVERIFY(msgs.texts().isEmpty());
        // An empty optional means that the button did not start a print job; the checks below read
        // its content and need it filled.
        QVERIFY(printed);
        QCOMPARE(printed->action, ListPrintJob::Print);
        QCOMPARE(printed->reportCode, QStringLiteral("04030"));
        QCOMPARE(printed->fieldSets.size(), 1);
        const ListPrintJob::FieldSet& set = printed->fieldSets.first();
        QCOMPARE(set.name, QStringLiteral("出车登记单字段"));
        QCOMPARE(set.rows.rowCount(), 1);
        QCOMPARE(set.rows.int64(0, "BILLNO"), 11);
        QCOMPARE(set.rows.text(0, "CAUSE"), QStringLiteral("开会"));
        QCOMPARE(printed->variables.value(QStringLiteral("单位名称")), QStringLiteral("示范单位"));
        QCOMPARE(printed->variables.value(QStringLiteral("操作员")), QStringLiteral("乙"));
    }

    void printRefusals_data() {
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<QVariant>("agreed");
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QString>("message");
        // Each row breaks a single condition and keeps the other two, so the expected message can
        // come only from the check in question.
        QTest::newRow("no print right") << QStringList{"021004"} << QVariant(1) << QStringLiteral("乙")
                                        << QStringLiteral("对不起,您无该项操作权限!");
        QTest::newRow("not agreed") << QStringList{"021005"} << QVariant(0) << QStringLiteral("乙")
                                    << QStringLiteral("对不起,领导未同意,不能打印!");
        QTest::newRow("another's request") << QStringList{"021005"} << QVariant(1) << QStringLiteral("丙")
                                           << QStringLiteral("对不起,不能打印他人录入的用车申请单!");
    }
    void printRefusals() {
        QFETCH(QStringList, rights);
        QFETCH(QVariant, agreed);
        QFETCH(QString, owner);
        QFETCH(QString, message);
        const qint64 key = fx().request(10, "R0", owner, 1, agreed);
        const auto user = signInAs("A02", QStringLiteral("乙"), rights);
        ScriptedMessages msgs;
        Tfm_UseDJ w;
        open(w, key, Tfm_UseDJ::Request, Tfm_UseDJ::View);
        // Called directly and not through the button, so the refusal is tested whether or not the
        // button is enabled for this user.
        w.printRequest();
        QCOMPARE(msgs.texts(), QStringList{message});
    }
};

// Supplies main() with the application object that the widgets need and runs the private slots as
// tests. The moc file is included below because the Q_OBJECT class is defined in this source file
// and not in a header.
QTEST_MAIN(TestRequests)
#include "tst_requests.moc"
