/*
 * Drives the two message windows and the dispatch editor against a copied database and compares
 * what ends up in TSMSTASK. initTestCase() signs in once and fixes the clock; init() then rebuilds
 * staff, guests, driver and empty templates before each data row, so the tests share m_dm but not
 * their records. A test hands a window the row built by row(), types a template, lines up the
 * answer to the confirmation and clicks save. queued() then shows who would be texted and with
 * what words.
 */
#include "client/dispatch/DispatchWindows.h"
#include "tests/client/dispatch/RequestFixture.h"
#include "tests/support/ScriptedMessages.h"
#include "tests/support/SignIn.h"
#include "client/framework/SmsQueue.h"
#include "tests/support/TestDb.h"
#include "client/dispatch/Tfm_CCGLEdit.h"
#include "client/dispatch/Tfm_CCSMS.h"
#include "client/framework/Tfm_DM.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <QtTest>

// The dispatch messages queued again from a saved dispatch: the passenger's and the driver's
// window, their stored templates, who is looked up where, and the dispatch window's "重发".
class TestDispatchSms : public QObject {
    Q_OBJECT
    TestDb m_db;
    // Members are destroyed in reverse order, so m_dm goes before this directory and the database
    // copy it works on. Keep m_dm declared after both.
    QTemporaryDir m_dir;
    std::unique_ptr<Tfm_DM> m_dm;
    db::Connection& con() { return m_dm->connection(); }
    RequestFixture fx() { return RequestFixture{con()}; }
    const QDateTime m_now{QDate(2026, 3, 31), QTime(10, 0)};

    // The row copy the dispatch window hands over.
    db::RowSet row(const QString& passenger, const QString& kind, const QVariant& driverId) {
        // WHERE 1=0 returns no record but still delivers the column list, so the row has the same
        // columns as the query, including the CARNO alias for the car's CODE.
        db::RowSet r = con().select(
            "SELECT A.*,B.CODE CARNO FROM TCCGL A LEFT JOIN TCAR B ON A.CARID=B.AUTOID WHERE 1=0");
        // Values go in by position, so each column must add exactly one value, in column order.
        // Columns the messages don't need get a null through the last branch; leaving them out
        // would shift the values after them.
        QVariantList values;
        for (const db::Column& c : r.columns()) {
            const QString n = c.name;
            if (n == "CARNO")
                values << QStringLiteral("京A1");
            else if (n == "USENAME")
                values << passenger;
            else if (n == "YCTYPE")
                values << kind;
            else if (n == "DRIVERID")
                values << driverId;
            else if (n == "DRIVERNAME")
                values << QStringLiteral("李四");
            else if (n == "DESTINATION")
                values << QStringLiteral("机场");
            else if (n == "DTDATE")
                values << QDateTime(QDate(2026, 4, 1), QTime(7, 30, 15));
            else
                values << QVariant();
        }
        r.appendRow(values);
        return r;
    }
    // Gives each queued message as "phone|text". Sorting by phone keeps the comparison independent
    // of the order of insertion.
    QStringList queued() {
        QStringList out;
        const db::RowSet r = con().select("SELECT PHONE,MSG FROM TSMSTASK ORDER BY PHONE");
        for (int i = 0; i < r.rowCount(); ++i)
            out << r.text(i, "PHONE") + u'|' + r.text(i, "MSG");
        return out;
    }
    qint64 m_driver = 0;

private slots:
    void initTestCase() {
        // A skip in initTestCase() skips the whole class, so without a template database no test
        // reaches the null m_dm.
        if (!m_db.makeCopy())
            QSKIP("no template database");
        qputenv("JY_PROGRAM_DIR", m_dir.path().toUtf8());
        registerDispatchWindows();
        m_dm = signInAdmin(m_db.params());
        m_dm->clock().fix(m_now);
        m_dm->changeSession([&](Session& s) { s.CompanyName = QStringLiteral("景辕公司"); });
    }

