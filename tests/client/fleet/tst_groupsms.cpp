/*
 * Drives the two message windows, Tfm_CarSMS and Tfm_DriverSMS, as a user would: rows go in
 * through setRows(), text and recipient are set, and the buttons are clicked. ScriptedMessages
 * supplies the answer to the confirmation and records the messages shown. The results are then
 * read from the queue table TSMSTASK and from the stored templates. The tables and the settings
 * file are cleared before each test, so a window shows a template only if the same test stored
 * one.
 */
#include "client/fleet/GroupSms.h"
#include "common/IniFile.h"
#include "tests/support/ScriptedMessages.h"
#include "client/framework/SmsQueue.h"
#include "tests/support/TestDb.h"
#include "client/framework/Tfm_DM.h"
#include "tests/support/SignIn.h"

#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

// The group-message windows: recipients by the choice, rows without a number skipped,
// placeholders once each in any case, the stored templates (quotes, line breaks, two staff
// keys), and a batch that is queued whole or not at all.
class TestGroupSms : public QObject {
    Q_OBJECT
    TestDb m_db;
    QTemporaryDir m_dir;
    std::unique_ptr<Tfm_DM> m_dm;
    // The clock is fixed to this moment, so the time in the queued rows can be compared exactly.
    const QDateTime m_at{QDate(2024, 3, 5), QTime(9, 30, 15)};

    db::Connection& con() { return m_dm->connection(); }

    // Leaving out the due date passes an invalid QVariant, which is stored as null; the licence
    // test uses this for a person without an expiry date.
    qint64 person(const QString& code, const QString& name, const QVariant& mobile, const QVariant& due = {}) {
        return con()
            .select("INSERT INTO TDRIVER (CODE,NAME,MOBILE,DQRQ,SJFLAG) VALUES (?,?,?,?,1) RETURNING AUTOID",
                    {code, name, mobile, due})
            .int64(0, "AUTOID");
    }
    void car(const QString& plate, const QVariant& driver, const QVariant& owner, const QVariant& ownerMobile) {
        con().execute("INSERT INTO TCAR (CODE,DRIVERID,SSCZ,CZMOBILE) VALUES (?,?,?,?)", {plate, driver, owner, ownerMobile});
    }
    // The vehicle register's rows, the plates in `ticked` marked.
    db::RowSet carRows(const QStringList& ticked) {
        // Starting with a literal keeps the IN list valid SQL when nothing is ticked. Two plates
        // give ('',?,?), with the plates bound in the same order.
        QString marks = "''";
        QVariantList p;
        for (const QString& t : ticked) {
            marks += ",?";
            p << t;
        }
        // Returns unticked vehicles too, with SMS = 0, so the window has to do the filtering. The
        // left join keeps vehicles without a driver, whose name and phone come back null.
        return con().select("SELECT A.*,E.NAME DRIVERNAME,E.MOBILE DriverPhone,CASE WHEN A.CODE IN (" + marks +
                                ") THEN 1 ELSE 0 END AS SMS FROM TCAR A LEFT JOIN TDRIVER E ON A.DRIVERID=E.AUTOID ORDER BY A.AUTOID",
                            p);
    }
    // Ordered by key, that is in the order of queueing, because the tests compare rows by
    // position.
    db::RowSet sent() { return con().select("SELECT PHONE,MSG,DTDATE,OPTNAME,SENDFLAG,SENDCOUNT FROM TSMSTASK ORDER BY AUTOID"); }
    int sentCount() { return con().scalar("SELECT COUNT(*) FROM TSMSTASK").toInt(); }

private slots:
    void initTestCase() {
        if (!m_db.makeCopy())
            QSKIP("no template database");
        qputenv("JY_PROGRAM_DIR", m_dir.path().toUtf8());
        m_dm = signInAdmin(m_db.params());
        // Both names carry blanks at the edges, while the tests expect the operator and the
        // company name without them.
        m_dm->changeSession([&](Session& s) {
            s.UserName = QStringLiteral("调度员 ");
            s.CompanyName = QStringLiteral(" 景辕公司 ");
        });
        m_dm->clock().fix(m_at);
    }

    void init() {
        for (const char* t : {"TSMSTASK", "TCAR", "TDRIVER"})
            con().execute(QString("DELETE FROM ") + t);
        // Templates live in this file; one left over from an earlier test would appear in the next
        // window.
        QFile::remove(IniFile::defaultPath());
    }

