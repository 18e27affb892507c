/*
 * Drives the due-date message windows from record to queue against a copy of the template
 * database. Records are inserted with SQL, read back through DueSets::detail, ticked and handed to
 * a window whose save button is then clicked; the outcome is judged by the messages shown and the
 * rows in TSMSTASK. The tests share one signed-in connection with a fixed clock, one vehicle with
 * a driver and an owner, and one with neither. init() empties the record tables and removes the
 * settings file before each test function and each of its data rows.
 */
#include "client/framework/DatasetDef.h"
#include "client/boards/DueSets.h"
#include "client/fleet/DueSms.h"
#include "client/fleet/FleetWindows.h"
#include "common/IniFile.h"
#include "tests/support/ScriptedMessages.h"
#include "tests/support/SignIn.h"
#include "client/framework/SmsQueue.h"
#include "tests/support/TestDb.h"
#include "client/framework/Tfm_DM.h"
#include "client/framework/WindowRegistry.h"

#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using db::Decimal;

// The due-date message windows: the reminder centre's rows of one kind, one message per ticked
// item to the driver, the owner or the handler; placeholders once each in any case; the due
// date as written; templates kept with quotes and line breaks.
class TestDueSms : public QObject {
    Q_OBJECT
    TestDb m_db;
    // Stands in for the program directory through JY_PROGRAM_DIR, so it has to last as long as the
    // session does.
    QTemporaryDir m_dir;
    // Declared after m_db and m_dir, so it is destroyed before them and the connection closes
    // while the database copy still exists.
    std::unique_ptr<Tfm_DM> m_dm;
    // The fixed clock. Its seconds matter: queued rows must carry exactly this DTDATE.
    const QDateTime m_at{QDate(2024, 3, 10), QTime(9, 30, 15)};
    // Lies after every due date used below, the latest being 2024-06-30, so a row is never left
    // out for falling due too late.
    const QDate m_by{2024, 12, 31};
    // Keys of the shared rows, filled once in initTestCase(); init() leaves those rows alone.
    qint64 m_car = 0, m_bare = 0, m_feeItem = 0, m_incomeItem = 0, m_serviceKind = 0;

