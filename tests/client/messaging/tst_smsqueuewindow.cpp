/*
 * Puts rows into TSMSTASK by SQL, lets the SMS window show, filter, re-send or add them, and reads
 * the result back over the same connection. SmsQueue is also called directly, to check what it
 * does inside and outside a caller's transaction. Each test starts with an empty table and an
 * administrator's session, and the clock stands still on 31 March 2026. Answers to questions are
 * queued before the command that asks them, and the recorded texts tell which way the command
 * went.
 */
#include "tests/support/CheckedCast.h"
#include "client/framework/DateBox.h"
#include "tests/support/DialogDriver.h"
#include "client/messaging/MessagingWindows.h"
#include "tests/support/ScriptedMessages.h"
#include "tests/support/SignIn.h"
#include "tests/support/StateGuards.h"
#include "client/framework/SmsQueue.h"
#include "tests/support/TestDb.h"
#include "client/framework/Tfm_DM.h"
#include "client/messaging/Tfm_SMS.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include "tests/support/Typing.h"

#include <QtTest>

// The SMS queue window: its filters (creation date, number or text, status with an empty flag
// counting as waiting), the list's short message text, the re-send command over the selected
// rows in one transaction, messages written by hand, and the silent queueing inside a
// caller's transaction.
class TestSmsQueueWindow : public QObject {
    Q_OBJECT
    TestDb m_db;
    QTemporaryDir m_dir;
    std::unique_ptr<Tfm_DM> m_dm;
    db::Connection& con() { return m_dm->connection(); }
    // The 500 ms are there to be dropped: stored times are expected as 10:20:30.
    const QDateTime m_now{QDate(2026, 3, 31), QTime(10, 20, 30, 500)};

    // The flag is a QVariant so that NULL can be stored as well. The creator 张三 is not the
    // signed-in 管理员, which makes a re-send that changed the creator visible.
    qint64 addRow(const QString& phone, const QString& msg, const QDateTime& at, const QVariant& flag, int count = 0,
                  const QVariant& sent = {}, const QVariant& memo = {}) {
        return con()
            .select("INSERT INTO TSMSTASK (PHONE,MSG,DTDATE,OPTNAME,SENDFLAG,SENDCOUNT,SENDDATE,MEMO) VALUES (?,?,?,?,?,?,?,?) "
                    "RETURNING AUTOID",
                    {phone, msg, at, QStringLiteral("张三"), flag, count, sent, memo})
            .int64(0, "AUTOID");
    }
    // Gives the numbers in the order shown, so the tests also use it to find the model row of a
    // number.
    static QStringList phones(Tfm_SMS& w) {
        QStringList out;
        for (int r = 0; r < w.rowCount(); ++r)
            out << w.model()->value(r, "PHONE").toString();
        return out;
    }
    static QDateTime at(int month, int day, int hour = 9) { return QDateTime(QDate(2026, month, day), QTime(hour, 0)); }
    // The rows A..F of the filter and re-send tests.
    void addSample() {
        // A lies on the first moment of the default period and E one hour before it. 通知 occurs in
        // a waiting and a sent message, 还车 in a failed and a waiting one, so text and state can be
        // seen to narrow the list separately.
        addRow("A", QStringLiteral("出车通知 甲"), at(3, 1, 0), 0);
        addRow("B", QStringLiteral("出车通知 乙"), at(3, 15), 1, 1, at(3, 15, 10));
        addRow("C", QStringLiteral("还车提醒"), at(3, 20), 2, 3, {}, QStringLiteral("号码无效"));
        addRow("D", QStringLiteral("还车提醒"), at(3, 31, 23), QVariant());  // no flag at all: waiting
        addRow("E", QStringLiteral("年检到期"), at(2, 28, 23), 2, 1, {}, QStringLiteral("超时"));
        // A number field may hold several receivers separated by commas. It remains one row, and
        // the list and the re-send treat it as one.
        addRow("F,G", QStringLiteral("保险到期"), at(3, 31, 8), 1, 2, at(3, 31, 9));
    }
    static void type(QWidget* w, const QString& text) { typing::type(w, text); }

private slots:
    void initTestCase() {
        if (!m_db.makeCopy())
            QSKIP("no template database");
        qputenv("JY_PROGRAM_DIR", m_dir.path().toUtf8());
        registerMessagingWindows();
        m_dm = signInAdmin(m_db.params());
        m_dm->clock().fix(m_now);
    }

