/*
 * Drives the maintenance editors as a user would and compares the messages shown and the rows left
 * in the database. One fixture, opened in initTestCase, holds the connection, the dictionary
 * entries and the reference rows that all the tests share. A test takes a vehicle of its own, gets
 * a visit either through the registration window or by a direct insert, opens an editor on it,
 * fills it, clicks a button and reads the tables back. The tests also share the trigger on TWXGL
 * that moves the vehicle's state, so a test that switches it off must leave it on.
 */
#include "tests/support/CheckedCast.h"
#include "client/framework/DetailGrid.h"
#include "client/framework/DetailLines.h"
#include "client/framework/Formats.h"
#include "tests/support/StateGuards.h"
#include "tests/client/records/RecordsFixture.h"
#include "client/records/Tfm_WXGL.h"
#include "client/records/Tfm_WXGLEditQC.h"
#include "tests/support/Typing.h"

#include <QAction>
#include <QCheckBox>
#include <QToolButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>

// The maintenance editors: registration and collection with the vehicle's state, the lines of
// a visit stored with it in one transaction, the number rules of the lines, removing a
// collection, and the editors opened for one vehicle.
class TestMaintEdit : public QObject {
    Q_OBJECT
    RecordsFixture f;
    // Counts up for the whole run and is never reset, so tests and data rows can't meet each
    // other's vehicles: the first plate is 京W00001, the second 京W00002.
    int m_plates = 0;
    // Key of the category that most collections type into edt_Type; stateThroughTheVisit compares
    // it with the stored TYPEID.
    qint64 m_repairType = 0;
    qint64 m_serviceType = 0;

    // Returns the key of the new TCAR row and writes the generated plate through the pointer,
    // which must not be null. The plate is needed as well as the key because the registration
    // window is filled by plate, while the checks read by key.
    qint64 freshVehicle(QString* plate, const QString& status = QStringLiteral("可用")) {
        *plate = QStringLiteral("京W%1").arg(++m_plates, 5, 10, QChar(u'0'));
        return f.vehicle(*plate, {}, {}, status);
    }
    // Trimmed, so that padding around the stored text can't make a comparison fail.
    QString status(qint64 car) { return f.con().scalar("SELECT STATUS FROM TCAR WHERE AUTOID=?", {car}).toString().trimmed(); }
    // Writes the state directly, past the editors and the rule on TWXGL, to put a vehicle into a
    // state its visits would not give it.
    void setStatus(qint64 car, const QString& s) { f.con().execute("UPDATE TCAR SET STATUS=? WHERE AUTOID=?", {s, car}); }
    // A visit at the workshop, as registration leaves it (the vehicle goes to "维修").
    qint64 openVisit(qint64 car, int flag = 0, const QString& pcode = DetailLines::newKey()) {
        // The insert alone changes the vehicle's state, so a test that wants another state has to
        // set it after this call. The default for pcode is evaluated at each call, which gives
        // every visit its own link code and keeps its lines apart from those of other visits.
        return f.insert("TWXGL", {{"CARID", car}, {"DTDATE", QDate(2024, 5, 10)}, {"UNITNAME", QStringLiteral("城东修理厂")},
                                  {"FLAG", flag}, {"PCODE", pcode}});
    }
    // The column name is pasted into the statement because a parameter can stand only for a value.
    // Callers pass literal names.
    QVariant column(qint64 visit, const char* c) {
        return f.con().scalar(QStringLiteral("SELECT %1 FROM TWXGL WHERE AUTOID=?").arg(QLatin1String(c)), {visit});
    }
    // Counts through the visit's current PCODE, so lines stored under another code are left out,
    // and a visit whose PCODE is null counts 0.
    int lineCount(qint64 visit) {
        return f.con().scalar("SELECT COUNT(*) FROM TWXMX M JOIN TWXGL V ON V.PCODE=M.PCODE WHERE V.AUTOID=?", {visit}).toInt();
    }
    // Gives null when the named field is not a line edit, for example a date box; those are
    // reached with findChild instead.
    static QLineEdit* edit(Tfm_BaseSingleEdit* e, const QString& name) { return qobject_cast<QLineEdit*>(e->field(name)); }

    // Opens a window on an existing record. Returns null when the class can't be created as a
    // single-record editor, so callers that go on to use the window depend on the name being
    // right.
    std::unique_ptr<Tfm_BaseSingleEdit> opened(const QString& cls, int mode, const QVariant& key) {
        std::unique_ptr<Tfm_BaseSingleEdit> e(qobject_cast<Tfm_BaseSingleEdit*>(Windows::create(cls)));
        if (!e)
            return e;
        // Mode and key go in before show(), so the window already has them when it appears. The
        // activation that follows matters for the typing helpers, since keyboard focus needs an
        // active window.
        e->EditMode = mode;
        e->RecordKey = key.toString();
        e->show();
        e->activateWindow();
        QTest::qWaitForWindowActive(e.get());
        return e;
    }
    // Same as opened(), but typed, so that tests reach gd_PJMX, lines() and btn_Delete directly.
    std::unique_ptr<Tfm_WXGLEditQC> collecting(qint64 visit) {
        auto e = opened(QStringLiteral("Tfm_WXGLEditQC"), Tfm_BaseSingleEdit::Edit, visit);
        // release() hands the window over to the narrower pointer, so it has one owner throughout.
        // A null from opened() passes through, because qobject_cast of null is null.
        return std::unique_ptr<Tfm_WXGLEditQC>(qobject_cast<Tfm_WXGLEditQC*>(e.release()));
    }
    // A registration filled as far as saving needs.
    std::unique_ptr<Tfm_BaseSingleEdit> registering(const QString& plate) {
        // Leaving the plate box already looks the vehicle up and may refuse it with a message, so
        // the caller needs its ScriptedMessages in place before this call. After a refusal the
        // editor still comes back, with an empty plate.
        auto e = newRecordEditor(QStringLiteral("Tfm_WXGLEdit"));
        if (!e)
            return e;
        QTest::qWaitForWindowActive(e.get());
        typing::typeAndLeave(edit(e.get(), "edt_Code"), plate);
        typing::typeAndLeave(edit(e.get(), "UNITNAME"), QStringLiteral("城东修理厂"));
        return e;
    }
    // Lines given as "item DJ SL GSF" ("-" for an empty value).
    static void addLines(Tfm_WXGLEditQC* e, const QStringList& lines) {
        // Values go through the grid's setCell, as input would, and each must be accepted.
        // QVERIFY2 returns only from this helper: the test is marked as failed, but its own
        // statements still run on.
        for (const QString& l : lines) {
            e->gd_PJMX->appendLine();
            const int n = e->lines().count() - 1;
            // Empty pieces are kept and only the first four count. "更换机油 12.5 4 30" gives item, DJ
            // 12.5, SL 4 and GSF 30, while "   1 1 1" gives three empty texts and GSF 1. A "-"
            // leaves the cell untouched, which is not the same as setting it to an empty text.
            const QStringList p = l.split(u' ');
            const char* cols[] = {"XMNAME", "DJ", "SL", "GSF"};
            for (int i = 0; i < 4 && i < p.size(); ++i)
                if (p[i] != QLatin1String("-"))
                    QVERIFY2(e->gd_PJMX->setCell(n, QLatin1String(cols[i]), p[i]), cols[i]);
        }
    }
    // Normalizing drops trailing zeros, so 80.00 from the database equals the expected "80". Null
    // becomes the word "null" to keep an absent amount apart from 0, a difference the number rules
    // rely on.
    static QString money(const QVariant& v) { return v.isNull() ? QStringLiteral("null") : Formats::toDecimal(v).normalized().toString(); }

private slots:
    // The moment given to open() is the "today" of the tests: registrations and collections that
    // name no date are expected to store 2024-05-15. A skip here skips every test of the class.
    void initTestCase() {
        if (!f.open(QDateTime(QDate(2024, 5, 15), QTime(9, 0))))
            QSKIP("no template database");
        // The texts typed into edt_Type must match these entries. The tests use the first for
        // visits with FLAG 0 and the second for those with FLAG 1.
        m_repairType = f.dictionary(QStringLiteral("009"), QStringLiteral("发动机维修"));
        m_serviceType = f.dictionary(QStringLiteral("012"), QStringLiteral("二级保养"));
        // An item that partsOfTheCatalogue reaches by typing only its beginning, 更换.
        f.dictionary(QStringLiteral("019"), QStringLiteral("更换机油"));
        // The one part of the catalogue. Its price is what partsOfTheCatalogue expects in DJ, and
        // twice it, 71, in CLF.
        f.insert("TPJ", {{"CODE", "PJ-001"}, {"NAME", QStringLiteral("机油滤清器")}, {"SPEC", "W719"}, {"DW", QStringLiteral("个")},
                         {"PRICE", "35.5"}, {"STOP", 0}});
        f.insert("TUNIT", {{"CODE", "U1"}, {"NAME", QStringLiteral("城东修理厂")}, {"STOP", 0}, {"CCODE", 1}});
    }

