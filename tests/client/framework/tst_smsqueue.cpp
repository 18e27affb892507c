/*
 * Drives SmsQueue::queue() against a copy of the database and compares the returned outcome, the
 * texts shown to the user and the rows left in TSMSTASK. All slots share one signed-in Tfm_DM and
 * its connection, so init() frees the clock and empties the table before each of them. Messages go
 * in either as a ready list or through a callback that fills a Batch; the callback lets a test act
 * in the middle of the transaction. The last two slots leave the queue aside and check placeholder
 * replacement and the round trip of templates through the ini file.
 */
#include "common/IniFile.h"
#include "tests/support/ScriptedMessages.h"
#include "tests/support/SignIn.h"
#include "client/framework/SmsQueue.h"
#include "tests/support/TestDb.h"
#include "client/framework/Tfm_DM.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <stdexcept>

// The one rule by which messages are queued: one server time per batch, one transaction,
// recipients without a number skipped, all or nothing, and the messages of each outcome; with
// the template helpers the message windows share.
class TestSmsQueue : public QObject {
    Q_OBJECT
    TestDb m_db;
    QTemporaryDir m_dir;
    std::unique_ptr<Tfm_DM> m_dm;
    db::Connection& con() { return m_dm->connection(); }
    // Counts over the same connection the queue uses, so rows of a transaction that is still open
    // are included.
    int queued() { return con().scalar("SELECT COUNT(*) FROM TSMSTASK").toInt(); }

private slots:
    void initTestCase() {
        if (!m_db.makeCopy())
            QSKIP("no template database");
        qputenv("JY_PROGRAM_DIR", m_dir.path().toUtf8());
        m_dm = signInAdmin(m_db.params());
        // The blanks around the name matter: the rows are expected to carry it without them, so
        // the queue has to trim it.
        m_dm->changeSession([&](Session& s) { s.UserName = QStringLiteral(" 管理员 "); });
    }

    void init() {
        // A slot that fixed the clock would otherwise pass its time on to the next one, and the
        // free-clock slot needs the server's real time.
        m_dm->clock().release();
        con().execute("DELETE FROM TSMSTASK");
    }

