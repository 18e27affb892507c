/*
 * Checks how push notices get into TAPPTS and what the push window does with them. PushQueue finds
 * a receiver with his device and adds a waiting row; the window filters the rows, sets selected
 * ones back to waiting and adds new ones through its editor. Staff, accounts and the
 * administrator's sign-in are set up once for the class, while the notices are deleted before each
 * test. The clock is fixed, so default periods and stored times can be compared with constants.
 */
#include "tests/support/CheckedCast.h"
#include "client/framework/DateBox.h"
#include "tests/support/DialogDriver.h"
#include "client/messaging/MessagingWindows.h"
#include "client/framework/PushQueue.h"
#include "tests/support/ScriptedMessages.h"
#include "tests/support/SignIn.h"
#include "tests/support/TestDb.h"
#include "client/framework/Tfm_DM.h"
#include "client/messaging/Tfm_TSGL.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include "tests/support/Typing.h"

#include <QtTest>

// Push notices: the service that writes them (receiver and device by staff code, name or key;
// alone or inside a caller's transaction), the push window's filters and re-send, and notices
// written by hand, which go to the receiver's device or are refused.
class TestPushRecords : public QObject {
    Q_OBJECT
    TestDb m_db;
    QTemporaryDir m_dir;
    std::unique_ptr<Tfm_DM> m_dm;
    db::Connection& con() { return m_dm->connection(); }
    // The fixed time carries 500 ms and m_stamp none. Stored times are expected with the fraction
    // cut off: 10:20:30.500 becomes 10:20:30 and is not rounded up to 10:20:31.
    const QDateTime m_now{QDate(2026, 3, 31), QTime(10, 20, 30, 500)};
    const QDateTime m_stamp{QDate(2026, 3, 31), QTime(10, 20, 30)};
    QVariant m_liKey, m_wangKey, m_zhaoKey, m_zhao2Key;

    qint64 addStaff(const QString& code, const QString& name) {
        return con().select("INSERT INTO TDRIVER (CODE,NAME) VALUES (?,?) RETURNING AUTOID", {code, name}).int64(0, "AUTOID");
    }
    // The account belongs to the staff member with the same CODE, and CID is his device. An
    // invalid QVariant stores NULL, meaning no device. ADMIN is quoted so that it is read as a
    // column name and not as a keyword.
    void addUser(const QString& code, const QVariant& cid) {
        con().execute("INSERT INTO TUSER (CODE,\"ADMIN\",STOP,CID) VALUES (?,0,0,?)", {code, cid});
    }
    // Writes past the service, so a row can have an old creation time, a finished state or no flag
    // at all. Creator 张三 and device 'cid' differ from what the signed-in user or the staff table
    // would give, so a re-send that replaced them would be noticed.
    qint64 addRow(const QString& jsr, const QString& title, const QString& content, const QDateTime& at, const QVariant& flag,
                  const QVariant& sent = {}, const QVariant& memo = {}) {
        return con()
            .select("INSERT INTO TAPPTS (TITLE,CONTENT,JSR,JSRCID,SENDFLAG,SENDTIME,OPTNAME,OPTTIME,MEMO) VALUES (?,?,?,'cid',?,?,?,?,?) "
                    "RETURNING AUTOID",
                    {title, content, jsr, flag, sent, QStringLiteral("张三"), at, memo})
            .int64(0, "AUTOID");
    }
    static QDateTime at(int month, int day, int hour = 9) { return QDateTime(QDate(2026, month, day), QTime(hour, 0)); }
    // Reads the model from top to bottom, so a comparison checks the order of the rows along with
    // their selection.
    static QStringList receivers(Tfm_TSGL& w) {
        QStringList out;
        for (int r = 0; r < w.rowCount(); ++r)
            out << w.model()->value(r, "JSR").toString();
        return out;
    }
    // Counts over the connection the service uses, so rows of a transaction that is still open are
    // included.
    int notices() { return con().scalar("SELECT COUNT(*) FROM TAPPTS").toInt(); }
    static void type(QWidget* w, const QString& text) { typing::type(w, text); }

private slots:
    void initTestCase() {
        if (!m_db.makeCopy())
            QSKIP("no template database");
        qputenv("JY_PROGRAM_DIR", m_dir.path().toUtf8());
        registerMessagingWindows();
        m_dm = signInAdmin(m_db.params());
        // Set before the tests run, because new notices take their creation time from this clock.
        m_dm->clock().fix(m_now);
        // 李四 has an account with a device, 王五 an account without one, 赵六 no account; a
        // second 赵六 has a device.
        m_liKey = addStaff("S01", QStringLiteral("李四"));
        addUser("S01", "cid-li");
        m_wangKey = addStaff("S02", QStringLiteral("王五"));
        addUser("S02", QVariant());
        m_zhaoKey = addStaff("S03", QStringLiteral("赵六"));
        m_zhao2Key = addStaff("S04", QStringLiteral("赵六"));
        // The blanks around the device code are deliberate: the look-up has to return "cid-zhao"
        // without them.
        addUser("S04", " cid-zhao ");
        addStaff("S05", QStringLiteral("孙七"));
        // A device code of blanks only has to count as no device, just like the NULL of S02.
        addUser("S05", "   ");
    }