    // Registration by the vehicle's state: only an available vehicle goes to the workshop.
    void registration_data() {
        // An empty refusal means that the registration must succeed; registration() chooses its
        // branch by that.
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("available") << "可用" << "";
        QTest::newRow("out on a trip") << "出车" << "对不起,该车辆当前处于〖出车〗状态,不能维修保养!";
        QTest::newRow("already at the workshop") << "维修" << "对不起,该车辆当前处于〖维修〗状态,不能维修保养!";
        QTest::newRow("other") << "其它" << "对不起,该车辆当前处于〖其它〗状态,不能维修保养!";
    }
    // Runs one of two paths. A refused vehicle is turned away when the plate box is left, and
    // saving then stops at the missing plate; an available one is stored and its state moves to
    // 维修.
    void registration() {
        QFETCH(QString, before);
        QFETCH(QString, refusal);
        QString plate;
        const qint64 car = freshVehicle(&plate, before);
        // Has to exist before the editor is filled, since a refusal comes while typing and not at
        // the save.
        ScriptedMessages msgs;
        auto e = registering(plate);
        QVERIFY(e);
        if (!refusal.isEmpty()) {
            // Compared before any click on Save, which shows that the lookup of the plate gave the
            // message. It also empties the box and leaves CARID null, so the refused vehicle can't
            // be saved by pressing on.
            QCOMPARE(msgs.texts(), QStringList{refusal});
            QVERIFY(e->value("CARID").isNull());
            QCOMPARE(edit(e.get(), "edt_Code")->text(), QString());
            e->btn_Save->click();
            QCOMPARE(msgs.last(), QStringLiteral("对不起,车牌号不能为空!"));
            QCOMPARE(f.con().scalar("SELECT COUNT(*) FROM TWXGL WHERE CARID=?", {car}).toInt(), 0);
            QCOMPARE(status(car), before);
            return;
        }
        typing::typeAndLeave(edit(e.get(), "CAUSE"), QStringLiteral("异响"));
        e->btn_Save->click();
        QCOMPARE(msgs.texts(), QStringList{"操作成功!"});
        // FLAG and DTDATE were never typed: an unticked kind box is stored as 0 and the date
        // starts as today. The two collection dates stay null until they are given.
        const db::RowSet row = f.con().select("SELECT FLAG,DTDATE,PCODE,QCDATE,YJQCDATE,CAUSE FROM TWXGL WHERE CARID=?", {car});
        QCOMPARE(row.rowCount(), 1);
        QCOMPARE(row.value(0, "FLAG").toInt(), 0);
        QCOMPARE(row.value(0, "DTDATE").toDate(), QDate(2024, 5, 15));
        QVERIFY(row.value(0, "QCDATE").isNull());
        QVERIFY(row.value(0, "YJQCDATE").isNull());
        // The visit gets its link code at registration, in braces and upper case. The lines in
        // TWXMX are later tied to the visit by this text.
        QVERIFY2(QRegularExpression("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$")
                     .match(row.value(0, "PCODE").toString())
                     .hasMatch(),
                 qPrintable(row.value(0, "PCODE").toString()));
        QCOMPARE(status(car), QStringLiteral("维修"));
    }

    // The checks of a registration, in their order.
    void registrationChecks_data() {
        // Each row satisfies one more condition than the row before and leaves the later ones
        // broken, so the message shows which check comes first. "no vehicle" also lacks date and
        // workshop, yet only the plate is named.
        QTest::addColumn<bool>("vehicle");
        QTest::addColumn<bool>("date");
        QTest::addColumn<QString>("workshop");
        QTest::addColumn<QString>("message");
        QTest::newRow("no vehicle") << false << false << "" << "对不起,车牌号不能为空!";
        QTest::newRow("no date") << true << false << "" << "对不起,送修日期不能为空!";
        // Two spaces must count as empty, so the check can't be a plain comparison with an empty
        // text.
        QTest::newRow("blank workshop") << true << true << "  " << "对不起,修理厂不能为空!";
    }
    void registrationChecks() {
        QFETCH(bool, vehicle);
        QFETCH(bool, date);
        QFETCH(QString, workshop);
        QFETCH(QString, message);
        QString plate;
        const qint64 car = freshVehicle(&plate);
        ScriptedMessages msgs;
        auto e = newRecordEditor(QStringLiteral("Tfm_WXGLEdit"));
        QVERIFY(QTest::qWaitForWindowActive(e.get()));
        if (vehicle)
            typing::typeAndLeave(edit(e.get(), "edt_Code"), plate);
        // The date has to be cleared on purpose, because a new registration starts with one filled
        // in.
        if (!date)
            e->findChild<DateBox*>("dt_JFDate")->clear();
        e->setValue("UNITNAME", workshop);
        e->btn_Save->click();
        // Exactly one message: the checks stop at the first failure, the window stays open for
        // correction and nothing is stored.
        QCOMPARE(msgs.texts(), QStringList{message});
        QVERIFY(e->isVisible());
        QCOMPARE(f.con().scalar("SELECT COUNT(*) FROM TWXGL WHERE CARID=?", {car}).toInt(), 0);
    }