    // 张三 exists twice on purpose: as staff with 13800000001 and as guest with 13700000009. The
    // number in the queue therefore tells which table was searched.
    void init() {
        fx().clear();
        con().execute("DELETE FROM TGBXX");
        con().execute("INSERT INTO TDRIVER (CODE,NAME,MOBILE) VALUES ('S1','张三','13800000001')");
        con().execute("INSERT INTO TDRIVER (CODE,NAME,MOBILE,STOP) VALUES ('S2','停用者','13800000002',1)");
        con().execute("INSERT INTO TGBXX (CODE,NAME,MOBILE,STOP) VALUES ('G1','王总','13700000001',0)");
        con().execute("INSERT INTO TGBXX (CODE,NAME,MOBILE,STOP) VALUES ('G2','张三','13700000009',0)");
        // The key is generated by the database, so it is read back here for use as DRIVERID in the
        // rows.
        m_driver = con()
                       .select("INSERT INTO TDRIVER (CODE,NAME,MOBILE,SJFLAG) VALUES ('D1','李四','13900000001',1) RETURNING AUTOID")
                       .int64(0, "AUTOID");
        // Stored templates outlive a window, so both are emptied here. templateRoundTrip() relies
        // on the first window opening with an empty memo.
        SmsQueue::storeTemplate("YCRCCSMS", QString());
        SmsQueue::storeTemplate("SJCCSMS", QString());
    }

    // Who receives the message, and what it says.
    void recipients_data() {
        QTest::addColumn<bool>("toDriver");
        QTest::addColumn<QString>("passenger");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("withDriver");
        QTest::addColumn<QString>("templ");
        QTest::addColumn<QStringList>("texts");
        // [cph] stands twice in the template and only the first is replaced, hence "京A1[cph]" at
        // the end. The departure 07:30:15 is written as 07:30, without seconds.
        QTest::newRow("staff passenger among staff")
            << false << QStringLiteral("张三") << QStringLiteral("职员") << true << QStringLiteral("[jsy]([jsydh]) [ccsj] [cph][cph]")
            << QStringList{QStringLiteral("13800000001|李四(13900000001) 2026-04-01 07:30 京A1[cph]")};
        QTest::newRow("guest among guests") << false << QStringLiteral("张三") << QStringLiteral("贵宾") << true
                                            << QStringLiteral("[cph]") << QStringList{QStringLiteral("13700000009|京A1")};
        QTest::newRow("stopped staff never found") << false << QStringLiteral("停用者") << QStringLiteral("职员") << true
                                                   << QStringLiteral("[cph]") << QStringList{};
        // Two lookups meet here: the message goes to the driver's number, 13900000001, while
        // [ycrdh] takes 王总's number from TGBXX because the kind is 贵宾.
        QTest::newRow("driver, passenger's number from the guests")
            << true << QStringLiteral("王总") << QStringLiteral("贵宾") << true << QStringLiteral("接[ycr]([ycrdh])去[mdd]")
            << QStringList{QStringLiteral("13900000001|接王总(13700000001)去机场")};
        QTest::newRow("no driver: nothing queued") << true << QStringLiteral("张三") << QStringLiteral("职员") << false
                                                   << QStringLiteral("[cph]") << QStringList{};
    }
    void recipients() {
        QFETCH(bool, toDriver);
        QFETCH(QString, passenger);
        QFETCH(QString, kind);
        QFETCH(bool, withDriver);
        QFETCH(QString, templ);
        QFETCH(QStringList, texts);
        ScriptedMessages msgs;
        std::unique_ptr<Tfm_CCSMS> w(toDriver ? static_cast<Tfm_CCSMS*>(new Tfm_CCSMSSJ) : new Tfm_CCSMSYCR);
        // A null DRIVERID stands for a dispatch without a driver. The row still carries the name
        // 李四, so the driver's number must not be found through the name.
        w->setRows(row(passenger, kind, withDriver ? QVariant(m_driver) : QVariant()));
        w->show();
        QCOMPARE(w->windowTitle(), toDriver ? QStringLiteral("出车时短信通知驾驶员") : QStringLiteral("出车时短信通知用车人"));
        w->edt_Memo->setPlainText(templ);
        msgs.answer(true);
        w->btn_Save->click();
        // These two messages and the accepted result are expected in every data row, also where no
        // recipient is found. An empty queue is therefore visible only through queued().
        QCOMPARE(msgs.texts(), (QStringList{QStringLiteral("请确认是否保存"), QStringLiteral("写任务队列成功!")}));
        QCOMPARE(w->result(), int(QDialog::Accepted));
        QCOMPARE(queued(), texts);
        // The template is kept for the next dispatch.
        QCOMPARE(SmsQueue::storedTemplate(toDriver ? "SJCCSMS" : "YCRCCSMS"), templ);
    }