    db::Connection& con() { return m_dm->connection(); }
    // Takes a single INSERT without its own RETURNING clause, since one is appended to read the
    // new key back. It goes through select() because the statement yields a row.
    qint64 insert(const QString& sql, const QVariantList& p = {}) {
        return con().select(sql + QStringLiteral(" RETURNING AUTOID"), p).int64(0, QStringLiteral("AUTOID"));
    }
    // The reminder centre's rows of a kind, rows `ticks` ticked.
    db::RowSet rows(const QString& set, const QList<int>& ticks) {
        // `ticks` holds row positions in the order of this query, not record keys. A test with
        // several rows therefore depends on that order.
        const db::SqlWhere s = DueSets::detail(set, {}, m_by);
        const db::RowSet got = con().select(s.text, s.params);
        db::RowSet out(got.columns());
        const int check = got.indexOf(QStringLiteral("EDTCHECK"));
        for (int r = 0; r < got.rowCount(); ++r) {
            QVariantList v;
            // Only EDTCHECK is replaced, with 1 or 0; other columns pass through as read. With
            // ticks {0, 2} and three rows, the column becomes 1, 0, 1.
            for (int c = 0; c < got.columnCount(); ++c)
                v << (c == check ? QVariant(ticks.contains(r) ? 1 : 0) : got.value(r, c));
            out.appendRow(v);
        }
        return out;
    }
    // Null when the created window is not a DueSmsWindow, so callers test the result before they
    // use it.
    std::unique_ptr<DueSmsWindow> window(const QString& cls) {
        std::unique_ptr<DueSmsWindow> w(dynamic_cast<DueSmsWindow*>(Windows::create(cls)));
        return w;
    }
    // Ordered by key, so rows come back in the order they were queued and can be compared as a
    // list.
    db::RowSet sent() { return con().select(QStringLiteral("SELECT PHONE,MSG,DTDATE,OPTNAME FROM TSMSTASK ORDER BY AUTOID")); }
    // Queues `text` from a window of `cls` over `data` to `recipient`; returns the messages shown.
    QStringList queue(const QString& cls, const db::RowSet& data, const QString& text, int recipient) {
        ScriptedMessages msgs;
        auto w = window(cls);
        // The returned text matches no expected message, so the caller's comparison fails and
        // prints the class name.
        if (!w)
            return {QStringLiteral("no window ") + cls};
        w->setRows(data);
        w->show();
        // Set after show(), when a stored template is already in the box, so the test's text is
        // what gets sent.
        w->edt_SMS->setPlainText(text);
        w->setRecipient(recipient);
        // Answers the one question asked before saving, and must be in place before the click.
        msgs.answer(true);
        w->btn_Save->click();
        return msgs.texts();
    }

private slots:
    void initTestCase() {
        // A skip in initTestCase() skips the whole class, so a machine without the template
        // database reports no failures.
        if (!m_db.makeCopy())
            QSKIP("no template database");
        // Set before signing in, so that settings are looked up in the temporary directory from
        // the start.
        qputenv("JY_PROGRAM_DIR", m_dir.path().toUtf8());
        registerFleetWindows();
        m_dm = signInAdmin(m_db.params());
        m_dm->changeSession([&](Session& s) {
            s.UserName = QStringLiteral("调度员");
            // The blanks around this name, and around the driver's and the owner's below, are
            // deliberate: the expected messages hold the trimmed names.
            s.CompanyName = QStringLiteral(" 景辕公司 ");
        });
        m_dm->clock().fix(m_at);
        // A vehicle with its driver and owner; the staff named as handlers (two share a name).
        const qint64 drv = insert(QStringLiteral("INSERT INTO TDRIVER (CODE,NAME,MOBILE,SJFLAG,STOP,DEPTID) VALUES ('D1',' 张三 ','13900000001',1,0,-1)"));
        // The doubled quote is SQL escaping for O'Neil. An apostrophe in a handler's name must
        // survive the lookup of the number as well as the message text.
        insert(QStringLiteral("INSERT INTO TDRIVER (CODE,NAME,MOBILE,SJFLAG,STOP,DEPTID) VALUES ('H1','O''Neil','13600000001',0,0,-1)"));
        m_car = insert(QStringLiteral("INSERT INTO TCAR (CODE,STOP,DRIVERID,SSCZ,CZMOBILE) VALUES ('京A12345',0,?,' 李四 ','13700000001')"), {drv});
        // No driver, owner or owner's number: the case in which there is nobody to write to.
        m_bare = insert(QStringLiteral("INSERT INTO TCAR (CODE,STOP) VALUES ('京B00001',0)"));
        m_feeItem = insert(QStringLiteral("INSERT INTO TDICTIONARY (CCODE,CODE,NAME,STOP) VALUES ('011','91','路桥费',0)"));
        m_incomeItem = insert(QStringLiteral("INSERT INTO TDICTIONARY (CCODE,CODE,NAME,STOP) VALUES ('016','91','租车收入',0)"));
        m_serviceKind = insert(QStringLiteral("INSERT INTO TDICTIONARY (CCODE,CODE,NAME,STOP) VALUES ('009','91','小保养',0)"));
    }