    // The database's state rule is switched on only where it was found off.
    void ruleActivation_data() {
        QTest::addColumn<bool>("offBefore");
        QTest::newRow("found off") << true;
        QTest::newRow("found on") << false;
    }
    // With the trigger off, a plain insert would leave the vehicle's state alone. The save must
    // therefore switch it on before it writes the visit, which the final state 维修 shows.
    void ruleActivation() {
        QFETCH(bool, offBefore);
        if (offBefore)
            f.con().execute("ALTER TRIGGER TWXGL_BI0 INACTIVE");
        QString plate;
        const qint64 car = freshVehicle(&plate);
        ScriptedMessages msgs;
        auto e = registering(plate);
        e->btn_Save->click();
        QCOMPARE(msgs.texts(), QStringList{"操作成功!"});
        // In Firebird's system table 0 means that the trigger is active and 1 that it is inactive.
        QCOMPARE(f.con().scalar("SELECT RDB$TRIGGER_INACTIVE FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME='TWXGL_BI0'").toInt(), 0);
        QCOMPARE(status(car), QStringLiteral("维修"));
    }

    // A connection whose account may not switch the rule on: the registration is refused with
    // the database's message and nothing is stored.
    void ruleActivationRefused() {
        // The connection changes hands twice: the owner switches the rule off and grants the
        // rights, the clerk tries to register, and the owner's connection reads the outcome.
        QString plate;
        const qint64 car = freshVehicle(&plate);
        f.con().execute("ALTER TRIGGER TWXGL_BI0 INACTIVE");
        // Whatever the checks find, later tests get the rule on and the owner's connection back.
        ScopedUndo restore([this] {
            // The undo can run at any point of the test, with the connection open as the clerk,
            // open as the owner, or closed. It always starts again as the owner, who may alter the
            // trigger.
            if (f.con().isOpen())
                f.con().close();
            f.con().open(f.db.params());
            f.con().execute("ALTER TRIGGER TWXGL_BI0 ACTIVE");
        });
        // A clerk reads and writes the records, but owns no table.
        for (const char* table : {"TWXGL", "TCAR", "TDICTIONARY"})
            f.con().execute(QStringLiteral("GRANT ALL ON %1 TO CLERK").arg(QLatin1String(table)));
        // A copy of the owner's parameters with only the user changed, so the clerk reaches the
        // same database. The grants had to be made before this switch, while the owner was
        // connected.
        db::ConnectionParams clerk = f.db.params();
        clerk.user = QStringLiteral("CLERK");
        f.con().close();
        f.con().open(clerk);
        ScriptedMessages msgs;
        {
            // The inner block destroys the editor before the connection it works on is closed.
            auto e = newRecordEditor(QStringLiteral("Tfm_WXGLEdit"));
            QVERIFY(QTest::qWaitForWindowActive(e.get()));
            // The record is filled directly instead of by typing, so the plate lookup plays no
            // part and the single message expected below belongs to the save.
            e->setValue("CARID", car);
            e->setValue("CARNO", plate);
            e->setValue("UNITNAME", QStringLiteral("城东修理厂"));
            e->btn_Save->click();
            QVERIFY(e->isVisible());
        }
        f.con().close();
        f.con().open(f.db.params());
        QVERIFY2(msgs.texts().size() == 1, qPrintable(msgs.texts().join(" | ")));
        // The size check demands text after the fixed beginning, so the reason given by the
        // database must reach the user.
        QVERIFY2(msgs.last().startsWith(QStringLiteral("对不起,启用新增触发器失败\r\r")) &&
                     msgs.last().size() > QStringLiteral("对不起,启用新增触发器失败\r\r").size(),
                 qPrintable(msgs.last()));
        QCOMPARE(f.con().scalar("SELECT COUNT(*) FROM TWXGL WHERE CARID=?", {car}).toInt(), 0);
        // Read before the undo runs: 1 shows that the failed attempt left the rule off.
        QCOMPARE(f.con().scalar("SELECT RDB$TRIGGER_INACTIVE FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME='TWXGL_BI0'").toInt(), 1);
    }

    // The kind box and the dates of an existing visit; a collected visit keeps its kind.
    void registrationEdit() {
        // Opens the same visit twice: first while it is still open, to change kind and date, then
        // after QCDATE has been set, when the kind box must be locked.
        QString plate;
        const qint64 car = freshVehicle(&plate);
        const qint64 visit = openVisit(car);
        // Gives the visit an expected date, so that clearing the box later has something to
        // remove.
        f.con().execute("UPDATE TWXGL SET YJQCDATE=? WHERE AUTOID=?", {QDate(2024, 5, 20), visit});
        ScriptedMessages msgs;
        {
            auto e = opened("Tfm_WXGLEdit", Tfm_BaseSingleEdit::Edit, visit);
            QVERIFY(edit(e.get(), "edt_Code")->isReadOnly());
            QCOMPARE(e->findChild<DateBox*>("dt_JFDate")->date(), QDate(2024, 5, 10));
            QCOMPARE(e->findChild<DateBox*>("dt_YJQC")->date(), QDate(2024, 5, 20));
            QVERIFY(e->findChild<QCheckBox*>("chk_Flag")->isEnabled());
            e->findChild<QCheckBox*>("chk_Flag")->setChecked(true);
            e->findChild<DateBox*>("dt_YJQC")->clear();
            e->btn_Save->click();
            QCOMPARE(msgs.texts(), QStringList{"操作成功!"});
        }
        QCOMPARE(column(visit, "FLAG").toInt(), 1);
        // A cleared date box must be stored as null, not keep the old 2024-05-20.
        QVERIFY(column(visit, "YJQCDATE").isNull());
        f.con().execute("UPDATE TWXGL SET QCDATE=? WHERE AUTOID=?", {QDate(2024, 5, 12), visit});
        auto e = opened("Tfm_WXGLEdit", Tfm_BaseSingleEdit::Edit, visit);
        QVERIFY(!e->findChild<QCheckBox*>("chk_Flag")->isEnabled());
    }