    // Staff and accounts stay, since initTestCase() creates them only once.
    void init() { con().execute("DELETE FROM TAPPTS"); }

    void receiverLookUp_data() {
        QTest::addColumn<QString>("by");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("device");
        QTest::newRow("code") << "code" << "S01" << true << QStringLiteral("李四") << "cid-li";
        QTest::newRow("code trimmed") << "code" << " S01 " << true << QStringLiteral("李四") << "cid-li";
        QTest::newRow("name") << "name" << QStringLiteral("李四") << true << QStringLiteral("李四") << "cid-li";
        // The real key is known only at run time, so the row carries a word that receiverLookUp()
        // turns into a key: "li" into that of S01, anything else into that of S03.
        QTest::newRow("key") << "key" << "li" << true << QStringLiteral("李四") << "cid-li";
        QTest::newRow("account without device") << "code" << "S02" << true << QStringLiteral("王五") << "";
        // Found and reachable are two different things: the person is returned, but with an empty
        // device.
        QTest::newRow("blank device") << "code" << "S05" << true << QStringLiteral("孙七") << "";
        QTest::newRow("no account") << "key" << "zhao" << true << QStringLiteral("赵六") << "";
        // S03 and S04 share this name. By name the one with a device wins, while the key in the
        // row above leads to S03 and gives none.
        QTest::newRow("same name: the one with a device") << "name" << QStringLiteral("赵六") << true << QStringLiteral("赵六")
                                                           << "cid-zhao";
        QTest::newRow("unknown code") << "code" << "S99" << false << "" << "";
        QTest::newRow("unknown name") << "name" << QStringLiteral("无名") << false << "" << "";
        // The quote has to reach the database as plain data: no one is found, and no SQL error is
        // raised.
        QTest::newRow("quote in name") << "name" << "'" << false << "" << "";
    }
    void receiverLookUp() {
        QFETCH(QString, by);
        QFETCH(QString, value);
        QFETCH(bool, found);
        QFETCH(QString, name);
        QFETCH(QString, device);
        std::optional<PushQueue::Receiver> r;
        if (by == "code")
            r = PushQueue::receiverByCode(value);
        else if (by == "name")
            r = PushQueue::receiverByName(value);
        else
            r = PushQueue::receiverByKey(value == "li" ? m_liKey : m_zhaoKey);
        QCOMPARE(r.has_value(), found);
        // Without a receiver there is nothing to dereference, so the checks below apply to found
        // ones only.
        if (!found)
            return;
        QCOMPARE(r->name, name);
        QCOMPARE(r->deviceId, device);
        // Has to agree with the trimmed code: the three blanks of S05 become "" and give false.
        QCOMPARE(r->hasDevice(), !device.isEmpty());
    }