    void rowsCarryOneTimeAndSkipEmptyNumbers() {
        // The 456 milliseconds must be dropped on the way: 08:09:10.456 is expected back as
        // 08:09:10.
        const QDateTime at(QDate(2024, 3, 5), QTime(8, 9, 10, 456));
        m_dm->clock().fix(at);
        ScriptedMessages msgs;
        // Quotes, a comment mark and a second statement come back unchanged only if the text never
        // becomes part of the SQL.
        const QString quoted = QStringLiteral("王'五 的车 \"京A1\" -- ; DROP TABLE TSMSTASK");
        // Two of the four survive: the first with its number trimmed, and the last. A number of
        // blanks only and a null number are both skipped without making the batch fail.
        const auto outcome = SmsQueue::queue({{" 13800000001 ", QStringLiteral("第一条")},
                                              {"  ", QStringLiteral("无号码")},
                                              {QString(), QStringLiteral("空号码")},
                                              {"13800000002", quoted}});
        QCOMPARE(outcome, SmsQueue::Outcome::Queued);
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("写任务队列成功!")});
        // Ordering by AUTOID makes row 0 the first message and row 1 the fourth.
        const db::RowSet rows =
            con().select("SELECT PHONE,MSG,DTDATE,OPTNAME,SENDFLAG,SENDCOUNT,SENDDATE,MEMO FROM TSMSTASK ORDER BY AUTOID");
        QCOMPARE(rows.rowCount(), 2);
        QCOMPARE(rows.text(0, "PHONE"), QStringLiteral("13800000001"));
        QCOMPARE(rows.text(1, "MSG"), quoted);  // stored as typed
        for (int r = 0; r < 2; ++r) {
            QCOMPARE(rows.value(r, "DTDATE").toDateTime(), QDateTime(QDate(2024, 3, 5), QTime(8, 9, 10)));
            QCOMPARE(rows.text(r, "OPTNAME"), QStringLiteral("管理员"));
            QCOMPARE(rows.value(r, "SENDFLAG").toInt(), 0);
            QCOMPARE(rows.value(r, "SENDCOUNT").toInt(), 0);
            // An unsent row has NULL here, not an empty text or a zero date.
            QVERIFY(rows.isNull(r, rows.indexOf("SENDDATE")));
            QVERIFY(rows.isNull(r, rows.indexOf("MEMO")));
        }
        QVERIFY(!con().inTransaction());
    }

    void serverTimeIsReadOncePerBatch() {
        // The clock moves on a minute with every read: rows stamped by separate reads would differ.
        const QDateTime at(QDate(2024, 3, 5), QTime(8, 9, 10));
        m_dm->clock().fixStepping(at, 60);
        ScriptedMessages msgs;
        QCOMPARE(SmsQueue::queue([](SmsQueue::Batch& b) {
                     for (int i = 0; i < 3; ++i)
                         b.add(QString::number(1000 + i), "x");
                 }),
                 SmsQueue::Outcome::Queued);
        // With one read per row the stamps would be 08:09:10, 08:10:10 and 08:11:10, and DISTINCT
        // would return three rows instead of one.
        const db::RowSet rows = con().select("SELECT DISTINCT DTDATE FROM TSMSTASK");
        QCOMPARE(rows.rowCount(), 1);
        QCOMPARE(rows.value(0, 0).toDateTime(), at);
        QCOMPARE(m_dm->now(), at.addSecs(60));  // exactly one read for the batch of three
    }

    void freeClockStampsTheServerTimeToTheSecond() {
        ScriptedMessages msgs;
        // The stamp is cut to whole seconds and may lie before the moment of the call: at 10.900 s
        // it reads 10.000 s, which only a lower bound of 9.900 s admits. The upper bound needs no
        // such margin, since cutting never moves a time forward.
        const QDateTime before = con().serverNow().addSecs(-1);
        QCOMPARE(SmsQueue::queue({{"1000", "x"}, {"1001", "y"}}), SmsQueue::Outcome::Queued);
        const QDateTime after = con().serverNow();
        const db::RowSet rows = con().select("SELECT DISTINCT DTDATE FROM TSMSTASK");
        QCOMPARE(rows.rowCount(), 1);
        const QDateTime stamped = rows.value(0, 0).toDateTime();
        QCOMPARE(stamped.time().msec(), 0);
        QVERIFY2(stamped >= before && stamped <= after, qPrintable(stamped.toString(Qt::ISODateWithMs)));
    }

    void nothingToSendStillSucceeds() {
        ScriptedMessages msgs;
        // A batch in which every recipient is skipped, and one with no messages at all, both count
        // as queued and show the success text, though no row is written.
        QCOMPARE(SmsQueue::queue(QList<SmsQueue::Message>{{"", "a"}, {" ", "b"}}), SmsQueue::Outcome::Queued);
        QCOMPARE(SmsQueue::queue(QList<SmsQueue::Message>{}), SmsQueue::Outcome::Queued);
        QCOMPARE(msgs.texts(), (QStringList{QStringLiteral("写任务队列成功!"), QStringLiteral("写任务队列成功!")}));
        QCOMPARE(queued(), 0);
    }

    void failedInsertKeepsNothingOfTheBatch() {
        ScriptedMessages msgs;
        // The third number has 201 digits and its insert fails after two good ones. A count of 0
        // afterwards therefore shows that rows already written were taken back.
        const auto outcome = SmsQueue::queue({{"13800000001", "ok"}, {"13800000002", "ok"}, {QString(201, u'1'), "too long"}});
        QCOMPARE(outcome, SmsQueue::Outcome::WriteFailed);
        QCOMPARE(msgs.shown().size(), 1);
        QVERIFY(msgs.last().startsWith(QStringLiteral("对不起,写数据表失败\r\r")));
        QVERIFY(msgs.last().size() > QStringLiteral("对不起,写数据表失败\r\r").size());  // the server's reason follows
        QCOMPARE(queued(), 0);
        QVERIFY(!con().inTransaction());
    }

    void failedReadAndOtherFailuresRollBack() {
        struct Case {
            const char* name;
            std::function<void(SmsQueue::Batch&)> produce;
            SmsQueue::Outcome outcome;
            QString text;
        };
        // Each callback adds a row before it fails, so an empty table proves a rollback and not
        // merely that nothing was written. The second case throws an exception unrelated to the
        // database, which queue() must turn into an outcome and not let through.
        const QList<Case> cases = {
            {"read", [](SmsQueue::Batch& b) { b.add("1", "a"); b.read("SELECT MOBILE FROM NO_SUCH_TABLE"); },
             SmsQueue::Outcome::ReadFailed, QStringLiteral("对不起,读取数据表失败!")},
            {"other", [](SmsQueue::Batch& b) { b.add("1", "a"); throw std::runtime_error("bad"); },
             SmsQueue::Outcome::Failed, QStringLiteral("对不起,写任务队列失败!")},
        };
        for (const Case& c : cases) {
            // A new collector per case keeps the text of the previous failure out of the
            // comparison.
            ScriptedMessages msgs;
            QCOMPARE(SmsQueue::queue(c.produce), c.outcome);
            QCOMPARE(msgs.texts(), QStringList{c.text});
            QCOMPARE(queued(), 0);
            QVERIFY2(!con().inTransaction(), c.name);
        }
        // A read that works sees the batch's own rows (same transaction).
        ScriptedMessages msgs;
        // Starts at -1 so that a callback that never ran cannot be mistaken for a count of 0.
        int seen = -1;
        QCOMPARE(SmsQueue::queue([&](SmsQueue::Batch& b) {
                     b.add("1", "a");
                     seen = b.read("SELECT COUNT(*) FROM TSMSTASK").value(0, 0).toInt();
                 }),
                 SmsQueue::Outcome::Queued);
        QCOMPARE(seen, 1);
    }

    void openTransactionQueuesNothingAndSaysSo() {
        con().startTransaction();
        con().execute("INSERT INTO TSMSTASK (PHONE,MSG) VALUES ('9','caller')");
        ScriptedMessages msgs;
        // queue() does not join a transaction it did not start. The single row counted below is
        // the caller's own, and its disappearance after rollback() shows that nothing was
        // committed on the caller's behalf.
        QCOMPARE(SmsQueue::queue({{"1", "a"}}), SmsQueue::Outcome::Busy);
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("对不起,写任务队列失败!")});
        // The caller's transaction is left alone.
        QVERIFY(con().inTransaction());
        QCOMPARE(queued(), 1);
        con().rollback();
        QCOMPARE(queued(), 0);
    }

    void unreadableServerTimeQueuesNothing() {
        // With the connection closed the server time cannot be read. That happens before the
        // callback runs, so no message is even produced. The user sees the same text as for a
        // failed read; only the outcome tells the two apart.
        con().close();
        ScriptedMessages msgs;
        bool ran = false;
        QCOMPARE(SmsQueue::queue([&](SmsQueue::Batch&) { ran = true; }), SmsQueue::Outcome::TimeFailed);
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("对不起,读取数据表失败!")});
        QVERIFY(!ran);
        // The connection is shared, so it must be open again for the count here and for the next
        // init().
        con().open(m_db.params());
        QCOMPARE(queued(), 0);
    }

    void fillOnceReplacesTheFirstInAnyCase() {
        // Each entry holds text, placeholder, value and expected result. Only the first match is
        // replaced, whatever its case: "[CPH]与[cph]" becomes "京A1与[cph]". An empty value removes
        // the placeholder, and a text without one stays as it is.
        const QList<std::tuple<QString, QString, QString, QString>> cases = {
            {"[cph]号", "[cph]", "京A1", "京A1号"},
            {"[CPH]与[cph]", "[cph]", "京A1", "京A1与[cph]"},
            {"前[Cph]后", "[cph]", "", "前后"},
            {"无占位", "[cph]", "京A1", "无占位"},
            {"[gsm][gsm]", "[GSM]", "公司", "公司[gsm]"},
        };
        for (const auto& [text, ph, value, expected] : cases)
            QCOMPARE(SmsQueue::fillOnce(text, ph, value), expected);
    }

    void templatesKeepQuotesAndLineBreaks() {
        // The fourth text has real line breaks and the fifth a typed backslash followed by n. Both
        // must come back as they were, so the stored form has to keep the two apart.
        const QStringList texts = {QStringLiteral("普通文本"),
                                   QStringLiteral("it's '引号' ''两个''"),
                                   QStringLiteral("'整体在引号里'"),
                                   QStringLiteral("第一行\n第二行\n\n第四行"),
                                   QStringLiteral("反斜杠 C:\\new\\table 和 \\n 字样"),
                                   QStringLiteral("\"双引号\"")};
        for (const QString& t : texts) {
            SmsQueue::storeTemplate("TplTest", t);
            QCOMPARE(SmsQueue::storedTemplate("TplTest"), t);
            // An ini entry is a single line; a raw line break would cut the template off at that
            // point.
            const QString raw = IniFile().readString("SysSet", "TplTest");
            QVERIFY(!raw.contains(u'\n'));
        }
        // On disk: the quoted literal with doubled single quotes.
        SmsQueue::storeTemplate("TplTest", QStringLiteral("  it's  "));
        // The file is read directly because a round trip alone would not show the stored form. The
        // blanks around "it's" are gone, and its quote is doubled inside the enclosing pair.
        QFile f(IniFile::defaultPath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().contains("TplTest='it''s'"));
        // A value written by hand without quotes reads as it stands; a missing key is empty.
        IniFile().writeString("SysSet", "TplHand", "plain text");
        QCOMPARE(SmsQueue::storedTemplate("TplHand"), QStringLiteral("plain text"));
        QCOMPARE(SmsQueue::storedTemplate("TplMissing"), QString());
    }

    // Ends the sign-in while the database copy and the directory still exist. It is harmless when
    // initTestCase() skipped and m_dm was never set.
    void cleanupTestCase() { m_dm.reset(); }
};

QTEST_MAIN(TestSmsQueue)
#include "tst_smsqueue.moc"