    // The number rules of the lines and the cost of the visit, from lines "item DJ SL GSF".
    void collectionNumbers_data() {
        // CLF is DJ times SL, JE is CLF plus GSF, and the visit's MONEY is the sum of JE. For
        // "更换机油 12.5 4 30" that is 50, then 80, then 80. The typed cost survives only when there
        // are no lines.
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("typedMoney");
        QTest::addColumn<QStringList>("clf");
        QTest::addColumn<QStringList>("je");
        QTest::addColumn<QString>("total");
        QTest::newRow("no lines keep the typed cost") << QStringList{} << "150.5" << QStringList{} << QStringList{} << "150.5";
        QTest::newRow("no lines, no cost") << QStringList{} << "" << QStringList{} << QStringList{} << "null";
        QTest::newRow("material and labour") << QStringList{"更换机油 12.5 4 30"} << "" << QStringList{"50"} << QStringList{"80"} << "80";
        QTest::newRow("lines replace a typed cost") << QStringList{"更换机油 12.5 4 30"} << "999" << QStringList{"50"} << QStringList{"80"}
                                                    << "80";
        // 0.333 × 3 must stay 0.999 in the line and in the visit; rounding to two places would
        // give 1.
        QTest::newRow("material unrounded") << QStringList{"更换机油 0.333 3 -"} << "" << QStringList{"0.999"} << QStringList{"0.999"}
                                            << "0.999";
        QTest::newRow("labour only") << QStringList{"更换机油 - - 20"} << "" << QStringList{"null"} << QStringList{"20"} << "20";
        // A price with no quantity gives CLF 0, whereas the row above, with neither of them,
        // leaves CLF null. Both still get a JE.
        QTest::newRow("price without quantity") << QStringList{"更换机油 8 - -"} << "" << QStringList{"0"} << QStringList{"0"} << "0";
        // 10 × 2 + 5 = 25 and 400 × 4 + 100.25 = 1700.25, together 1725.25, which replaces the
        // typed 1.
        QTest::newRow("two lines add up") << QStringList{"更换机油 10 2 5", "换轮胎 400 4 100.25"} << "1" << QStringList{"20", "1600"}
                                          << QStringList{"25", "1700.25"} << "1725.25";
    }
    void collectionNumbers() {
        QFETCH(QStringList, lines);
        QFETCH(QString, typedMoney);
        QFETCH(QStringList, clf);
        QFETCH(QStringList, je);
        QFETCH(QString, total);
        QString plate;
        const qint64 car = freshVehicle(&plate);
        const qint64 visit = openVisit(car);
        ScriptedMessages msgs;
        auto e = collecting(visit);
        typing::typeAndLeave(edit(e.get(), "edt_Type"), QStringLiteral("发动机维修"));
        if (!typedMoney.isEmpty())
            typing::typeAndLeave(edit(e.get(), "MONEY"), typedMoney);
        addLines(e.get(), lines);
        // Checked before the save: the amounts follow the cells as they are set and don't wait for
        // storing.
        for (int i = 0; i < lines.size(); ++i) {
            QCOMPARE(money(e->lines().value(i, "CLF")), clf[i]);
            QCOMPARE(money(e->lines().value(i, "JE")), je[i]);
        }
        // The footer counts lines even when there are none, as 合计:0条.
        QVERIFY(e->gd_PJMX->footerText().startsWith(QStringLiteral("合计:%1条").arg(lines.size())));
        e->btn_Save->click();
        QCOMPARE(msgs.texts(), QStringList{"操作成功!"});
        QCOMPARE(e->result(), int(QDialog::Accepted));
        QCOMPARE(money(column(visit, "MONEY")), total);
        QCOMPARE(lineCount(visit), lines.size());
        // Sorted by JE because the table promises no order of its own. A new data row therefore
        // has to list its je values in ascending order.
        const db::RowSet stored =
            f.con().select("SELECT M.CLF,M.JE FROM TWXMX M JOIN TWXGL V ON V.PCODE=M.PCODE WHERE V.AUTOID=? ORDER BY M.JE", {visit});
        for (int i = 0; i < stored.rowCount(); ++i)
            QCOMPARE(money(stored.value(i, "JE")), je[i]);
    }

    // The vehicle's state through registration, collection, a second collection ("修改取车"),
    // removal of the collection and deletion of the visit.
    void stateThroughTheVisit() {
        // One vehicle goes through the whole cycle, and each step starts from the state the step
        // before left, so the blocks can't be reordered. Each block closes its window before the
        // next one reads the visit afresh.
        QString plate;
        const qint64 car = freshVehicle(&plate);
        ScriptedMessages msgs;
        // The editor is a temporary that lives until the end of this statement, long enough for
        // the save, and is closed before the state is read.
        registering(plate)->btn_Save->click();
        QCOMPARE(status(car), QStringLiteral("维修"));
        const qint64 visit = f.con().scalar("SELECT AUTOID FROM TWXGL WHERE CARID=?", {car}).toLongLong();
        {
            auto e = collecting(visit);
            QCOMPARE(e->windowTitle(), QStringLiteral("维保取车"));
            // Nothing has been collected yet, so there is no collection to delete.
            QVERIFY(!e->btn_Delete->isEnabled());
            QVERIFY(!e->btn_Continue->isVisible());
            QCOMPARE(e->findChild<DateBox*>("dt_JFDate")->date(), QDate(2024, 5, 15));
            typing::typeAndLeave(edit(e.get(), "edt_Type"), QStringLiteral("发动机维修"));
            addLines(e.get(), {"更换机油 10 1 5"});
            e->btn_Save->click();
        }
        // No collection date was typed; the save took today's.
        QCOMPARE(column(visit, "QCDATE").toDate(), QDate(2024, 5, 15));
        QCOMPARE(column(visit, "TYPEID").toLongLong(), m_repairType);
        QCOMPARE(status(car), QStringLiteral("可用"));
        // Changing a collected visit does not look at the vehicle.
        setStatus(car, QStringLiteral("出车"));
        {
            auto e = collecting(visit);
            // The same window on a visit that already has a QCDATE: it is now a correction, with
            // its caption changed and removal allowed.
            QCOMPARE(e->windowTitle(), QStringLiteral("修改取车"));
            QVERIFY(e->btn_Delete->isEnabled());
            QCOMPARE(e->lines().count(), 1);
            typing::typeAndLeave(edit(e.get(), "QCMEMO"), QStringLiteral("已修好"));
            e->btn_Save->click();
        }
        QCOMPARE(column(visit, "QCMEMO").toString(), QStringLiteral("已修好"));
        // Saving a correction must not free the vehicle again, or a car that is out on a later
        // trip would turn up as available.
        QCOMPARE(status(car), QStringLiteral("出车"));
        // Removal needs an available vehicle.
        {
            auto e = collecting(visit);
            // The texts pile up from one action to the next, so the list is emptied where exactly
            // the new messages are compared.
            msgs.clear();
            e->btn_Delete->click();
            // The refusal comes in place of the confirmation, not after it.
            QCOMPARE(msgs.texts(), QStringList{"对不起,该车辆当前不是\"可用\"状态,\r\r不能删除其维保取车信息!"});
            QVERIFY(e->isVisible());
        }
        setStatus(car, QStringLiteral("可用"));
        {
            auto e = collecting(visit);
            msgs.clear();
            // Declining comes first and must leave the collection as it is; the same window then
            // accepts and removes it.
            msgs.answer(false);
            e->btn_Delete->click();
            QCOMPARE(msgs.texts(), QStringList{"请确认是否删除维保取车信息"});
            QVERIFY(!column(visit, "QCDATE").isNull());
            msgs.answer(true);
            e->btn_Delete->click();
            QCOMPARE(msgs.last(), QStringLiteral("删除维保取车信息成功!"));
            QCOMPARE(e->result(), int(QDialog::Accepted));
        }
        // Removal empties what the collection wrote but keeps the visit itself, which is open
        // again: its lines are gone and the vehicle is back at 维修.
        for (const char* c : {"QCDATE", "TYPEID", "MONEY", "QCMEMO", "WXLC", "XCBYLC", "DQDATE"})
            QVERIFY2(column(visit, c).isNull(), c);
        QCOMPARE(lineCount(visit), 0);
        QCOMPARE(status(car), QStringLiteral("维修"));
        // Deleting the visit still at the workshop frees the vehicle.
        f.con().execute("DELETE FROM TWXGL WHERE AUTOID=?", {visit});
        QCOMPARE(status(car), QStringLiteral("可用"));
    }