    void serviceWritesAlone() {
        ScriptedMessages msgs;
        const auto li = PushQueue::receiverByCode("S01");
        // A failed QVERIFY returns from the test, so *li is not reached without a value.
        QVERIFY(li);
        // Holds both kinds of quotes, which have to be stored unchanged.
        const QString content = QStringLiteral("车牌:'京A1',目的地:\"机场\"");
        const QVariant key = PushQueue::add(*li, QStringLiteral("出车提示"), content);
        // Called with no transaction open, add() has to finish the one it writes in.
        QVERIFY(!con().inTransaction());
        const db::RowSet rows = con().select("SELECT * FROM TAPPTS WHERE AUTOID=?", {key});
        QCOMPARE(rows.rowCount(), 1);
        QCOMPARE(rows.text(0, "TITLE"), QStringLiteral("出车提示"));
        QCOMPARE(rows.text(0, "CONTENT"), content);
        QCOMPARE(rows.text(0, "JSR"), QStringLiteral("李四"));
        QCOMPARE(rows.text(0, "JSRCID"), QStringLiteral("cid-li"));
        // Flag 0 without a send time is a waiting notice.
        QCOMPARE(rows.value(0, "SENDFLAG").toInt(), 0);
        QVERIFY(rows.value(0, "SENDTIME").isNull());
        QVERIFY(rows.value(0, "PAYLOAD").isNull());
        QVERIFY(rows.value(0, "MEMO").isNull());
        // Creator and time are not passed to add(): they come from the signed-in user and the
        // fixed clock.
        QCOMPARE(rows.text(0, "OPTNAME"), QStringLiteral("管理员"));
        QCOMPARE(rows.value(0, "OPTTIME").toDateTime(), m_stamp);
        QVERIFY(msgs.texts().isEmpty());
    }

    void serviceFollowsTheCallersTransaction() {
        ScriptedMessages msgs;
        con().startTransaction();
        PushQueue::add({QStringLiteral("标题"), QStringLiteral("内容"), QStringLiteral("李四"), "cid-li"});
        QVERIFY(con().inTransaction());
        // The row is visible before the commit and gone after the rollback, which shows that add()
        // wrote on this connection and did not commit by itself.
        QCOMPARE(notices(), 1);
        con().rollback();
        QCOMPARE(notices(), 0);
        con().startTransaction();
        PushQueue::add({QStringLiteral("标题"), QStringLiteral("内容"), QStringLiteral("李四"), "cid-li"});
        con().commit();
        QCOMPARE(notices(), 1);
        // A failed insert throws, writes nothing and leaves the transaction to the caller.
        con().startTransaction();
        bool thrown = false;
        try {
            // The title of 500 characters provokes the database error.
            PushQueue::add({QString(500, u'x'), QString(), QString(), QString()});
        } catch (const db::DbError&) {
            thrown = true;
        }
        QVERIFY(thrown);
        QVERIFY(con().inTransaction());
        con().rollback();
        // What remains is the one notice committed above.
        QCOMPARE(notices(), 1);
        QVERIFY(msgs.texts().isEmpty());
    }