    void init() {
        con().execute("DELETE FROM TSMSTASK");
        // Gives the administrator's right back, whatever an earlier test did to the session.
        m_dm->changeSession([&](Session& s) { s.IsAdmin = true; });
    }

    void windowShape() {
        ScriptedMessages msgs;
        Tfm_SMS w;
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("短信管理"));
        QCOMPARE(w.btn_Add->text(), QStringLiteral(" 新 建 "));
        QCOMPARE(w.btn_Edit->text(), QStringLiteral(" 重 发 "));
        // The name of the button goes into the failure message, because the source line is the
        // same for both.
        for (QToolButton* b : {w.btn_Query, w.btn_Print})
            QVERIFY2(!w.isButtonShown(b), qPrintable(b->objectName()));
        QVERIFY(!w.edt_CarNo->isVisible());
        QCOMPARE(w.lbl_Date->text(), QStringLiteral("创建日期："));
        // All states, waiting, sent and failed.
        QCOMPARE(w.cmb_State->count(), 4);
        QStringList headers;
        for (int c = 0; c < w.model()->columnCount(); ++c)
            headers << w.model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        // The order matters beyond this test: 状态 is at index 5, the column that
        // stateBoxReloadsAndShowsText() reads.
        QCOMPARE(headers, (QStringList{QStringLiteral("编号"), QStringLiteral("接收号码"), QStringLiteral("消息内容"),
                                       QStringLiteral("创建人"), QStringLiteral("创建时间"), QStringLiteral("状态"),
                                       QStringLiteral("重发次数"), QStringLiteral("发送时间"), QStringLiteral("错误信息")}));
        QVERIFY(msgs.texts().isEmpty());
    }

    void filters_data() {
        QTest::addColumn<QDate>("begin");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QString>("search");
        // Index in the state box: 0 for all, otherwise one more than the SENDFLAG it selects, so 3
        // finds the failed rows with flag 2.
        QTest::addColumn<int>("state");
        QTest::addColumn<QStringList>("expected");
        const QDate none;
        // Default period: one month back plus a day up to today, by key.
        QTest::newRow("default period") << QDate(2026, 3, 1) << QDate(2026, 3, 31) << "" << 0
                                        << QStringList{"A", "B", "C", "D", "F,G"};
        // D was created at 23:00 on the end day and must still be found.
        QTest::newRow("end day whole") << QDate(2026, 3, 31) << QDate(2026, 3, 31) << "" << 0 << QStringList{"D", "F,G"};
        QTest::newRow("begin only") << QDate(2026, 3, 20) << none << "" << 0 << QStringList{"C", "D", "F,G"};
        // E comes after A although it is older, because the rows are sorted by key.
        QTest::newRow("end only") << none << QDate(2026, 3, 1) << "" << 0 << QStringList{"A", "E"};
        QTest::newRow("all dates") << none << none << "" << 0 << QStringList{"A", "B", "C", "D", "E", "F,G"};
        QTest::newRow("waiting, empty flag too") << none << none << "" << 1 << QStringList{"A", "D"};
        QTest::newRow("sent") << none << none << "" << 2 << QStringList{"B", "F,G"};
        QTest::newRow("failed") << none << none << "" << 3 << QStringList{"C", "E"};
        // The blanks around the search text are dropped before the search.
        QTest::newRow("text in message") << none << none << QStringLiteral(" 还车 ") << 0 << QStringList{"C", "D"};
        // G stands after the comma, so the search has to look inside the number and not just at
        // its beginning.
        QTest::newRow("number") << none << none << "G" << 0 << QStringList{"F,G"};
        QTest::newRow("text and state") << none << none << QStringLiteral("还车") << 3 << QStringList{"C"};
        // No sample message holds a quote. The empty list shows that it was searched for as text
        // and did not upset the SQL.
        QTest::newRow("quote") << none << none << "'" << 0 << QStringList{};
        // The date drops A and E, the text leaves B of the rest, and B is sent: the filters have
        // to hold together.
        QTest::newRow("text, dates and state") << QDate(2026, 3, 2) << none << QStringLiteral("通知") << 2 << QStringList{"B"};
    }
    void filters() {
        QFETCH(QDate, begin);
        QFETCH(QDate, end);
        QFETCH(QString, search);
        QFETCH(int, state);
        QFETCH(QStringList, expected);
        addSample();
        ScriptedMessages msgs;
        Tfm_SMS w;
        w.show();
        // One month before 31 March is 28 February, as the shorter month cuts the day, and one day
        // more gives 1 March.
        QCOMPARE(w.dt_Begin->date(), QDate(2026, 3, 1));
        QCOMPARE(w.dt_End->date(), QDate(2026, 3, 31));
        w.dt_Begin->setDate(begin);
        w.dt_End->setDate(end);
        w.edt_Search->setText(search);
        w.cmb_State->setCurrentIndex(state);
        w.LoadList();
        QCOMPARE(phones(w), expected);
        QCOMPARE(w.model()->footerText(0), QStringLiteral("记录数："));
        QCOMPARE(w.model()->footerText(1), QString::number(expected.size()));
        QVERIFY(msgs.texts().isEmpty());
    }

    void stateBoxReloadsAndShowsText() {
        addSample();
        ScriptedMessages msgs;
        Tfm_SMS w;
        w.show();
        w.cmb_State->setCurrentIndex(3);
        // Qt sends activated() for a user's choice but not for setCurrentIndex(), so the test has
        // to send it itself.
        emit w.cmb_State->activated(3);  // the user's choice reloads
        // E has failed too, but was created on 28 February, before the default period that is
        // still set here.
        QCOMPARE(phones(w), (QStringList{"C"}));
        const int stateColumn = 5;
        QCOMPARE(w.model()->data(w.model()->index(0, stateColumn)).toString(), QStringLiteral("失败"));
        // The mask removes the vertical part of the alignment, which is not what is checked here.
        QCOMPARE(Qt::Alignment(w.model()->data(w.model()->index(0, stateColumn), Qt::TextAlignmentRole).toInt()) &
                     Qt::AlignHorizontal_Mask,
                 Qt::AlignHCenter);
        w.cmb_State->setCurrentIndex(1);
        emit w.cmb_State->activated(1);
        QCOMPARE(phones(w), (QStringList{"A", "D"}));
        QCOMPARE(w.model()->data(w.model()->index(1, stateColumn)).toString(), QStringLiteral("待发"));  // empty flag
        // Enter in the search text reloads as well.
        w.activateWindow();
        // The widget gets focus and keys properly only in an active window, and the window system
        // may take a moment to activate it.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.edt_Search->setFocus();
        w.edt_Search->setText(QStringLiteral("通知 甲"));
        QTest::keyClick(w.edt_Search, Qt::Key_Return);
        // The state box still stands on waiting, which A satisfies as well.
        QCOMPARE(phones(w), (QStringList{"A"}));
    }

    void longTextShortInListWholeInEditor() {
        QString text;
        // Adds whole numbered sentences until 3000 characters are reached. arg() replaces both
        // places of %1, so each sentence can be told from the others by its number.
        for (int i = 0; text.size() < 3000; ++i)
            text += QStringLiteral("第%1段:车辆'京A%1'请按时归还。").arg(i);
        const qint64 key = addRow("13800000009", text, at(3, 30), 0);
        ScriptedMessages msgs;
        Tfm_SMS w;
        w.show();
        QCOMPARE(w.rowCount(), 1);
        const QString shown = w.model()->value(0, "MSG").toString();
        // The list holds only the first 200 characters of the message.
        QCOMPARE(shown.size(), 200);
        QVERIFY(text.startsWith(shown));
        // The search still looks at the whole text.
        w.edt_Search->setText(QStringLiteral("第120段"));
        w.LoadList();
        // Sentence 120 begins 2300 characters into the text: 10 sentences of 17, 90 of 19 and 20
        // of 21 characters come before it. A hit therefore cannot come from the 200 characters in
        // the list.
        QCOMPARE(w.rowCount(), 1);
        QString inEditor;
        ExpectDialog dialog1(
            [&](QDialog* d) {
                auto* e = qobject_cast<Tfm_SMSEdit*>(d);
                QVERIFY(e);
                inEditor = checkedCast<QPlainTextEdit>(e->field("MSG"))->toPlainText();
                // Opened for viewing, the editor offers no saving.
                QVERIFY(!e->btn_Save->isEnabled());
                e->btn_Exit->click();
            },
            &w);
        w.viewRecord();
        QCOMPARE(inEditor, text);
        QCOMPARE(w.keyOf(w.currentRow()).toLongLong(), key);
    }

    void resendSelectedRowsInOneTransaction() {
        addSample();
        ScriptedMessages msgs;
        Tfm_SMS w;
        w.show();
        // With both dates empty E is listed too, so it could be re-sent by mistake but must not
        // be.
        w.dt_Begin->clear();
        w.dt_End->clear();
        w.LoadList();
        const QStringList before = phones(w);
        // C (failed) and F,G (sent) selected; the current row is F,G.
        w.gd_List->clearSelection();
        w.selectModelRow(before.indexOf("C"));
        const QModelIndex fg = w.gd_List->model()->index(before.indexOf("F,G"), 0);
        // Select without Clear adds F,G to the selection and makes it the current row, while C
        // stays selected.
        w.gd_List->selectionModel()->setCurrentIndex(fg, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        msgs.answer(true);
        w.btn_Edit->click();
        QCOMPARE(msgs.texts(), (QStringList{QStringLiteral("请确认是否重发当前选中的［2］条记录"), QStringLiteral("设置成功!")}));
        QCOMPARE(msgs.shown().first().title, QStringLiteral("确认"));
        const db::RowSet rows = con().select(
            "SELECT PHONE,SENDFLAG,SENDCOUNT,SENDDATE,MEMO,DTDATE,OPTNAME FROM TSMSTASK WHERE PHONE IN ('C','F,G','E') ORDER BY PHONE");
        // Sorted by number the rows are C, E and F,G: 0 and 2 were re-sent, 1 is the one left
        // alone.
        QCOMPARE(rows.rowCount(), 3);
        // C and F,G wait again with the attempts, send time and error cleared; E is untouched.
        for (int r : {0, 2}) {
            QCOMPARE(rows.value(r, "SENDFLAG").toInt(), 0);
            QCOMPARE(rows.value(r, "SENDCOUNT").toInt(), 0);
            QVERIFY(rows.value(r, "SENDDATE").isNull());
            QVERIFY(rows.value(r, "MEMO").isNull());
            QCOMPARE(rows.text(r, "OPTNAME"), QStringLiteral("张三"));
        }
        // The creation times are still those of addSample(), not the time of the re-send.
        QCOMPARE(rows.value(0, "DTDATE").toDateTime(), at(3, 20));
        QCOMPARE(rows.value(2, "DTDATE").toDateTime(), at(3, 31, 8));
        QCOMPARE(rows.text(1, "PHONE"), QStringLiteral("E"));
        QCOMPARE(rows.value(1, "SENDFLAG").toInt(), 2);
        QCOMPARE(rows.text(1, "MEMO"), QStringLiteral("超时"));
        // The list was reloaded and is back on the row that was current.
        QCOMPARE(w.currentValue("PHONE").toString(), QStringLiteral("F,G"));
        // Read from the window's model, so it also shows that the list no longer holds the old
        // flag 2.
        QCOMPARE(w.model()->value(phones(w).indexOf("C"), "SENDFLAG").toInt(), 0);
    }

    void resendWithoutSelectionTakesFocusedRow() {
        addRow("W", QStringLiteral("等待中"), at(3, 30), 0, 4);  // a waiting row: its attempts go back to 0
        addRow("X", QStringLiteral("失败"), at(3, 30), 2, 2, {}, QStringLiteral("错"));
        ScriptedMessages msgs;
        Tfm_SMS w;
        w.show();
        w.selectModelRow(0);
        // Takes away the selection but not the current row, which is then all the command can go
        // by.
        w.gd_List->clearSelection();
        msgs.answer(true);
        w.resend();
        QCOMPARE(msgs.texts().first(), QStringLiteral("请确认是否重发当前选中的［1］条记录"));
        QCOMPARE(con().scalar("SELECT SENDCOUNT FROM TSMSTASK WHERE PHONE='W'").toInt(), 0);
        // X was neither selected nor current and still counts as failed.
        QCOMPARE(con().scalar("SELECT SENDFLAG FROM TSMSTASK WHERE PHONE='X'").toInt(), 2);
    }

    void resendRefusedOrDeclinedChangesNothing() {
        addRow("X", QStringLiteral("失败"), at(3, 30), 2, 2, {}, QStringLiteral("错"));
        // Tests the three fields a re-send would reset. It is true only while the single row has
        // them all as inserted.
        const auto unchanged = [&] {
            return con().scalar("SELECT COUNT(*) FROM TSMSTASK WHERE SENDFLAG=2 AND SENDCOUNT=2 AND MEMO IS NOT NULL").toInt() == 1;
        };
        ScriptedMessages msgs;
        Tfm_SMS w;
        w.show();
        // Declined.
        msgs.answer(false);
        w.resend();
        QVERIFY(unchanged());
        // After a "no" neither a success nor an error is reported.
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("请确认是否重发当前选中的［1］条记录")});
        // A transaction of this workstation is open: nothing changes, the list only reloads.
        msgs.clear();
        msgs.answer(true);
        con().startTransaction();
        w.resend();
        con().rollback();
        QVERIFY(unchanged());
        // The rollback would also take back a change made inside the open transaction, so it is
        // the missing 设置成功! that shows the command wrote nothing.
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("请确认是否重发当前选中的［1］条记录")});
        // Without the edit right.
        msgs.clear();
        {
            // Lives only in this block, so the administrator is signed in again for the checks
            // that follow.
            const ScopedUser nobody(*m_dm, QStringLiteral("NOBODY"));
            // No answer is queued, because the right is checked before the question is asked.
            w.resend();
        }
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("对不起,您无该项操作权限!")});
        QVERIFY(unchanged());
        // An empty list.
        msgs.clear();
        // The only row has failed, so the filter for waiting ones leaves the list empty.
        w.cmb_State->setCurrentIndex(1);
        w.LoadList();
        w.resend();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("对不起,当前无数据!")});
    }

    void resendAllOrNothing() {
        addRow("P", QStringLiteral("一"), at(3, 30), 2, 1, {}, QStringLiteral("错一"));
        const qint64 bad = addRow("Q", QStringLiteral("二"), at(3, 30), 2, 1, {}, QStringLiteral("错二"));
        // The database refuses the change of the second row.
        con().execute("CREATE EXCEPTION E_TEST_NORESEND 'no resend here'");
        // Tied to the key of Q: the change of P goes through, and only the second one fails.
        con().execute(QStringLiteral("CREATE TRIGGER T_TEST_NORESEND FOR TSMSTASK BEFORE UPDATE AS BEGIN "
                                     "IF (OLD.AUTOID=%1) THEN EXCEPTION E_TEST_NORESEND; END")
                          .arg(bad));
        ScriptedMessages msgs;
        Tfm_SMS w;
        w.show();
        w.gd_List->selectAll();
        msgs.answer(true);
        w.resend();
        // Removed before the checks, because a failing check returns from the test and would leave
        // the trigger to the tests after it. The trigger goes first, since it uses the exception.
        con().execute("DROP TRIGGER T_TEST_NORESEND");
        con().execute("DROP EXCEPTION E_TEST_NORESEND");
        // The question and the error; no success message comes between them.
        QCOMPARE(msgs.texts().size(), 2);
        // The database's own message follows after the two \r.
        QVERIFY2(msgs.last().startsWith(QStringLiteral("对不起,写数据表失败\r\r")), qPrintable(msgs.last()));
        QVERIFY(msgs.last().contains("no resend here"));
        // The first row's change went back with the second's.
        QCOMPARE(con().scalar("SELECT COUNT(*) FROM TSMSTASK WHERE SENDFLAG=2 AND MEMO IS NOT NULL").toInt(), 2);
        // The failed command must not leave its transaction open.
        QVERIFY(!con().inTransaction());
    }

    void handWrittenMessage() {
        ScriptedMessages msgs;
        Tfm_SMS w;
        w.show();
        const QString text = QStringLiteral("请'李四'明早 8:00 到\"东门\"");
        // One visit to the editor covers all the checks: btn_Continue saves without closing, so
        // the steps have to end with btn_Exit for addRecord() to return.
        ExpectDialog dialog2(
            [&](QDialog* d) {
                auto* e = qobject_cast<Tfm_SMSEdit*>(d);
                QVERIFY(e);
                QCOMPARE(e->windowTitle(), QStringLiteral("短信管理"));
                QCOMPARE(checkedCast<QLineEdit>(e->field("OPTNAME"))->text(), QStringLiteral("管理员"));
                QVERIFY(checkedCast<QLineEdit>(e->field("OPTNAME"))->isReadOnly());
                QVERIFY(checkedCast<QLineEdit>(e->field("SENDCOUNT"))->isReadOnly());
                QVERIFY(checkedCast<QRadioButton>(e->findChild<QRadioButton*>("rb_State0"))->isChecked());
                // The state is shown as waiting and cannot be chosen by hand.
                QVERIFY(!e->field("SENDFLAG")->isEnabled());
                QCOMPARE(e->focusWidget(), e->field("PHONE"));
                e->btn_Continue->click();
                QCOMPARE(msgs.last(), QStringLiteral("对不起,接收号码不能为空!"));
                type(e->field("PHONE"), "   ");
                e->btn_Continue->click();
                // Blanks alone count as an empty number.
                QCOMPARE(msgs.last(), QStringLiteral("对不起,接收号码不能为空!"));
                type(e->field("PHONE"), "13800000001,13800000002");
                e->btn_Continue->click();
                // The number is checked before the text, so this message appears only once a
                // number is there.
                QCOMPARE(msgs.last(), QStringLiteral("对不起,消息内容不能为空!"));
                checkedCast<QPlainTextEdit>(e->field("MSG"))->setPlainText(text);
                e->btn_Continue->click();
                QCOMPARE(msgs.last(), QStringLiteral("操作成功!"));
                // A new message is ready, the cursor back in the number.
                QCOMPARE(checkedCast<QLineEdit>(e->field("PHONE"))->text(), QString());
                QCOMPARE(e->focusWidget(), e->field("PHONE"));
                e->btn_Exit->click();
            },
            &w);
        w.addRecord();
        QCOMPARE(w.rowCount(), 1);  // the list reloaded
        const db::RowSet rows = con().select("SELECT PHONE,MSG,DTDATE,OPTNAME,SENDFLAG,SENDCOUNT,SENDDATE,MEMO FROM TSMSTASK");
        // Two numbers were typed, but they are stored together in one row. The refused attempts
        // left nothing behind.
        QCOMPARE(rows.rowCount(), 1);
        QCOMPARE(rows.text(0, "PHONE"), QStringLiteral("13800000001,13800000002"));
        QCOMPARE(rows.text(0, "MSG"), text);
        QCOMPARE(rows.value(0, "DTDATE").toDateTime(), QDateTime(m_now.date(), QTime(10, 20, 30)));
        QCOMPARE(rows.text(0, "OPTNAME"), QStringLiteral("管理员"));
        QCOMPARE(rows.value(0, "SENDFLAG").toInt(), 0);
        QCOMPARE(rows.value(0, "SENDCOUNT").toInt(), 0);
        QVERIFY(rows.value(0, "SENDDATE").isNull());
        QVERIFY(rows.value(0, "MEMO").isNull());
    }

    void silentQueueingFollowsTheCallersTransaction() {
        ScriptedMessages msgs;
        const QString quoted = QStringLiteral("王'五 的车");
        // Rolled back with the caller's rows.
        con().startTransaction();
        // Three entries are given and 2 is returned: the one with a blank number is passed over
        // without an error and is not counted.
        QCOMPARE(SmsQueue::queueWithin({{"1", quoted}, {" ", "skipped"}, {"2", "b"}}), 2);
        QVERIFY(con().inTransaction());
        QCOMPARE(con().scalar("SELECT COUNT(*) FROM TSMSTASK").toInt(), 2);  // seen inside the transaction
        con().rollback();
        // The queued messages went back with the transaction, so queueWithin() had not committed
        // them.
        QCOMPARE(con().scalar("SELECT COUNT(*) FROM TSMSTASK").toInt(), 0);
        // Committed with them.
        con().startTransaction();
        SmsQueue::queueWithin({{"3", quoted}});
        con().commit();
        const db::RowSet rows = con().select("SELECT PHONE,MSG,DTDATE,OPTNAME,SENDFLAG,SENDCOUNT FROM TSMSTASK");
        QCOMPARE(rows.rowCount(), 1);
        QCOMPARE(rows.text(0, "MSG"), quoted);
        QCOMPARE(rows.value(0, "DTDATE").toDateTime(), QDateTime(m_now.date(), QTime(10, 20, 30)));
        QCOMPARE(rows.text(0, "OPTNAME"), QStringLiteral("管理员"));
        QCOMPARE(rows.value(0, "SENDFLAG").toInt(), 0);
        // Without a caller's transaction: one of its own.
        QCOMPARE(SmsQueue::queueWithin({{"4", "x"}}), 1);
        QVERIFY(!con().inTransaction());
        // The messages to 3 and 4.
        QCOMPARE(con().scalar("SELECT COUNT(*) FROM TSMSTASK").toInt(), 2);
        // A failure throws and leaves the caller's transaction to the caller; nothing is shown.
        con().startTransaction();
        bool thrown = false;
        try {
            // The first entry is valid and the second one provokes the error, so the failure comes
            // in the middle of a batch.
            SmsQueue::queueWithin({{"5", "y"}, {QString(300, u'9'), "too long a number"}});
        } catch (const db::DbError&) {
            thrown = true;
        }
        QVERIFY(thrown);
        QVERIFY(con().inTransaction());
        con().rollback();
        // After the rollback nothing of the batch is left, not even the valid message to 5.
        QCOMPARE(con().scalar("SELECT COUNT(*) FROM TSMSTASK").toInt(), 2);
        QVERIFY(msgs.texts().isEmpty());
    }
};

// Supplies a main() with the application object that widgets need. As the class is declared in a
// .cpp file, its moc output has to be included after it.
QTEST_MAIN(TestSmsQueueWindow)
#include "tst_smsqueuewindow.moc"