    // Lines inserted, changed and deleted with the visit.
    void linesStoredWithTheVisit() {
        // The second save mixes all three kinds of change: B is updated, C deleted and D inserted,
        // while A stays as it was.
        QString plate;
        const qint64 car = freshVehicle(&plate);
        const qint64 visit = openVisit(car);
        ScriptedMessages msgs;
        {
            auto e = collecting(visit);
            typing::typeAndLeave(edit(e.get(), "edt_Type"), QStringLiteral("发动机维修"));
            addLines(e.get(), {"A 1 1 -", "B 2 1 -", "C 3 1 -"});
            e->btn_Save->click();
        }
        QCOMPARE(lineCount(visit), 3);
        const QString pcode = column(visit, "PCODE").toString();
        {
            auto e = collecting(visit);
            QCOMPARE(e->lines().count(), 3);
            // The lines are found by name, so the test doesn't depend on the order in which they
            // load.
            int b = -1, c = -1;
            for (int i = 0; i < 3; ++i) {
                if (e->lines().value(i, "XMNAME") == QStringLiteral("B"))
                    b = i;
                if (e->lines().value(i, "XMNAME") == QStringLiteral("C"))
                    c = i;
            }
            // B is changed before C is removed, because a removal can shift the lines behind it
            // and make the index b point elsewhere.
            QVERIFY(e->gd_PJMX->setCell(b, "SL", "5"));
            e->gd_PJMX->goTo(c, "XMNAME");
            // The reply has to be set beforehand, since removeCurrentLine asks at once.
            msgs.answer(true);
            e->gd_PJMX->removeCurrentLine();
            QCOMPARE(msgs.last(), QStringLiteral("是否删除当前行"));
            QCOMPARE(msgs.shown().last().title, QStringLiteral("确认"));
            addLines(e.get(), {"D 4 1 1"});
            e->btn_Save->click();
            QCOMPARE(msgs.last(), QStringLiteral("操作成功!"));
        }
        const db::RowSet rows = f.con().select("SELECT XMNAME,SL,JE,PCODE,AUTOID FROM TWXMX WHERE PCODE=? ORDER BY XMNAME", {pcode});
        QStringList got;
        for (int i = 0; i < rows.rowCount(); ++i) {
            got << rows.text(i, "XMNAME") + u' ' + money(rows.value(i, "SL")) + u' ' + money(rows.value(i, "JE"));
            QVERIFY(rows.text(i, "AUTOID").startsWith(u'{'));
        }
        // B is 2 × 5 = 10 after the change and D is 4 × 1 + 1 = 5. With 1 for A the visit costs
        // 16, so the deleted C no longer counts.
        QCOMPARE(got, (QStringList{"A 1 1", "B 5 10", "D 1 5"}));
        QCOMPARE(money(column(visit, "MONEY")), QStringLiteral("16"));
    }

    // A visit without a link code takes its key as the code of its lines.
    void visitWithoutLinkCode() {
        QString plate;
        const qint64 car = freshVehicle(&plate);
        // Inserted by hand because openVisit always supplies a PCODE.
        const qint64 visit = f.insert("TWXGL", {{"CARID", car}, {"DTDATE", QDate(2024, 5, 10)}, {"UNITNAME", "X"}});
        ScriptedMessages msgs;
        auto e = collecting(visit);
        typing::typeAndLeave(edit(e.get(), "edt_Type"), QStringLiteral("发动机维修"));
        addLines(e.get(), {"A 1 1 -"});
        e->btn_Save->click();
        QCOMPARE(column(visit, "PCODE").toString(), QString::number(visit));
        // The count joins on PCODE, so 1 shows that the line carries the same new code as the
        // visit.
        QCOMPARE(lineCount(visit), 1);
    }