    // A template with a single quote comes back unchanged.
    void templateRoundTrip() {
        ScriptedMessages msgs;
        const QString templ = QStringLiteral("It's [cph], '出车' ''ok''\n第二行");
        {
            // The first window lives in its own block, so it is gone before the second one opens
            // and the text can only come back from storage. The second gets no row, as only its
            // memo is read.
            Tfm_CCSMSYCR w;
            w.setRows(row(QStringLiteral("张三"), QStringLiteral("职员"), m_driver));
            w.show();
            QCOMPARE(w.edt_Memo->toPlainText(), QString());
            w.edt_Memo->setPlainText(templ);
            msgs.answer(true);
            w.btn_Save->click();
        }
        Tfm_CCSMSYCR again;
        again.show();
        QCOMPARE(again.edt_Memo->toPlainText(), templ);
        // The text went out as it was typed: the storage form is undone once, on reading.
        QCOMPARE(queued(), QStringList{QStringLiteral("13800000001|It's 京A1, '出车' ''ok''\n第二行")});
    }

    void emptyOrDeclined() {
        ScriptedMessages msgs;
        Tfm_CCSMSYCR w;
        w.setRows(row(QStringLiteral("张三"), QStringLiteral("职员"), m_driver));
        w.show();
        // No answer is lined up for this click: with an empty memo the window only shows a notice
        // and never reaches the confirmation.
        w.btn_Save->click();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("请录入短信内容")});
        w.edt_Memo->setPlainText(QStringLiteral("[cph]"));
        msgs.answer(false);
        w.btn_Save->click();
        // The notice and the confirmation make two; a third text would be the success message.
        // Declining leaves the window open, the queue empty and the template unstored.
        QCOMPARE(msgs.texts().size(), 2);
        QVERIFY(w.isVisible());
        QCOMPARE(fx().count("TSMSTASK"), 0);
        QCOMPARE(SmsQueue::storedTemplate("YCRCCSMS"), QString());
    }

    // Inside a transaction of this workstation the window closes with OK and queues nothing.
    void insideATransaction() {
        ScriptedMessages msgs;
        Tfm_CCSMSSJ w;
        w.setRows(row(QStringLiteral("张三"), QStringLiteral("职员"), m_driver));
        w.show();
        w.edt_Memo->setPlainText(QStringLiteral("[cph]"));
        msgs.answer(true);
        // The transaction starts after the window is filled and shown, so only the save runs
        // inside it.
        con().startTransaction();
        w.btn_Save->click();
        con().rollback();
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(fx().count("TSMSTASK"), 0);
    }

    // "重发" of a saved dispatch opens the window with the dispatch's row; not while adding.
    void resendFromTheDispatch() {
        const qint64 car = fx().car(QStringLiteral("京A1"));
        const qint64 trip = con()
                                .select("INSERT INTO TCCGL (CARID,DTDATE,DRIVERID,USENAME,YCTYPE,DESTINATION) VALUES "
                                        "(?,?,?,'张三','职员','机场') RETURNING AUTOID",
                                        {car, m_now, m_driver})
                                .int64(0, "AUTOID");
        // The template is stored before the editor opens the message window, which loads it by
        // itself; the test types nothing into the memo.
        SmsQueue::storeTemplate("SJCCSMS", QStringLiteral("[ycr] [cph] [mdd] [ccsj]"));
        ScriptedMessages msgs;
        {
            Tfm_CCGLEdit adding;
            adding.show();
            // No timer is waiting to answer a window here. The exact message list at the end of
            // the test also proves that this click said nothing.
            adding.btn_ResendSJ->click();  // nothing opens for an unsaved dispatch
        }
        Tfm_CCGLEdit w;
        w.EditMode = Tfm_CCGLEdit::Edit;
        w.RecordKey = QString::number(trip);
        w.show();
        QString title;
        // The timer must be set before the click, because the click returns only once the message
        // window is closed. The lambda runs in that window's event loop, notes the title and
        // saves. If no such window is active, title stays empty and the comparison after the click
        // fails.
        QTimer::singleShot(0, this, [&] {
            auto* sms = qobject_cast<Tfm_CCSMS*>(QApplication::activeModalWidget());
            QVERIFY(sms);
            title = sms->windowTitle();
            msgs.answer(true);
            sms->btn_Save->click();
        });
        w.btn_ResendSJ->click();
        QCOMPARE(title, QStringLiteral("出车时短信通知驾驶员"));
        // Every part comes from the saved dispatch: passenger, car, destination, and the fixed
        // clock's 10:00 as departure. The recipient is the driver found by DRIVERID.
        QCOMPARE(queued(), QStringList{QStringLiteral("13900000001|张三 京A1 机场 2026-03-31 10:00")});
        QCOMPARE(msgs.texts(), (QStringList{QStringLiteral("请确认是否保存"), QStringLiteral("写任务队列成功!")}));
    }
};

// The class with Q_OBJECT sits in a .cpp file, so moc's output has to be included after it.
QTEST_MAIN(TestDispatchSms)
#include "tst_dispatchsms.moc"