    void ownersWithoutMobilesQueueNothingButSucceed() {
        // One null number and one of blanks only: both count as having no number.
        car("X1", {}, QStringLiteral("甲"), {});
        car("X2", {}, QStringLiteral("乙"), "  ");
        car("X3", {}, QStringLiteral("丙"), "13700000003");  // not ticked
        ScriptedMessages msgs;
        Tfm_CarSMS w;
        w.setRows(carRows({"X1", "X2"}));
        w.show();
        QCOMPARE(w.edt_SMS->toPlainText(), QString());
        QCOMPARE(w.recipient(), -1);  // none chosen at first
        w.edt_SMS->setPlainText(QStringLiteral("  车主[cz]您好  "));
        w.setRecipient(1);
        // The answer must be queued before the click, since the confirmation is asked and answered
        // while click() is still running.
        msgs.answer(true);
        w.btn_Save->click();
        // Having nobody to write to is not an error: the window reports success and closes
        // although the queue stays empty.
        QCOMPARE(msgs.texts(), (QStringList{QStringLiteral("请确认是否保存"), QStringLiteral("写任务队列成功!")}));
        QCOMPARE(sentCount(), 0);
        QCOMPARE(w.result(), int(QDialog::Accepted));
        // The template is stored without the outer blanks and with its placeholder still in place,
        // not with the text made for one recipient.
        QCOMPARE(SmsQueue::storedTemplate("CarSMS"), QStringLiteral("车主[cz]您好"));
    }

    void vehiclePlaceholdersOnceInAnyCase() {
        const qint64 d = person("D1", QStringLiteral(" 张三 "), "13900000001");
        car("C1", d, QStringLiteral("李四"), "13700000001");
        car("C2", {}, QStringLiteral("王五"), "13700000002");
        // Three placeholders are in mixed or upper case and two names occur twice. Only the first
        // occurrence is replaced whatever its case, so [cph] becomes C1 while the later [Cph]
        // stays as typed.
        const QString tpl = QStringLiteral("[JSY]/[cph]/[Cph]/[cz]/[gsm]/[GSM]");
        // A choice of recipient with the exact rows it should queue, in order.
        struct Case {
            int recipient;
            QList<QPair<QString, QString>> rows;  // phone, message
        };
        const QList<Case> cases = {
            {1, {{"13700000001", QStringLiteral("张三/C1/[Cph]/李四/景辕公司/[GSM]")},
                 {"13700000002", QStringLiteral("/C2/[Cph]/王五/景辕公司/[GSM]")}}},  // no driver: [jsy] empty
            {0, {{"13900000001", QStringLiteral("张三/C1/[Cph]/李四/景辕公司/[GSM]")}}},  // C2 has no driver's mobile
        };
        for (const Case& c : cases) {
            // Both cases run within one test function, where init() does not step in, so the queue
            // is emptied by hand.
            con().execute("DELETE FROM TSMSTASK");
            ScriptedMessages msgs;
            Tfm_CarSMS w;
            w.setRows(carRows({"C1", "C2"}));
            w.show();
            w.edt_SMS->setPlainText(tpl);
            w.setRecipient(c.recipient);
            msgs.answer(true);
            w.btn_Save->click();
            QCOMPARE(msgs.last(), QStringLiteral("写任务队列成功!"));
            const db::RowSet r = sent();
            QCOMPARE(r.rowCount(), c.rows.size());
            for (int i = 0; i < r.rowCount(); ++i) {
                QCOMPARE(r.text(i, "PHONE"), c.rows[i].first);
                QCOMPARE(r.text(i, "MSG"), c.rows[i].second);
                QCOMPARE(r.value(i, "DTDATE").toDateTime(), m_at);
                QCOMPARE(r.text(i, "OPTNAME"), QStringLiteral("调度员"));
                QCOMPARE(r.value(i, "SENDFLAG").toInt(), 0);
                QCOMPARE(r.value(i, "SENDCOUNT").toInt(), 0);
            }
        }
    }