    // The checks before a collection, in their order; nothing is written after a refusal.
    void collectionChecks_data() {
        // Each row gives the kind of visit, the vehicle's state and the input, with either one
        // refusal or a successful save as the outcome.
        QTest::addColumn<int>("flag");
        QTest::addColumn<QString>("vehicleStatus");
        QTest::addColumn<QVariantMap>("typed");  // field → text
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("message");     // empty: saved
        using M = QVariantMap;
        const M type{{"edt_Type", QStringLiteral("发动机维修")}};
        const M service{{"edt_Type", QStringLiteral("二级保养")}};
        QTest::newRow("no category") << 0 << "维修" << M{} << QStringList{} << "对不起,维保类别不能为空!";
        QTest::newRow("vehicle not at the workshop") << 0 << "可用" << type << QStringList{}
                                                     << "对不起,该车辆当前不是维保状态,\r\r不能进行取车操作!";
        // The "-" leaves the item null though the numbers are given; the next row covers an item
        // set to an empty text. There the first line is valid, so the check has to go through all
        // the lines.
        QTest::newRow("line without item") << 0 << "维修" << type << QStringList{"- 0 0 0"} << "对不起,维保项目不能为空!";
        QTest::newRow("blank item") << 0 << "维修" << type << QStringList{"A 1 1 1", "   1 1 1"} << "对不起,维保项目不能为空!";
        M lower = service;
        lower.insert("WXLC", "5000");
        lower.insert("XCBYLC", "4000");
        QTest::newRow("next mileage below this one") << 1 << "维修" << lower << QStringList{}
                                                     << "对不起,下次保养里程不能小于本次保养里程!";
        M equal = service;
        equal.insert("WXLC", "5000");
        equal.insert("XCBYLC", "5000");
        // Equal mileages are accepted; only a lower next mileage, such as 4000 after 5000, is
        // refused.
        QTest::newRow("next mileage equal") << 1 << "维修" << equal << QStringList{} << "";
        M earlier = service;
        // One day before the collection date, which is the tests' today, 2024-05-15.
        earlier.insert("dt_XCBY", "2024-05-14");
        QTest::newRow("next date before collection") << 1 << "维修" << earlier << QStringList{}
                                                     << "对不起,下次保养日期不能小于本次保养日期!";
        M repair = type;
        repair.insert("WXLC", "5000");
        repair.insert("XCBYLC", "4000");
        // The same 5000 and 4000 that are refused for FLAG 1 go through here, because the
        // comparison applies only to service visits.
        QTest::newRow("repair visit has no next service") << 0 << "维修" << repair << QStringList{} << "";
    }
    void collectionChecks() {
        QFETCH(int, flag);
        QFETCH(QString, vehicleStatus);
        QFETCH(QVariantMap, typed);
        QFETCH(QStringList, lines);
        QFETCH(QString, message);
        QString plate;
        const qint64 car = freshVehicle(&plate);
        const qint64 visit = openVisit(car, flag);
        // Must follow openVisit, whose insert has just moved the vehicle to 维修 and would overwrite
        // a state set earlier.
        setStatus(car, vehicleStatus);
        ScriptedMessages msgs;
        auto e = collecting(visit);
        // The next-service fields show only for FLAG 1. isVisibleTo asks about the field relative
        // to the window, so the answer doesn't depend on the window being on screen.
        QCOMPARE(e->field("XCBYLC")->isVisibleTo(e.get()), flag == 1);
        QCOMPARE(e->field("dt_XCBY")->isVisibleTo(e.get()), flag == 1);
        // The map runs in key order, capitals first: WXLC, XCBYLC, dt_XCBY, edt_Type. Keys
        // beginning with dt_ name date boxes and are set as ISO dates; the others are typed as
        // text.
        for (auto it = typed.cbegin(); it != typed.cend(); ++it) {
            if (it.key().startsWith("dt_"))
                e->findChild<DateBox*>(it.key())->setDate(QDate::fromString(it.value().toString(), Qt::ISODate));
            else
                typing::typeAndLeave(edit(e.get(), it.key()), it.value().toString());
        }
        addLines(e.get(), lines);
        e->btn_Save->click();
        if (message.isEmpty()) {
            QCOMPARE(msgs.texts(), QStringList{"操作成功!"});
            QVERIFY(!column(visit, "QCDATE").isNull());
            if (flag == 0)
                QVERIFY(column(visit, "DQDATE").isNull());
            return;
        }
        // After a refusal the window stays open and neither the visit nor the valid lines of the
        // input are stored.
        QCOMPARE(msgs.texts(), QStringList{message});
        QVERIFY(e->isVisible());
        QVERIFY(column(visit, "QCDATE").isNull());
        QCOMPARE(lineCount(visit), 0);
    }

    // A repair visit shows no next-service fields, and saving its collection keeps a date
    // that was stored with it (by an import or an earlier program).
    void repairVisitKeepsNextDate() {
        // The hidden fields must not be taken for emptied ones. In registrationEdit a date the
        // user clears becomes null, but here the user never saw the box, so the stored value has
        // to survive.
        QString plate;
        const qint64 car = freshVehicle(&plate);
        const qint64 visit = openVisit(car, 0);
        // Written directly, since the collection window offers no next-service fields for a visit
        // with FLAG 0.
        f.con().execute("UPDATE TWXGL SET DQDATE=?, XCBYLC=? WHERE AUTOID=?", {QDate(2024, 11, 30), 9000, visit});
        setStatus(car, QStringLiteral("维修"));
        ScriptedMessages msgs;
        auto e = collecting(visit);
        QVERIFY(!e->field("dt_XCBY")->isVisibleTo(e.get()));
        typing::typeAndLeave(edit(e.get(), "edt_Type"), QStringLiteral("发动机维修"));
        e->btn_Save->click();
        QCOMPARE(msgs.texts(), QStringList{"操作成功!"});
        QCOMPARE(column(visit, "DQDATE").toDate(), QDate(2024, 11, 30));
        QCOMPARE(Formats::toDecimal(column(visit, "XCBYLC")), db::Decimal::fromInt(9000));
    }

    // A collection the database refuses writes neither the visit nor any line.
    void refusedCollectionWritesNothing() {
        QString plate;
        const qint64 car = freshVehicle(&plate);
        const qint64 visit = openVisit(car);
        const QString taken = DetailLines::newKey();
        // The key is used up by a line under a foreign PCODE, so it clashes on insert but never
        // counts as a line of this visit.
        f.insert("TWXMX", {{"AUTOID", taken}, {"PCODE", "{OTHER}"}, {"XMNAME", "X"}});
        ScriptedMessages msgs;
        auto e = collecting(visit);
        typing::typeAndLeave(edit(e.get(), "edt_Type"), QStringLiteral("发动机维修"));
        addLines(e.get(), {"A 1 1 1", "B 1 1 1"});
        // Only the second line clashes. The first could be stored by itself, so a count of 0
        // afterwards shows that the whole save was undone.
        e->lines().setValue(1, "AUTOID", taken);  // a key another line holds
        e->btn_Save->click();
        QCOMPARE(msgs.texts().size(), 1);
        QVERIFY2(msgs.last().startsWith(QStringLiteral("写数据表失败,\r")), qPrintable(msgs.last()));
        // Rejected is also the result of a dialog that was never accepted: the failed save must
        // not close the window as a success.
        QCOMPARE(e->result(), int(QDialog::Rejected));
        QVERIFY(column(visit, "QCDATE").isNull());
        QVERIFY(column(visit, "TYPEID").isNull());
        QCOMPARE(lineCount(visit), 0);
        QCOMPARE(status(car), QStringLiteral("维修"));
    }