    void init() {
        for (const char* t : {"TSMSTASK", "TNJGL", "TBXGL", "TFEE", "TSRGL", "TWXGL", "TCCGL"})
            con().execute(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        // Without this a stored template would carry over: templatesComeBackAsTyped() expects an
        // empty box for the income kind, whose template captionsHintsAndChoices() has stored.
        QFile::remove(IniFile::defaultPath());
    }

    void captionsHintsAndChoices_data() {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("hint");
        const QString common = QStringLiteral("短信内容替换词说明：驾驶员[jsy]；车牌号[cph]；车主[cz]；经手人[jsr]；公司名[gsm]；");
        QTest::newRow("insurance") << "Tfm_DQ_BXSMS" << "保险到期提醒[短信群发]" << "DQ_BXSMS"
                                   << common + "险种[xz]；保险公司[bxgs]\n到期日[dqr]，字母两边的中括号不能少。";
        QTest::newRow("maintenance") << "Tfm_DQ_BYSMS" << "保养到期提醒[短信群发]" << "DQ_BYSMS"
                                     << common + "修理厂[xlc]\n保养类别[bylb]；下次保养里程[xcbylc]；到期日[dqr]，字母两边的中括号不能少。";
        QTest::newRow("fees") << "Tfm_DQ_GFSMS" << "费用到期提醒[短信群发]" << "DQ_GFSMS"
                              << common + "收费单位[sfdw]\n费用项目[fyxm]；到期日[dqr]，字母两边的中括号不能少。";
        QTest::newRow("inspection") << "Tfm_DQ_NJSMS" << "年检到期提醒[短信群发]" << "DQ_NJSMS"
                                    << common + "车管所[cgs]\n到期日[dqr]，字母两边的中括号不能少。";
        QTest::newRow("income") << "Tfm_DQ_SRSMS" << "收入到期提醒[短信群发]" << "DQ_SRSMS"
                                << common + "付款人[fkr]\n收入项目[srxm]；到期日[dqr]，字母两边的中括号不能少。";
    }
    void captionsHintsAndChoices() {
        QFETCH(QString, cls);
        QFETCH(QString, caption);
        QFETCH(QString, key);
        QFETCH(QString, hint);
        QVERIFY(Windows::isAvailable(cls));
        // Stored before the window is created, so that the window can pick it up.
        SmsQueue::storeTemplate(key, QStringLiteral("上次的模板"));
        auto w = window(cls);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), caption);
        QCOMPARE(w->templateKey(), key);
        QCOMPARE(w->lbl_Hint->text(), hint);
        w->show();
        QCOMPARE(w->edt_SMS->toPlainText(), QStringLiteral("上次的模板"));
        // -1 means that no recipient is chosen yet; the user has to pick one.
        QCOMPARE(w->recipient(), -1);
        QStringList entries;
        // The digit in the button's name is the recipient number used by setRecipient(): 0 driver,
        // 1 owner, 2 handler.
        for (int i = 0; i < 3; ++i)
            entries << w->rdo_SMS->findChild<QRadioButton*>(QStringLiteral("rdo_SMS%1").arg(i))->text();
        QCOMPARE(entries, (QStringList{QStringLiteral(" 给驾驶员发送"), QStringLiteral(" 给车主发送"), QStringLiteral(" 给经手人发送")}));
        // The checks before anything is queued.
        ScriptedMessages msgs;
        // Blanks and line breaks alone count as no text. No recipient is chosen either, yet only
        // the text is complained about, which fixes the order of the two checks.
        w->edt_SMS->setPlainText(QStringLiteral(" \n "));
        w->btn_Save->click();
        w->edt_SMS->setPlainText(QStringLiteral("x"));
        w->btn_Save->click();
        QCOMPARE(msgs.texts(), (QStringList{QStringLiteral("请录入短信内容"), QStringLiteral("请选择发送对象")}));
        QCOMPARE(con().scalar(QStringLiteral("SELECT COUNT(*) FROM TSMSTASK")).toInt(), 0);
    }

    // Every placeholder of every kind, in capitals and twice: the first place only.
    void placeholdersOnceInAnyCase_data() {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("set");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // [cph] and [Cph] are the same placeholder, as are [GSM] and [gsm]. The first of each pair
        // is filled; the second stays in the message with its own capitals, as `filled` shows.
        const QString common = QStringLiteral("[JSY]/[cph]/[Cph]/[Cz]/[jsr]/[GSM]/[gsm]");
        const QString filled = QStringLiteral("张三/京A12345/[Cph]/李四/O'Neil/景辕公司/[gsm]");
        QTest::newRow("insurance") << "Tfm_DQ_BXSMS" << "dst_DQMX_BX" << common + "/[XZ]/[bxgs]/[Dqr]/[dqr]"
                                   << filled + QStringLiteral("/交强险/人保北京/2024年05月01日/[dqr]");
        QTest::newRow("inspection") << "Tfm_DQ_NJSMS" << "dst_DQMX_NJ" << common + "/[cgs]/[cgs]/[dqr]"
                                    << filled + QStringLiteral("/北京车管所/[cgs]/2024年06月30日");
        // The due date is worked out, not stored: 2024-01-31 plus one month has no 31st to land on
        // and becomes 2024年02月29日.
        QTest::newRow("fee, 31 Jan + 1 month") << "Tfm_DQ_GFSMS" << "dst_DQMX_GF" << common + "/[sfdw]/[FYXM]/[dqr]"
                                               << filled + QStringLiteral("/首发公司/路桥费/2024年02月29日");
        QTest::newRow("income, 31 Jan 2023 + 1 month") << "Tfm_DQ_SRSMS" << "dst_DQMX_SR" << common + "/[fkr]/[srxm]/[dqr]"
                                                       << filled + QStringLiteral("/某某公司/租车收入/2023年02月28日");
        QTest::newRow("maintenance by date") << "Tfm_DQ_BYSMS" << "dst_DQMX_BY" << common + "/[xlc]/[bylb]/[xcbylc]/[dqr]"
                                             << filled + QStringLiteral("/红星修理厂/小保养/12000/2024年04月15日");
    }
    void placeholdersOnceInAnyCase() {
        QFETCH(QString, cls);
        QFETCH(QString, set);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const QString handler = QStringLiteral(" O'Neil ");
        // Each data row inserts a record of all five kinds, so the check for exactly one row below
        // also shows that a set reads only its own kind.
        insert(QStringLiteral("INSERT INTO TBXGL (CARID,DTDATE,YXQX,MONEY,XZNAME,UNITNAME,HANDLER,NOTEFLAG) VALUES (?,'2023-05-01','2024-05-01',100,' 交强险 ','人保北京',?,0)"),
               {m_car, handler});
        insert(QStringLiteral("INSERT INTO TNJGL (CARID,DTDATE,YXQX,UNITNAME,HANDLER,NOTEFLAG) VALUES (?,'2023-06-30','2024-06-30','北京车管所',?,0)"),
               {m_car, handler});
        insert(QStringLiteral("INSERT INTO TFEE (CARID,DTDATE,TYPEID,MODE,AMOUT,UNITNAME,HANDLER,NOTEFLAG) VALUES (?,'2024-01-31',?,'周期付',1,'首发公司',?,0)"),
               {m_car, m_feeItem, handler});
        insert(QStringLiteral("INSERT INTO TSRGL (CARID,DTDATE,TYPEID,MODE,AMOUT,FKR,HANDLER,NOTEFLAG) VALUES (?,'2023-01-31',?,'周期收',1,'某某公司',?,0)"),
               {m_car, m_incomeItem, handler});
        insert(QStringLiteral("INSERT INTO TWXGL (CARID,DTDATE,FLAG,TYPEID,UNITNAME,DQDATE,XCBYLC,HANDLER,QCDATE,NOTEFLAG) "
                              "VALUES (?,'2024-01-15',1,?,'红星修理厂','2024-04-15',12000,?,'2024-01-16',0)"),
               {m_car, m_serviceKind, handler});
        const db::RowSet data = rows(set, {0});
        QCOMPARE(data.rowCount(), 1);
        // Recipient 0 is the driver, hence the number 13900000001 below.
        QCOMPARE(queue(cls, data, text, 0).last(), QStringLiteral("写任务队列成功!"));
        const db::RowSet r = sent();
        QCOMPARE(r.rowCount(), 1);
        QCOMPARE(r.text(0, QStringLiteral("PHONE")), QStringLiteral("13900000001"));
        QCOMPARE(r.text(0, QStringLiteral("MSG")), expected);
        QCOMPARE(r.value(0, QStringLiteral("DTDATE")).toDateTime(), m_at);
        QCOMPARE(r.text(0, QStringLiteral("OPTNAME")), QStringLiteral("调度员"));
    }

    // The three recipients; rows without a number and unticked rows are skipped.
    void recipients_data() {
        QTest::addColumn<int>("recipient");
        QTest::addColumn<QStringList>("phones");
        // Rows 0, 1 and 2 are ticked. Row 1 is the vehicle without driver or owner, so driver and
        // owner each get rows 0 and 2; row 2 names an unknown handler, so the handler gets rows 0
        // and 1. That makes two messages each time, and one number may be written to twice.
        QTest::newRow("driver") << 0 << QStringList{"13900000001", "13900000001"};
        QTest::newRow("owner") << 1 << QStringList{"13700000001", "13700000001"};
        QTest::newRow("handler") << 2 << QStringList{"13600000001", "13600000001"};
    }
    void recipients() {
        QFETCH(int, recipient);
        QFETCH(QStringList, phones);
        const QString ins = QStringLiteral("INSERT INTO TNJGL (CARID,DTDATE,YXQX,HANDLER,NOTEFLAG) VALUES (?,'2023-01-01','2024-01-01',?,0)");
        insert(ins, {m_car, QStringLiteral("O'Neil")});
        insert(ins, {m_bare, QStringLiteral("O'Neil")});   // no driver, no owner
        insert(ins, {m_car, QStringLiteral("无此人")});      // handler unknown
        insert(ins, {m_car, QStringLiteral("O'Neil")});    // not ticked
        const QStringList shown = queue(QStringLiteral("Tfm_DQ_NJSMS"), rows(QStringLiteral("dst_DQMX_NJ"), {0, 1, 2}),
                                        QStringLiteral("[cph]年检到期"), recipient);
        // Skipped rows are not reported: only the question and the success message appear.
        QCOMPARE(shown, (QStringList{QStringLiteral("请确认是否保存"), QStringLiteral("写任务队列成功!")}));
        const db::RowSet r = sent();
        QStringList got;
        for (int i = 0; i < r.rowCount(); ++i)
            got << r.text(i, QStringLiteral("PHONE"));
        QCOMPARE(got, phones);
    }

    void nobodyToWriteToStillSucceeds() {
        insert(QStringLiteral("INSERT INTO TBXGL (CARID,DTDATE,YXQX,MONEY,NOTEFLAG) VALUES (?,'2023-01-01','2024-01-01',1,0)"), {m_bare});
        const QStringList shown = queue(QStringLiteral("Tfm_DQ_BXSMS"), rows(QStringLiteral("dst_DQMX_BX"), {0}),
                                        QStringLiteral("车主您好"), 1);
        // An empty queue is no error, and the template is stored even though nothing was sent.
        QCOMPARE(shown.last(), QStringLiteral("写任务队列成功!"));
        QCOMPARE(sent().rowCount(), 0);
        QCOMPARE(SmsQueue::storedTemplate(QStringLiteral("DQ_BXSMS")), QStringLiteral("车主您好"));
    }

    void mileageOnlyServiceHasNoDate() {
        // The 8000 in SCLC reaches the service's XCBYLC of 8000, which makes the service due
        // although it has no DQDATE.
        insert(QStringLiteral("INSERT INTO TCCGL (CARID,DTDATE,CCLC,SCLC,SCDATE) VALUES (?,'2020-01-01 08:00:00',0,8000,'2020-01-01 18:00:00')"),
               {m_car});
        insert(QStringLiteral("INSERT INTO TWXGL (CARID,DTDATE,FLAG,XCBYLC,QCDATE,NOTEFLAG) VALUES (?,'2020-01-01',1,8000,'2020-01-02',0)"),
               {m_car});
        const db::RowSet data = rows(QStringLiteral("dst_DQMX_BY"), {0});
        QCOMPARE(data.rowCount(), 1);
        queue(QStringLiteral("Tfm_DQ_BYSMS"), data, QStringLiteral("[cph]里程[xcbylc]到期[dqr]。"), 1);
        // [dqr] is replaced by nothing and does not stay as a placeholder, so 到期 is followed
        // directly by the full stop.
        QCOMPARE(sent().text(0, QStringLiteral("MSG")), QStringLiteral("京A12345里程8000到期。"));
    }

    void templatesComeBackAsTyped() {
        insert(QStringLiteral("INSERT INTO TNJGL (CARID,DTDATE,YXQX,NOTEFLAG) VALUES (?,'2023-01-01','2024-01-01',0)"), {m_car});
        // Holds what a settings file or SQL text could damage: single, doubled and double quotes,
        // a backslash before n, an empty line and a quote at the very end.
        const QString tpl = QStringLiteral("王'五 ''引号''\n第二行 C:\\new \"双\"\n\n末行'");
        QCOMPARE(queue(QStringLiteral("Tfm_DQ_NJSMS"), rows(QStringLiteral("dst_DQMX_NJ"), {0}), tpl, 0).last(),
                 QStringLiteral("写任务队列成功!"));
        QCOMPARE(sent().text(0, QStringLiteral("MSG")), tpl);
        // A new window, so the text must come from storage and not from the first window's box.
        auto w = window(QStringLiteral("Tfm_DQ_NJSMS"));
        w->show();
        QCOMPARE(w->edt_SMS->toPlainText(), tpl);
        // Each kind keeps its own.
        auto other = window(QStringLiteral("Tfm_DQ_SRSMS"));
        other->show();
        QCOMPARE(other->edt_SMS->toPlainText(), QString());
    }

    void dueDatesMonthsLater_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QVariant>("months");
        QTest::addColumn<QDate>("due");
        QTest::newRow("31 Jan + 1, leap year") << QDate(2024, 1, 31) << QVariant(1) << QDate(2024, 2, 29);
        QTest::newRow("31 Jan + 1") << QDate(2023, 1, 31) << QVariant(1) << QDate(2023, 2, 28);
        QTest::newRow("31 Mar + 1") << QDate(2024, 3, 31) << QVariant(1) << QDate(2024, 4, 30);
        QTest::newRow("30 Nov + 3") << QDate(2023, 11, 30) << QVariant(3) << QDate(2024, 2, 29);
        // A null period or an invalid date gives an invalid due date, not the start date.
        QTest::newRow("no period") << QDate(2024, 1, 31) << QVariant() << QDate();
        QTest::newRow("no date") << QDate() << QVariant(2) << QDate();
    }
    void dueDatesMonthsLater() {
        QFETCH(QDate, date);
        QFETCH(QVariant, months);
        QFETCH(QDate, due);
        QCOMPARE(dueAfterMonths(date, months), due);
        // The database's ADDMONTH agrees.
        if (due.isValid())
            QCOMPARE(con().scalar(QStringLiteral("SELECT ADDMONTH(CAST(? AS DATE), ?) FROM RDB$DATABASE"), {date, months}).toDate(), due);
    }
};

// Supplies main() with the application object that widgets need. The moc include after it is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestDueSms)
#include "tst_duesms.moc"