    void checksBeforeQueueing() {
        car("V1", {}, {}, "13700000001");
        // Stored before the window exists, so that the window has something to show and a refused
        // save has something it could overwrite.
        SmsQueue::storeTemplate("CarSMS", QStringLiteral("旧模板"));
        ScriptedMessages msgs;
        Tfm_CarSMS w;
        w.setRows(carRows({"V1"}));
        w.show();
        QCOMPARE(w.edt_SMS->toPlainText(), QStringLiteral("旧模板"));
        QCOMPARE(w.lbl_Hint->text(),
                 QStringLiteral("短信内容替换词说明：驾驶员[jsy]；车牌号[cph]；车主[cz]；公司名[gsm]，字母两边的中括号不能少。"));
        // The number in the button's name is the value used by setRecipient(): 0 for the driver, 1
        // for the owner.
        QCOMPARE(w.rdo_SMS->findChild<QRadioButton*>("rdo_SMS0")->text(), QStringLiteral(" 给驾驶员发送"));
        QCOMPARE(w.rdo_SMS->findChild<QRadioButton*>("rdo_SMS1")->text(), QStringLiteral(" 给车主发送"));
        // Blanks and line breaks alone count as no content.
        w.edt_SMS->setPlainText("  \n ");
        w.btn_Save->click();
        // Comparing the whole list also proves that no confirmation was asked. The checks come in
        // a fixed order: content, recipient, then the question.
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("请录入短信内容")});
        w.edt_SMS->setPlainText(QStringLiteral("新模板"));
        w.btn_Save->click();
        QCOMPARE(msgs.last(), QStringLiteral("请选择发送对象"));
        w.setRecipient(1);
        msgs.answer(false);  // No: nothing happens
        w.btn_Save->click();
        QCOMPARE(msgs.last(), QStringLiteral("请确认是否保存"));
        QCOMPARE(sentCount(), 0);
        QVERIFY(w.isVisible());
        w.btn_Exit->click();
        QCOMPARE(w.result(), int(QDialog::Rejected));
        // The new text was typed but never confirmed, so leaving the window must not store it.
        QCOMPARE(SmsQueue::storedTemplate("CarSMS"), QStringLiteral("旧模板"));  // kept
    }

    void enterMakesANewLine() {
        Tfm_CarSMS w;
        w.show();
        w.edt_SMS->setFocus();
        w.edt_SMS->setPlainText("a");
        // Setting the text leaves the cursor at the start; without this move the new line would go
        // in front of the "a".
        w.edt_SMS->moveCursor(QTextCursor::End);
        QTest::keyClick(w.edt_SMS, Qt::Key_Return);
        QTest::keyClicks(w.edt_SMS, "b");
        QCOMPARE(w.edt_SMS->toPlainText(), QStringLiteral("a\nb"));
    }

    void templatesWithQuotesAndLineBreaksComeBack() {
        // Holds what could break on the way through SQL or the settings file: single and doubled
        // quotes, an empty line and a backslash before an n, which careless unescaping would turn
        // into a line break.
        const QString tpl = QStringLiteral("王'五 ''引号''\n第二行 C:\\new \"双\"\n\n末行'");
        person("Q1", QStringLiteral("王五"), "13800000001");
        // The first round saves the template; the second opens a new window and only checks what
        // it shows.
        for (int round = 0; round < 2; ++round) {
            ScriptedMessages msgs;
            Tfm_DriverSMS w;
            w.setRows(con().select("SELECT A.*,1 AS SMS FROM TDRIVER A"));
            w.show();
            if (round == 1) {
                QCOMPARE(w.edt_SMS->toPlainText(), tpl);  // as typed, after a "restart"
                break;
            }
            w.edt_SMS->setPlainText(tpl);
            msgs.answer(true);
            w.btn_Save->click();
            QCOMPARE(msgs.last(), QStringLiteral("写任务队列成功!"));
        }
        QCOMPARE(sent().text(0, "MSG"), tpl);
        // One line in the settings file.
        QFile f(IniFile::defaultPath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Counts the lines that start with the key, so a template with line breaks must still have
        // exactly one entry.
        int lines = 0;
        for (const QByteArray& l : f.readAll().split('\n'))
            if (l.startsWith("DriverSMS2="))
                ++lines;
        QCOMPARE(lines, 1);
    }

    void staffTemplatesAreKeptApart() {
        person("K1", QStringLiteral("甲"), "13800000001");
        const QString licence = QStringLiteral("驾照到期提醒[短信群发]");
        // One opening of the window: its caption (empty keeps the default), the template it should
        // show, and the text to save, where empty means only look.
        struct Step {
            QString caption;
            QString expectedShown;
            QString typed;
        };
        // The second step expects an empty window although the first has just saved a text. That
        // shows the caption selects the storage key; the last two steps show that neither save
        // overwrote the other.
        const QList<Step> steps = {
            {QString(), QString(), QStringLiteral("职员模板")},
            {licence, QString(), QStringLiteral("驾照模板")},
            {QString(), QStringLiteral("职员模板"), QString()},
            {licence, QStringLiteral("驾照模板"), QString()},
        };
        for (const Step& s : steps) {
            ScriptedMessages msgs;
            Tfm_DriverSMS w;
            QCOMPARE(w.windowTitle(), QStringLiteral("职员信息[短信群发]"));
            if (!s.caption.isEmpty())
                w.setWindowTitle(s.caption);
            w.setRows(con().select("SELECT A.*,1 AS SMS FROM TDRIVER A"));
            w.show();
            QCOMPARE(w.edt_SMS->toPlainText(), s.expectedShown);
            if (s.typed.isEmpty())
                continue;
            w.edt_SMS->setPlainText(s.typed);
            msgs.answer(true);
            w.btn_Save->click();
            QCOMPARE(msgs.last(), QStringLiteral("写任务队列成功!"));
        }
        // Read straight from the file to pin down which key belongs to which caption: DriverSMS2
        // for the default one, DriverSMS for the licence reminder.
        QCOMPARE(IniFile().readString("SysSet", "DriverSMS2"), QStringLiteral("职员模板"));
        QCOMPARE(IniFile().readString("SysSet", "DriverSMS"), QStringLiteral("驾照模板"));
    }

    void licenceRowsUseTheirCheckColumn() {
        person("L1", QStringLiteral("张三"), "13800000001", QDate(2024, 3, 5));
        person("L2", QStringLiteral("李四"), "13800000002");
        // The only row the query below leaves unmarked, so three people give two messages.
        person("L3", QStringLiteral("王五"), "13800000003", QDate(2024, 4, 1));
        ScriptedMessages msgs;
        Tfm_DriverSMS w;
        w.setWindowTitle(QStringLiteral("驾照到期提醒[短信群发]"));
        // Rows of the reminder: no SMS column, the mark is EDTCHECK.
        w.setRows(con().select("SELECT CASE WHEN A.CODE='L3' THEN 0 ELSE 1 END AS EDTCHECK,A.* FROM TDRIVER A ORDER BY A.AUTOID"));
        w.show();
        QCOMPARE(w.lbl_Hint->text(), QStringLiteral("短信内容替换词说明：姓名[xm]；驾照到期日[dqr]；公司名[gsm]，字母两边的中括号不能少。"));
        w.edt_SMS->setPlainText(QStringLiteral("[XM]的驾照[dqr]到期[xm] [gsm]"));
        msgs.answer(true);
        w.btn_Save->click();
        QCOMPARE(msgs.last(), QStringLiteral("写任务队列成功!"));
        const db::RowSet r = sent();
        QCOMPARE(r.rowCount(), 2);
        // The upper-case [XM] comes first and is replaced, so the later [xm] stays. A missing
        // expiry date, as in the next row, leaves nothing in place of [dqr].
        QCOMPARE(r.text(0, "MSG"), QStringLiteral("张三的驾照2024年03月05日到期[xm] 景辕公司"));
        QCOMPARE(r.text(1, "MSG"), QStringLiteral("李四的驾照到期[xm] 景辕公司"));
        QCOMPARE(r.text(1, "PHONE"), QStringLiteral("13800000002"));
    }

    void aFailedBatchLeavesNothingAndTheWindowOpen() {
        person("B1", "A", "13800000001");
        person("B2", "B", "13800000002");
        // A number too long for the queue makes the second insert fail.
        const db::RowSet rows = con().select(
            "SELECT A.NAME,A.DQRQ,1 AS SMS,CASE WHEN A.CODE='B2' THEN RPAD('1',250,'1') ELSE A.MOBILE END AS MOBILE "
            "FROM TDRIVER A ORDER BY A.AUTOID");
        SmsQueue::storeTemplate("DriverSMS2", QStringLiteral("旧"));
        ScriptedMessages msgs;
        Tfm_DriverSMS w;
        w.setRows(rows);
        w.show();
        w.edt_SMS->setPlainText(QStringLiteral("新"));
        msgs.answer(true);
        w.btn_Save->click();
        // Only the beginning is compared, because the rest of the message depends on the database
        // error.
        QVERIFY(msgs.last().startsWith(QStringLiteral("对不起,写数据表失败\r\r")));
        // The first row was valid on its own; an empty queue shows that it was taken back together
        // with the failed second one.
        QCOMPARE(sentCount(), 0);
        QVERIFY(w.isVisible());
        QCOMPARE(w.edt_SMS->toPlainText(), QStringLiteral("新"));
        // The new template is not stored when the batch fails, though the window keeps the typed
        // text for another try.
        QCOMPARE(SmsQueue::storedTemplate("DriverSMS2"), QStringLiteral("旧"));
        // Another write under way on the connection: nothing queued, and it is said.
        con().startTransaction();
        msgs.clear();
        msgs.answer(true);
        // These rows are all valid, so the transaction opened above is the only thing left that
        // can stop the batch.
        w.setRows(con().select("SELECT A.*,1 AS SMS FROM TDRIVER A"));
        w.btn_Save->click();
        QCOMPARE(msgs.last(), QStringLiteral("对不起,写任务队列失败!"));
        QVERIFY(w.isVisible());
        // Ends the transaction this test opened, so that it does not carry over into later work on
        // the shared connection.
        con().rollback();
        QCOMPARE(sentCount(), 0);
        QCOMPARE(SmsQueue::storedTemplate("DriverSMS2"), QStringLiteral("旧"));
    }

    // Releases the data module while the database copy and the directory it works with still
    // exist.
    void cleanupTestCase() { m_dm.reset(); }
};

// Needs the full widget application, since the tests show windows and send key presses.
QTEST_MAIN(TestGroupSms)
#include "tst_groupsms.moc"