    // Stored together or not at all: after a failed store the record and the lines are as
    // before, so a second store writes everything.
    void masterDetailRollback() {
        // Tests the storing itself without a window: an EditRecord for the visit, DetailLines for
        // its lines, and saveWithLines, which writes both in one transaction and throws when the
        // database refuses.
        QString plate;
        const qint64 car = freshVehicle(&plate);
        const qint64 visit = openVisit(car);
        const QString taken = DetailLines::newKey();
        f.insert("TWXMX", {{"AUTOID", taken}, {"PCODE", "{OTHER2}"}, {"XMNAME", "X"}});
        EditRecord visitRow(Datasets::get("dst_WXGLEditQC"));
        visitRow.load(f.con(), QString::number(visit));
        DetailLines lines = DetailLines(Datasets::get("dst_WXPJ"), "PCODE");
        // Loaded by the visit's own link code; there are no lines yet, so both lines below are
        // new.
        lines.load(f.con(), visitRow.value("PCODE"));
        visitRow.setValue("QCMEMO", "first");
        const int a = lines.append();
        lines.setValue(a, "XMNAME", "A");
        const int b = lines.append();
        lines.setValue(b, "XMNAME", "B");
        lines.setValue(b, "AUTOID", taken);
        QVERIFY_THROWS_EXCEPTION(db::DbError, saveWithLines(f.con(), visitRow, lines, "PCODE"));
        // The failure must also end the transaction, or the next store on this shared connection
        // would run inside the broken one.
        QVERIFY(!f.con().inTransaction());
        QVERIFY(column(visit, "QCMEMO").isNull());
        // The marks of what has changed must outlive the failure. If they were cleared, the second
        // store would find nothing to write and the input would be lost without a message.
        QVERIFY(lines.isChanged());
        QVERIFY(visitRow.isTouched("QCMEMO"));
        // Only the clashing key is replaced; everything else is stored from what the objects still
        // hold.
        lines.setValue(b, "AUTOID", DetailLines::newKey());
        saveWithLines(f.con(), visitRow, lines, "PCODE");
        QCOMPARE(column(visit, "QCMEMO").toString(), QStringLiteral("first"));
        QCOMPARE(lineCount(visit), 2);
        // The marks go only after a successful store, so a further save would not insert the lines
        // again.
        QVERIFY(!lines.isChanged());
    }

    // A part of the catalogue fills its line; text that names no part stays as typed.
    void partsOfTheCatalogue() {
        QString plate;
        const qint64 car = freshVehicle(&plate);
        const qint64 visit = openVisit(car);
        ScriptedMessages msgs;
        auto e = collecting(visit);
        // The item is typed as 更换 and ends up as the dictionary's 更换机油. The quantity 2 is in place
        // before the part is chosen, so the price alone completes the amount.
        addLines(e.get(), {"更换 - 2 -"});
        // The code brings name, specification, unit and price with it, and CLF follows as 35.5 × 2
        // = 71.
        QVERIFY(e->gd_PJMX->setCell(0, "PJCODE", "PJ-001"));
        QCOMPARE(e->lines().value(0, "XMNAME").toString(), QStringLiteral("更换机油"));
        QCOMPARE(e->lines().value(0, "PJNAME").toString(), QStringLiteral("机油滤清器"));
        QCOMPARE(e->lines().value(0, "PJSPEC").toString(), QStringLiteral("W719"));
        QCOMPARE(e->lines().value(0, "PJDW").toString(), QStringLiteral("个"));
        QCOMPARE(money(e->lines().value(0, "DJ")), QStringLiteral("35.5"));
        QCOMPARE(money(e->lines().value(0, "CLF")), QStringLiteral("71"));
        addLines(e.get(), {"自带 - - -"});
        // An unknown name is accepted without a message: it stays in PJNAME, PJCODE remains null
        // and the item is not touched.
        QVERIFY(e->gd_PJMX->setCell(1, "PJNAME", QStringLiteral("无此配件")));
        QCOMPARE(e->lines().value(1, "PJNAME").toString(), QStringLiteral("无此配件"));
        QCOMPARE(e->lines().value(1, "XMNAME").toString(), QStringLiteral("自带"));
        QVERIFY(e->lines().value(1, "PJCODE").isNull());
        // The material cost is computed, never typed.
        QVERIFY(!e->gd_PJMX->setCell(1, "CLF", "5"));
        QVERIFY(msgs.texts().isEmpty());
    }

    // Typing into a cell as a user does: Enter stores the cell and stays in the grid (the
    // form's Enter-as-Tab does not take it); a chooser cell has its button; "增加行" only while
    // the visit is edited.
    void typingIntoTheGrid() {
        QString plate;
        const qint64 car = freshVehicle(&plate);
        const qint64 visit = openVisit(car);
        ScriptedMessages msgs;
        auto e = collecting(visit);
        e->gd_PJMX->findChild<QAction*>("act_AddLine")->trigger();
        QCOMPARE(e->lines().count(), 1);
        QTableView* view = e->gd_PJMX->view();
        // The binding named column hides the helper of the same name inside this loop, so the
        // stored visit can't be read with it here.
        for (const auto& [column, text] : {std::pair{"XMNAME", "更换机油"}, std::pair{"DJ", "7.5"}, std::pair{"SL", "2"}}) {
            // The third argument opens the cell's editor, which the next line needs: indexWidget
            // gives null for a cell that is not being edited.
            e->gd_PJMX->goTo(0, QLatin1String(column), true);
            QWidget* editor = view->indexWidget(view->currentIndex());
            QVERIFY2(editor, column);
            QCOMPARE(editor->findChild<QToolButton*>("btn_Cell") != nullptr, QLatin1String(column) == QLatin1String("XMNAME"));
            // A plain cell's editor is the line edit itself; a chooser cell wraps one together
            // with its button, so it has to be looked up inside.
            auto* box = qobject_cast<QLineEdit*>(editor) ? qobject_cast<QLineEdit*>(editor) : editor->findChild<QLineEdit*>();
            box->setFocus();
            box->setText(QString::fromUtf8(text));
            QTest::keyClick(box, Qt::Key_Return);
            QCoreApplication::processEvents();  // a plain cell closes from the event loop
            // Enter must close the editor and leave the focus on the grid, which is what lets the
            // next round go on in the same line.
            QVERIFY2(view->hasFocus(), column);
            QVERIFY2(!view->indexWidget(view->currentIndex()), column);
        }
        QCOMPARE(e->lines().value(0, "XMNAME").toString(), QStringLiteral("更换机油"));
        // 7.5 × 2 = 15, and with no labour yet JE is 15 as well.
        QCOMPARE(money(e->lines().value(0, "CLF")), QStringLiteral("15"));
        QCOMPARE(money(e->lines().value(0, "JE")), QStringLiteral("15"));
        // A line typed into and not yet left is stored by the save.
        e->gd_PJMX->goTo(0, "GSF", true);
        auto* gsf = qobject_cast<QLineEdit*>(view->indexWidget(view->currentIndex()));
        QVERIFY(gsf);
        // No Enter follows. The text is still only in the cell's editor when the focus goes to
        // edt_Type, and it has to reach the line all the same: 15 + 5 = 20 in MONEY.
        gsf->setText("5");
        typing::typeAndLeave(edit(e.get(), "edt_Type"), QStringLiteral("发动机维修"));
        e->btn_Save->click();
        QCOMPARE(msgs.texts(), QStringList{"操作成功!"});
        QCOMPARE(money(column(visit, "MONEY")), QStringLiteral("20"));
        auto v = opened("Tfm_WXGLView", Tfm_BaseSingleEdit::View, visit);
        auto* grid = checkedCast<Tfm_WXGLView>(v.get())->gd_PJMX;
        // In the view the action must have no effect, so the line count stays 1, and setCell
        // refuses as well.
        grid->findChild<QAction*>("act_AddLine")->trigger();
        QCOMPARE(checkedCast<Tfm_WXGLView>(v.get())->lines().count(), 1);
        QVERIFY(!grid->setCell(0, "XMNAME", "X"));
    }