    void filters_data() {
        QTest::addColumn<QDate>("begin");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QString>("search");
        // Index in the state box: 0 shows all states, while 1, 2 and 3 select the SENDFLAG values
        // 0 (waiting), 1 (sent) and 2 (failed).
        QTest::addColumn<int>("state");
        QTest::addColumn<QStringList>("expected");
        // An invalid date leaves that end of the period open.
        const QDate none;
        QTest::newRow("default period") << QDate(2026, 3, 1) << QDate(2026, 3, 31) << "" << 0
                                        << QStringList{"A", "B", "C", "D"};
        // D was created at 23:00, so the period has to run to the end of its last day and not stop
        // at its midnight.
        QTest::newRow("end day whole") << QDate(2026, 3, 31) << QDate(2026, 3, 31) << "" << 0 << QStringList{"D"};
        // E is older than A but was inserted later: the list follows the key and not the creation
        // time.
        QTest::newRow("end only") << none << QDate(2026, 3, 1) << "" << 0 << QStringList{"A", "E"};
        // The flag of D is NULL, which a plain SQL comparison with 0 would not match.
        QTest::newRow("waiting, empty flag too") << none << none << "" << 1 << QStringList{"A", "D"};
        QTest::newRow("sent") << none << none << "" << 2 << QStringList{"B"};
        QTest::newRow("failed") << none << none << "" << 3 << QStringList{"C", "E"};
        // One search box serves three columns: this row hits the receiver, the next ones title and
        // content.
        QTest::newRow("receiver") << none << none << "C" << 0 << QStringList{"C"};
        QTest::newRow("title") << none << none << QStringLiteral("还车") << 0 << QStringList{"B", "E"};
        QTest::newRow("content") << none << none << QStringLiteral("机场") << 0 << QStringList{"A", "D"};
        QTest::newRow("content and state") << none << none << QStringLiteral("机场") << 1 << QStringList{"A", "D"};
        QTest::newRow("quote") << none << none << "'" << 0 << QStringList{};
    }
    void filters() {
        QFETCH(QDate, begin);
        QFETCH(QDate, end);
        QFETCH(QString, search);
        QFETCH(int, state);
        QFETCH(QStringList, expected);
        // A lies on the first moment of the default period, 1 March 0:00, and E exactly one hour
        // before it, so the two test the lower limit from both sides.
        addRow("A", QStringLiteral("出车提示"), QStringLiteral("目的地:机场"), at(3, 1, 0), 0);
        addRow("B", QStringLiteral("还车提示"), QStringLiteral("目的地:南站"), at(3, 15), 1, at(3, 15, 10));
        addRow("C", QStringLiteral("出车提示"), QStringLiteral("目的地:市府"), at(3, 20), 2, {}, QStringLiteral("设备离线"));
        addRow("D", QStringLiteral("出车提示"), QStringLiteral("目的地:机场"), at(3, 31, 23), QVariant());
        addRow("E", QStringLiteral("还车提示"), QStringLiteral("目的地:北站"), at(2, 28, 23), 2);
        ScriptedMessages msgs;
        Tfm_TSGL w;
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("推送记录"));
        w.dt_Begin->setDate(begin);
        w.dt_End->setDate(end);
        w.edt_Search->setText(search);
        w.cmb_State->setCurrentIndex(state);
        w.LoadList();
        QCOMPARE(receivers(w), expected);
        QCOMPARE(w.model()->footerText(0), QStringLiteral("记录数："));
        QCOMPARE(w.model()->footerText(1), QString::number(expected.size()));
        QVERIFY(msgs.texts().isEmpty());
    }

    void resendKeepsCreationTimeAndCreator() {
        const qint64 failed = addRow("C", QStringLiteral("出车提示"), "x", at(3, 20), 2, at(3, 20, 10), QStringLiteral("设备离线"));
        const qint64 sent = addRow("B", QStringLiteral("还车提示"), "y", at(3, 15), 1, at(3, 15, 10));
        // Stays unselected and has to keep its error text.
        const qint64 other = addRow("E", QStringLiteral("还车提示"), "z", at(3, 16), 2, {}, QStringLiteral("超时"));
        ScriptedMessages msgs;
        Tfm_TSGL w;
        w.show();
        QCOMPARE(w.btn_Edit->text(), QStringLiteral(" 重 发 "));
        // Drops whatever selection the window opened with, so that exactly the two rows chosen
        // below are counted.
        w.gd_List->clearSelection();
        w.selectKey(failed);
        const QModelIndex s = w.gd_List->model()->index(receivers(w).indexOf("B"), 0);
        // Adding through the selection model leaves the current row where it is, on the failed
        // notice. The last check of this test relies on that.
        w.gd_List->selectionModel()->select(s, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // Queued before the click, because the click does not return until the question has been
        // answered.
        msgs.answer(true);
        w.btn_Edit->click();
        QCOMPARE(msgs.texts(), (QStringList{QStringLiteral("请确认是否重发当前选中的［2］条记录"), QStringLiteral("设置成功!")}));
        for (qint64 key : {failed, sent}) {
            const db::RowSet r = con().select("SELECT * FROM TAPPTS WHERE AUTOID=?", {key});
            QCOMPARE(r.value(0, "SENDFLAG").toInt(), 0);
            QVERIFY(r.value(0, "SENDTIME").isNull());
            // The old error text goes together with the old send time, so the row looks like one
            // that was never tried.
            QVERIFY(r.value(0, "MEMO").isNull());
            QCOMPARE(r.text(0, "OPTNAME"), QStringLiteral("张三"));
            QCOMPARE(r.value(0, "OPTTIME").toDateTime(), key == failed ? at(3, 20) : at(3, 15));
            QCOMPARE(r.text(0, "JSRCID"), QStringLiteral("cid"));
        }
        QCOMPARE(con().scalar("SELECT MEMO FROM TAPPTS WHERE AUTOID=?", {other}).toString(), QStringLiteral("超时"));
        QCOMPARE(w.keyOf(w.currentRow()).toLongLong(), failed);
    }

    void handWrittenNotice_data() {
        QTest::addColumn<QString>("receiver");
        QTest::addColumn<QString>("refusal");  // empty: saved
        QTest::addColumn<QString>("device");
        // The blanks are dropped both for the look-up and in the stored receiver.
        QTest::newRow("with device") << QStringLiteral(" 李四 ") << "" << "cid-li";
        // Two staff members have this name, and the editor settles on the one who can be reached,
        // as the look-up by name does.
        QTest::newRow("same name, one with device") << QStringLiteral("赵六") << "" << "cid-zhao";
        QTest::newRow("account without device")
            << QStringLiteral("王五") << QStringLiteral("对不起,接收人〖王五〗未登记手机设备,无法推送!") << "";
        // An unknown name gets the same refusal as a known person without a device.
        QTest::newRow("no such staff") << QStringLiteral("无名") << QStringLiteral("对不起,接收人〖无名〗未登记手机设备,无法推送!")
                                       << "";
        QTest::newRow("empty") << "  " << QStringLiteral("对不起,接收人不能为空!") << "";
    }
    void handWrittenNotice() {
        QFETCH(QString, receiver);
        QFETCH(QString, refusal);
        QFETCH(QString, device);
        ScriptedMessages msgs;
        Tfm_TSGL w;
        w.show();
        const QString content = QStringLiteral("请'尽快'还车");
        // Has to be in place before addRecord(), which returns only once the editor has closed.
        // The steps must therefore close it on both paths: a successful save does so itself, a
        // refusal needs btn_Exit.
        ExpectDialog dialog1(
            [&](QDialog* d) {
                auto* e = qobject_cast<Tfm_TSGLEdit*>(d);
                // A failing check in here leaves only this lambda, not the test function.
                QVERIFY(e);
                QCOMPARE(e->windowTitle(), QStringLiteral("推送记录"));
                QCOMPARE(checkedCast<QLineEdit>(e->field("OPTNAME"))->text(), QStringLiteral("管理员"));
                QCOMPARE(e->focusWidget(), e->field("JSR"));
                type(e->field("JSR"), receiver);
                type(e->field("TITLE"), QStringLiteral("还车提示"));
                checkedCast<QPlainTextEdit>(e->field("CONTENT"))->setPlainText(content);
                e->btn_Save->click();
                if (!refusal.isEmpty()) {
                    QCOMPARE(msgs.last(), refusal);
                    QVERIFY(e->isVisible());  // the window stays open
                    e->btn_Exit->click();
                }
            },
            &w);
        w.addRecord();
        if (!refusal.isEmpty()) {
            // A refusal must not leave a row behind.
            QCOMPARE(notices(), 0);
            return;
        }
        QCOMPARE(msgs.last(), QStringLiteral("操作成功!"));
        const db::RowSet rows = con().select("SELECT * FROM TAPPTS");
        QCOMPARE(rows.rowCount(), 1);
        QCOMPARE(rows.text(0, "JSR"), receiver.trimmed());
        // The device was never typed: saving looked it up from the receiver's name.
        QCOMPARE(rows.text(0, "JSRCID"), device);
        QCOMPARE(rows.text(0, "TITLE"), QStringLiteral("还车提示"));
        QCOMPARE(rows.text(0, "CONTENT"), content);
        QCOMPARE(rows.value(0, "OPTTIME").toDateTime(), m_stamp);
        QCOMPARE(rows.text(0, "OPTNAME"), QStringLiteral("管理员"));
        QCOMPARE(rows.value(0, "SENDFLAG").toInt(), 0);
        // The list was loaded again after the save, and today's notice lies inside the period the
        // window opens with.
        QCOMPARE(w.rowCount(), 1);
    }
};

QTEST_MAIN(TestPushRecords)
#include "tst_pushrecords.moc"