    // The line grid keeps its column widths from one opening to the next, per window.
    void lineGridLayoutKept() {
        QString plate;
        const qint64 car = freshVehicle(&plate);
        const qint64 visit = openVisit(car);
        ScriptedMessages msgs;
        int before = 0;
        {
            auto e = collecting(visit);
            // The starting width is read instead of assumed, so the test works with whatever
            // default the grid has.
            before = e->gd_PJMX->view()->columnWidth(1);
            e->gd_PJMX->view()->setColumnWidth(1, before + 37);
            e->btn_Exit->click();
        }
        QCOMPARE(collecting(visit)->gd_PJMX->view()->columnWidth(1), before + 37);
        auto v = opened("Tfm_WXGLView", Tfm_BaseSingleEdit::View, visit);
        // The view has a grid of the same make but must still show the starting width, which shows
        // that the layout is kept for each window separately.
        QCOMPARE(checkedCast<Tfm_WXGLView>(v.get())->gd_PJMX->view()->columnWidth(1), before);
    }

    // Opened for one vehicle by another window (through its typed options): registration with the
    // vehicle fixed, collection on the vehicle's visit still at the workshop.
    void forVehicle() {
        // With forVehicle set, recordKey holds the key of the vehicle and not of a visit.
        // Registration uses it to fill and lock the plate; collection uses it to find the visit
        // that is still open.
        QString plate;
        const qint64 car = freshVehicle(&plate);
        ScriptedMessages msgs;
        {
            std::unique_ptr<Tfm_BaseSingleEdit> e(qobject_cast<Tfm_BaseSingleEdit*>(Windows::create("Tfm_WXGLEdit")));
            // The options go in before show(), just as mode and key do in opened().
            e->applyOptions({.mode = EditorOptions::Add, .recordKey = QString::number(car), .forVehicle = true, .vehiclePlate = plate});
            e->show();
            QVERIFY(QTest::qWaitForWindowActive(e.get()));
            QCOMPARE(edit(e.get(), "edt_Code")->text(), plate);
            QVERIFY(edit(e.get(), "edt_Code")->isReadOnly());
            typing::typeAndLeave(edit(e.get(), "UNITNAME"), QStringLiteral("城东修理厂"));
            e->btn_Save->click();
            QCOMPARE(msgs.texts(), QStringList{"操作成功!"});
        }
        const qint64 visit = f.con().scalar("SELECT AUTOID FROM TWXGL WHERE CARID=?", {car}).toLongLong();
        std::unique_ptr<Tfm_BaseSingleEdit> e(qobject_cast<Tfm_BaseSingleEdit*>(Windows::create("Tfm_WXGLEditQC")));
        e->applyOptions({.recordKey = QString::number(car), .forVehicle = true, .vehiclePlate = plate});
        e->show();
        QVERIFY(QTest::qWaitForWindowActive(e.get()));
        // The editor was given the vehicle's key but must end up on the visit's.
        QCOMPARE(e->record().key().toLongLong(), visit);
        QCOMPARE(edit(e.get(), "edt_Code")->text(), plate);
        QCOMPARE(e->windowTitle(), QStringLiteral("维保取车"));
        typing::typeAndLeave(edit(e.get(), "edt_Type"), QStringLiteral("发动机维修"));
        e->btn_Save->click();
        QCOMPARE(msgs.last(), QStringLiteral("操作成功!"));
        QCOMPARE(status(car), QStringLiteral("可用"));
        // The vehicle has no visit at the workshop any more: nothing to collect.
        msgs.clear();
        std::unique_ptr<Tfm_BaseSingleEdit> none(qobject_cast<Tfm_BaseSingleEdit*>(Windows::create("Tfm_WXGLEditQC")));
        none->applyOptions({.recordKey = QString::number(car), .forVehicle = true});
        none->show();
        // The message comes on opening, without a click, and the empty window stays with Save and
        // Delete off so that nothing can be stored from it.
        QCOMPARE(msgs.texts(), QStringList{"对不起,当前无数据!"});
        QVERIFY(!none->btn_Save->isEnabled());
        QVERIFY(!none->findChild<QPushButton*>("btn_Delete")->isEnabled());
    }

    // The view: both steps and the lines, read-only, its caption telling the state.
    void view() {
        QString plate;
        const qint64 car = freshVehicle(&plate);
        const QString pcode = DetailLines::newKey();
        // The code is passed in so that the line below can be tied to the same visit.
        const qint64 visit = openVisit(car, 1, pcode);
        f.insert("TWXMX", {{"AUTOID", DetailLines::newKey()}, {"PCODE", pcode}, {"XMNAME", "A"}, {"JE", 12}});
        ScriptedMessages msgs;
        {
            auto e = opened("Tfm_WXGLView", Tfm_BaseSingleEdit::View, visit);
            QCOMPARE(e->windowTitle(), QStringLiteral("维修记录『未取车』"));
            auto* v = qobject_cast<Tfm_WXGLView*>(e.get());
            QCOMPARE(v->lines().count(), 1);
            QVERIFY(!v->gd_PJMX->isEditable());
            QVERIFY(!e->btn_Save->isEnabled());
            QVERIFY(e->pnl_Navigate->isVisible());
            QVERIFY(edit(e.get(), "UNITNAME")->isReadOnly());
        }
        // Only QCDATE changes between the two openings, so the caption depends on it: 未取车 while it
        // is null, 已取车 once it is set.
        f.con().execute("UPDATE TWXGL SET QCDATE=? WHERE AUTOID=?", {QDate(2024, 5, 12), visit});
        auto e = opened("Tfm_WXGLView", Tfm_BaseSingleEdit::View, visit);
        QCOMPARE(e->windowTitle(), QStringLiteral("维修记录『已取车』"));
        QVERIFY(msgs.texts().isEmpty());
    }
};

// Supplies main() with an application object, which the windows need. The moc output is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestMaintEdit)
#include "tst_maint_edit.moc"
