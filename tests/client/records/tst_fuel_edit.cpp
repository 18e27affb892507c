/*
 * Drives the record editor the way a clerk would, by clicking, typing and leaving fields, then
 * compares the shown texts, the messages and the rows and card balances in the database. The cases
 * share one database copy held in the fixture, so rows stored by one are still there for the next;
 * each case that needs a vehicle makes a fresh one with its own plate. Data functions feed the
 * table-driven cases, whose bodies set up rows, open the editor and act on it before comparing.
 * The messages object is created before the editor, so that nothing the window reports is missed.
 * Counts and newest keys are read from the shared table, so a case relies on no other writer than
 * those it starts itself.
 */
#include "tests/support/CheckedCast.h"
#include "tests/support/HeldChange.h"
#include "tests/support/StateGuards.h"
#include "client/framework/Formats.h"
#include "tests/client/records/RecordsFixture.h"
#include "client/framework/Tfm_BaseList.h"
#include "client/records/Tfm_JYGL.h"
#include "tests/support/Typing.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

// The fuel and charging editor: the previous reading, the number rules, the kind switch, the
// payment and card rules, the checks before a save and the card balances the database keeps.
class TestFuelEdit : public QObject {
    Q_OBJECT
    RecordsFixture f;
    // Counts up over the whole run and is not reset between cases, because the vehicles of earlier
    // cases stay in the database and a plate must find one vehicle only.
    int m_plates = 0;

    // A vehicle of its own for one case, with its initial reading and cards.
    qint64 freshVehicle(QString* plate, const QVariant& initial = {}, const QString& fuelCard = {}, const QString& chargeCard = {}) {
        *plate = QStringLiteral("京F%1").arg(++m_plates, 5, 10, QChar(u'0'));
        // The number is padded to five digits, so the first call gives 京F00001. INITLC is the
        // reading the editor falls back on when the vehicle has no record of the chosen kind;
        // YCODE and DCODE are the cards it offers for fuel and for charging.
        return f.insert(QStringLiteral("TCAR"), {{"CODE", *plate}, {"STOP", 0}, {"STATUS", QStringLiteral("可用")}, {"INITLC", initial},
                                                 {"YCODE", fuelCard}, {"DCODE", chargeCard}});
    }
    // Kind 0 is a fuel card and 1 a charging card, the same numbers as the radio buttons and
    // YDFLAG of the records. Codes must differ between cases, since cards stay in the shared
    // database.
    qint64 card(const QString& code, int kind, int balance, int stopped = 0) {
        return f.insert(QStringLiteral("TYCARD"), {{"CODE", code}, {"YDFLAG", kind}, {"YE", balance}, {"STOP", stopped}});
    }
    // Reads the balance from the database and not from the window, and as a decimal, so that
    // amounts such as 119.5 compare exactly.
    db::Decimal balance(const QString& code) {
        return Formats::toDecimal(f.con().scalar(QStringLiteral("SELECT YE FROM TYCARD WHERE CODE=?"), {code}));
    }
    // The name may be a column ("MONEY") or an object name ("edt_Code"). The result is null when
    // the field is of another class, such as the combo box behind JYFS.
    static QLineEdit* edit(Tfm_BaseSingleEdit* e, const QString& name) { return qobject_cast<QLineEdit*>(e->field(name)); }
    static QString shown(Tfm_BaseSingleEdit* e, const QString& column) {
        auto* l = edit(e, column);
        return l ? l->text() : QStringLiteral("<none>");
    }
    // Marks a missing label the same way, because keyShown expects an empty text for a new record
    // and a label that is gone must not satisfy that.
    static QString label(Tfm_BaseSingleEdit* e, const QString& name) {
        auto* l = e->findChild<QLabel*>(name);
        return l ? l->text() : QStringLiteral("<none>");
    }
    // Uses click() so that the button sends the same signals as under a user's mouse. Returns void
    // because QVERIFY leaves the function with a bare return.
    static void clickKind(Tfm_BaseSingleEdit* e, int kind) {
        auto* r = e->findChild<QRadioButton*>(QStringLiteral("rg_Flag%1").arg(kind));
        QVERIFY(r);
        r->click();
    }
    // Finds the method by its text, not its index: the second entry reads 油卡 for fuel and 电卡 for
    // charging. The kind therefore has to be chosen before a card payment is asked for.
    static void pay(Tfm_BaseSingleEdit* e, const QString& method) {
        auto* c = qobject_cast<QComboBox*>(e->field(QStringLiteral("JYFS")));
        QVERIFY(c);
        const int i = c->findText(method);
        QVERIFY2(i >= 0, qPrintable(method));
        c->setCurrentIndex(i);
    }
    // The caller must check the result for null. It also has to create its ScriptedMessages first,
    // as the window is already shown when this returns.
    std::unique_ptr<Tfm_BaseSingleEdit> adding() {
        auto e = newRecordEditor(QStringLiteral("Tfm_JYGLEdit"));
        // The look-ups and number rules run when a field is left, and focus moves reliably only in
        // an active window.
        if (e)
            QTest::qWaitForWindowActive(e.get());
        return e;
    }
    // A new record of a vehicle of fuel, filled as far as saving needs.
    void fillFuel(Tfm_BaseSingleEdit* e, const QString& plate) {
        // The kind comes first: switching it empties the grade, and with the kind set the plate
        // looks only at records of that kind.
        clickKind(e, 0);
        typing::typeAndLeave(edit(e, "edt_Code"), plate);
        typing::typeAndLeave(edit(e, "edt_YLName"), QStringLiteral("92#"));
    }

private slots:
    // The fixed day, 2024-05-15, is what the cases expect as the default date and as the limit up
    // to which earlier records count. A skip here skips the whole test class, not just this
    // function.
    void initTestCase() {
        if (!f.open(QDateTime(QDate(2024, 5, 15), QTime(9, 0))))
            QSKIP("no template database");
        // Only these two grades get a dictionary row here; defaultPrice also types "0#" and "98#",
        // which go in as free text.
        f.dictionary(QStringLiteral("010"), QStringLiteral("92#"));
        f.dictionary(QStringLiteral("010"), QStringLiteral("95#"));
    }

    // Records are given as "yyyy-MM-dd kind reading", inserted in order (so keys rise).
    void previousReading_data() {
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<int>("chosenFirst");   // kind chosen before the plate; -1: none
        QTest::addColumn<int>("kind");          // the kind after the plate; -1: still empty
        QTest::addColumn<QString>("previous");  // SCLC (and JYLC) shown
        // The new record is dated 2024-05-15, so a record of May 10 lies before it, and its
        // reading of 100 becomes the previous one.
        QTest::newRow("latest record of the date") << QStringList{"2024-05-10 0 100"} << -1 << 0 << "100";
        QTest::newRow("same date counts") << QStringList{"2024-05-15 0 120.5"} << -1 << 0 << "120.5";
        // The record of May 20 has the higher key but lies after the new record's date, so 100 is
        // taken and not 300.
        QTest::newRow("later date ignored") << QStringList{"2024-05-10 0 100", "2024-05-20 0 300"} << -1 << 0 << "100";
        // Among the records that are not too late the key decides: the one dated May 1 was
        // inserted second, so its 150 beats the 200 of May 12.
        QTest::newRow("highest key, not latest date") << QStringList{"2024-05-12 0 200", "2024-05-01 0 150"} << -1 << 0 << "150";
        // With no kind chosen, the latest record gives both the kind and the reading, here
        // charging and 900.
        QTest::newRow("kind of the latest record") << QStringList{"2024-05-10 0 100", "2024-05-11 1 900"} << -1 << 1 << "900";
        // The same two records as above, but fuel chosen first leaves the charging record out, so
        // the reading is 100.
        QTest::newRow("kind chosen: its own records only")
            << QStringList{"2024-05-10 0 100", "2024-05-11 1 900"} << 0 << 0 << "100";
        // The only record is a charging one, so fuel falls back to the vehicle's initial 55.25.
        QTest::newRow("no record of the kind: initial reading") << QStringList{"2024-05-11 1 900"} << 0 << 0 << "55.25";
        // A record that is too late gives no kind either, and without a kind even the initial
        // reading is not shown.
        QTest::newRow("only later records: kind stays empty") << QStringList{"2024-05-20 0 300"} << -1 << -1 << "";
        QTest::newRow("no record at all: kind stays empty") << QStringList{} << -1 << -1 << "";
        // "-" makes the body store a null YDFLAG, which the editor has to read as kind 0.
        QTest::newRow("empty kind of an old record is fuel") << QStringList{"2024-05-02 - 80"} << -1 << 0 << "80";
    }
    void previousReading() {
        QFETCH(QStringList, records);
        QFETCH(int, chosenFirst);
        QFETCH(int, kind);
        QFETCH(QString, previous);
        QString plate;
        // Each row gets the same initial reading, so 55.25 in the window can only mean the
        // fallback was used.
        const qint64 car = freshVehicle(&plate, QStringLiteral("55.25"));
        for (const QString& r : records) {
            const QStringList p = r.split(u' ');
            // One insert per text, in list order, so that the keys rise the way the rows of the
            // table assume.
            f.insert(QStringLiteral("TJYGL"), {{"CARID", car}, {"DTDATE", QDate::fromString(p[0], Qt::ISODate)},
                                               {"YDFLAG", p[1] == QLatin1String("-") ? QVariant() : QVariant(p[1].toInt())},
                                               {"JYLC", p[2]}});
        }
        ScriptedMessages msgs;
        auto e = adding();
        QVERIFY(e);
        if (chosenFirst >= 0)
            clickKind(e.get(), chosenFirst);
        // Leaving the plate field starts the look-up that fills CARID, the kind and the readings
        // compared below.
        typing::typeAndLeave(edit(e.get(), "edt_Code"), plate);
        QCOMPARE(e->value("CARID").toLongLong(), car);
        auto* t = checkedCast<Tfm_JYGLEdit>(e.get());
        QCOMPARE(t->kind(), kind);
        // With kind -1 the comparison is false for both buttons, so this also checks that neither
        // is checked.
        for (int k = 0; k < 2; ++k)
            QCOMPARE(e->findChild<QRadioButton*>(QStringLiteral("rg_Flag%1").arg(k))->isChecked(), k == kind);
        QCOMPARE(shown(e.get(), "SCLC"), previous);
        // The new reading starts out equal to the previous one, so the clerk only has to raise it.
        QCOMPARE(shown(e.get(), "JYLC"), previous);
        QVERIFY2(msgs.texts().isEmpty(), qPrintable(msgs.texts().join(" | ")));
        if (kind < 0) {  // choosing the kind then looks the reading up
            clickKind(e.get(), 0);
            // Both rows that get here expect the initial reading: one vehicle has no records, and
            // the other has only one dated May 20, which still does not count once fuel is chosen.
            QCOMPARE(shown(e.get(), "SCLC"), records.isEmpty() ? QStringLiteral("55.25") : QStringLiteral("55.25"));
        }
    }

    // Values shown before, the field typed and left, and every value shown after.
    void numberRules_data() {
        // Both maps are keyed by column. Only the columns named in "after" are compared, so a row
        // that cares about a side effect has to list that column.
        QTest::addColumn<QVariantMap>("before");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariantMap>("after");
        QTest::addColumn<QString>("message");
        using M = QVariantMap;
        // The amount is divided by the quantity: 100 / 12.5 = 8.
        QTest::newRow("quantity gives the price") << M{{"MONEY", "100"}} << "ACOUNT" << "12.5" << M{{"PRICE", "8"}, {"ACOUNT", "12.5"}} << "";
        // 1 / 8 = 0.125, a tie at two places, which has to go up to 0.13; rounding half to even
        // would give 0.12.
        QTest::newRow("price rounded half away from zero")
            << M{{"MONEY", "1"}} << "ACOUNT" << "8" << M{{"PRICE", "0.13"}} << "";
        // The reverse division: 100 / 8 = 12.5.
        QTest::newRow("price gives the quantity") << M{{"MONEY", "100"}} << "PRICE" << "8" << M{{"ACOUNT", "12.5"}} << "";
        // Quantities keep four places: 1 / 32 = 0.03125 is a tie and becomes 0.0313, where half to
        // even would give 0.0312.
        QTest::newRow("quantity rounded half away from zero")
            << M{{"MONEY", "1"}} << "PRICE" << "32" << M{{"ACOUNT", "0.0313"}} << "";
        // With both a quantity and a price present, the amount recomputes the price: 10 / 3 = 3.33
        // replaces the 9, and the quantity stays 3.
        QTest::newRow("amount: the quantity wins")
            << M{{"ACOUNT", "3"}, {"PRICE", "9"}} << "MONEY" << "10" << M{{"PRICE", "3.33"}, {"ACOUNT", "3"}} << "";
        // Two rules follow on each other: 200 / 8 gives the quantity 25, and that over a distance
        // of 500 gives a consumption of 25 / 500 * 100 = 5.
        QTest::newRow("amount: the price gives the quantity")
            << M{{"PRICE", "8"}, {"BCXC", "500"}} << "MONEY" << "200" << M{{"ACOUNT", "25"}, {"YH", "5"}} << "";
        // There is nothing to divide by, so price and quantity must stay empty and not turn into
        // 0.
        QTest::newRow("amount without price or quantity changes nothing")
            << M{} << "MONEY" << "50" << M{{"PRICE", ""}, {"ACOUNT", ""}, {"MONEY", "50"}} << "";
        // An empty amount counts as 0 in every rule.
        QTest::newRow("amount 0 with a quantity: price 0")
            << M{{"PRICE", "8"}, {"ACOUNT", "5"}} << "MONEY" << "0" << M{{"PRICE", "0"}, {"ACOUNT", "5"}} << "";
        // The quantity becomes 0 / 8 = 0, and a quantity of 0 gives no consumption: YH stays empty
        // despite the distance of 100.
        QTest::newRow("amount 0 with a price only: quantity 0")
            << M{{"PRICE", "8"}, {"BCXC", "100"}} << "MONEY" << "0" << M{{"PRICE", "8"}, {"ACOUNT", "0"}, {"YH", ""}} << "";
        // The missing amount is taken as 0, so 0 / 8 = 0 overwrites the quantity of 5.
        QTest::newRow("no amount: typed price gives quantity 0")
            << M{{"ACOUNT", "5"}} << "PRICE" << "8" << M{{"PRICE", "8"}, {"ACOUNT", "0"}} << "";
        // The same in the other direction: 0 / 5 = 0 overwrites the price of 8.
        QTest::newRow("no amount: typed quantity gives price 0")
            << M{{"PRICE", "8"}} << "ACOUNT" << "5" << M{{"PRICE", "0"}, {"ACOUNT", "5"}} << "";
        // A price of 0 cannot be a divisor, so the quantity of 5 is kept.
        QTest::newRow("price 0 changes nothing")
            << M{{"MONEY", "40"}, {"ACOUNT", "5"}} << "PRICE" << "0" << M{{"PRICE", "0"}, {"ACOUNT", "5"}} << "";
        // Consumption is per 100 of distance: 25 / 400 * 100 = 6.25, worked out in the same step
        // as the price, 100 / 25 = 4.
        QTest::newRow("quantity with a distance: consumption")
            << M{{"MONEY", "100"}, {"BCXC", "400"}} << "ACOUNT" << "25" << M{{"PRICE", "4"}, {"YH", "6.25"}} << "";
        // 1 / 3200 * 100 = 0.03125, again a tie that rounds up to 0.0313.
        QTest::newRow("consumption rounded to 4 places")
            << M{{"BCXC", "3200"}} << "ACOUNT" << "1" << M{{"YH", "0.0313"}} << "";
        // 1500 - 1000 = 500, and then 40 / 500 * 100 = 8.
        QTest::newRow("reading gives distance and consumption")
            << M{{"SCLC", "1000"}, {"ACOUNT", "40"}} << "JYLC" << "1500" << M{{"BCXC", "500"}, {"YH", "8"}} << "";
        // The old consumption of 9 has to go, since a distance of 0 cannot be divided by and the
        // figure would no longer match the readings.
        QTest::newRow("distance 0: no consumption")
            << M{{"SCLC", "100"}, {"ACOUNT", "20"}, {"YH", "9"}} << "JYLC" << "100" << M{{"BCXC", "0"}, {"YH", ""}} << "";
        // Three decimals on both sides: if only one reading were rounded to two places before
        // comparing, 100.01 would stand against 100.006 and the two would no longer be equal.
        QTest::newRow("equal readings at 4 places")
            << M{{"SCLC", "100.006"}} << "JYLC" << "100.006" << M{{"BCXC", "0"}} << "";
        // A difference of 0.0001 is enough for the message, and the distance of 7 is emptied so
        // that it does not outlive the readings it came from.
        QTest::newRow("reading below the previous one")
            << M{{"SCLC", "1000"}, {"BCXC", "7"}} << "JYLC" << "999.9999" << M{{"BCXC", ""}}
            << QStringLiteral("对不起,本次里程不能小于上次里程!");
        // The distance follows a change of either reading: 1500 - 1200 = 300.
        QTest::newRow("previous reading changed")
            << M{{"JYLC", "1500"}} << "SCLC" << "1200" << M{{"BCXC", "300"}} << "";
        // Works backwards to the reading, 100.5 + 200 = 300.5, while the consumption becomes 30 /
        // 200 * 100 = 15.
        QTest::newRow("distance gives the reading")
            << M{{"SCLC", "100.5"}, {"ACOUNT", "30"}} << "BCXC" << "200" << M{{"JYLC", "300.5"}, {"YH", "15"}} << "";
        // A typed distance of 0 does not pull the reading down from 150 to 100 + 0.
        QTest::newRow("distance 0 keeps the reading")
            << M{{"SCLC", "100"}, {"JYLC", "150"}, {"ACOUNT", "5"}} << "BCXC" << "0" << M{{"JYLC", "150"}, {"YH", ""}} << "";
    }
    void numberRules() {
        QFETCH(QVariantMap, before);
        QFETCH(QString, typed);
        QFETCH(QString, text);
        QFETCH(QVariantMap, after);
        QFETCH(QString, message);
        ScriptedMessages msgs;
        auto e = adding();
        QVERIFY(e);
        // The starting values are set directly and as exact decimals. Each text in the "before"
        // maps must parse as a number, since the result is dereferenced at once.
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            e->setValue(it.key(), QVariant::fromValue(*db::Decimal::parse(it.value().toString())));
        typing::typeAndLeave(edit(e.get(), typed), text);
        // The column name is appended to both sides so that a failure tells which column differed.
        for (auto it = after.cbegin(); it != after.cend(); ++it)
            QCOMPARE(shown(e.get(), it.key()) + " " + it.key(), it.value().toString() + " " + it.key());
        // An empty message in the table means that no message at all may appear.
        QCOMPARE(msgs.texts(), message.isEmpty() ? QStringList{} : QStringList{message});
    }

    // A kind switch while adding: station and grade emptied, the card payment follows the
    // kind with the vehicle's other card, the labels follow, the reading is looked up again.
    void kindSwitch() {
        QString plate;
        const qint64 car = freshVehicle(&plate, 10, QStringLiteral("YK-S1"), QStringLiteral("DK-S1"));
        // Fuel and charging alternate on purpose: the highest key of fuel holds 540 and that of
        // charging 520, so the reading shown tells which kind was looked up.
        f.insert("TJYGL", {{"CARID", car}, {"DTDATE", QDate(2024, 5, 1)}, {"YDFLAG", 0}, {"JYLC", 500}});
        f.insert("TJYGL", {{"CARID", car}, {"DTDATE", QDate(2024, 5, 2)}, {"YDFLAG", 1}, {"JYLC", 520}});
        f.insert("TJYGL", {{"CARID", car}, {"DTDATE", QDate(2024, 5, 3)}, {"YDFLAG", 0}, {"JYLC", 540}});
        ScriptedMessages msgs;
        auto e = adding();
        QVERIFY(e);
        typing::typeAndLeave(edit(e.get(), "edt_Code"), plate);
        // No kind was clicked; the newest record is a fuel one, so the plate alone chooses fuel
        // and 540.
        QCOMPARE(shown(e.get(), "SCLC"), QStringLiteral("540"));
        pay(e.get(), QStringLiteral("油卡"));
        QCOMPARE(shown(e.get(), "YCODE"), QStringLiteral("YK-S1"));
        // The card number can be edited only while the payment is by card; the cash step at the
        // end checks the opposite.
        QVERIFY(!edit(e.get(), "YCODE")->isReadOnly());
        typing::typeAndLeave(edit(e.get(), "edt_UNITNAME"), QStringLiteral("中石化一站"));
        typing::typeAndLeave(edit(e.get(), "edt_YLName"), QStringLiteral("92#"));
        QCOMPARE(label(e.get(), "lbl_YLName"), QStringLiteral("油料标号："));
        QVERIFY(e->findChild<QToolButton*>("btn_YLName")->isVisible());

        clickKind(e.get(), 1);
        QCOMPARE(shown(e.get(), "UNITNAME"), QString());
        QCOMPARE(shown(e.get(), "YLNAME"), QString());
        // The stored value and the box's text are compared separately, because the entry is
        // renamed in place and the two could drift apart.
        QCOMPARE(e->value("JYFS").toString(), QStringLiteral("电卡"));
        auto* payBox = checkedCast<QComboBox>(e->field("JYFS"));
        QCOMPARE(payBox->currentText(), QStringLiteral("电卡"));
        QCOMPARE(payBox->itemText(1), QStringLiteral("电卡"));
        QCOMPARE(shown(e.get(), "YCODE"), QStringLiteral("DK-S1"));
        // Comes from the charging record of May 2, although a fuel record with a higher key
        // exists.
        QCOMPARE(shown(e.get(), "SCLC"), QStringLiteral("520"));
        const QStringList charging = {label(e.get(), "lbl_UNITNAME"), label(e.get(), "lbl_JYDate"), label(e.get(), "lbl_YCode"),
                                      label(e.get(), "lbl_YLName"),   label(e.get(), "lbl_ACOUNT"), label(e.get(), "lbl_YH")};
        QCOMPARE(charging, (QStringList{"充电站点：", "充电日期：", "电卡编号：", "订单编号：", "充电度数：", "上次电耗："}));
        QVERIFY(!e->findChild<QToolButton*>("btn_YLName")->isVisible());
        // An order number is kept as typed (no chooser, no default price).
        typing::typeAndLeave(edit(e.get(), "edt_YLName"), QStringLiteral("92#"));
        // "92#" is a dictionary grade for fuel, but under charging the same field holds an order
        // number and must take it as plain text.
        QCOMPARE(e->value("YLNAME").toString(), QStringLiteral("92#"));
        typing::typeAndLeave(edit(e.get(), "edt_YLName"), QStringLiteral("DD-20240515-01"));
        QCOMPARE(e->value("YLNAME").toString(), QStringLiteral("DD-20240515-01"));

        // Switching back has to undo the change completely: payment name, card, reading and labels
        // return to those of fuel.
        clickKind(e.get(), 0);
        QCOMPARE(e->value("JYFS").toString(), QStringLiteral("油卡"));
        QCOMPARE(shown(e.get(), "YCODE"), QStringLiteral("YK-S1"));
        QCOMPARE(shown(e.get(), "SCLC"), QStringLiteral("540"));
        QCOMPARE(label(e.get(), "lbl_UNITNAME"), QStringLiteral("油 气 站："));
        // Another payment method: no card.
        pay(e.get(), QStringLiteral("现金"));
        // The card number is emptied as well as locked, so that a cash record does not carry a
        // card.
        QCOMPARE(shown(e.get(), "YCODE"), QString());
        QVERIFY(edit(e.get(), "YCODE")->isReadOnly());
        QVERIFY(!e->findChild<QToolButton*>("btn_YCode")->isVisible());
        QVERIFY2(msgs.texts().isEmpty(), qPrintable(msgs.texts().join(" | ")));
    }

    // The default price counts as a typed price: with an amount it gives the quantity.
    void defaultPrice_data() {
        QTest::addColumn<QString>("grade");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("quantity");
        // The price comes from the highest key, not the latest date: 8.12 is dated April 1 but
        // inserted after 7.99 of May 1. The amount 16.24 then gives 16.24 / 8.12 = 2.
        QTest::newRow("latest record of the grade") << QStringLiteral("95#") << QStringLiteral("8.12") << QStringLiteral("2");
        // The grade's record holds 0.00001, which counts as 0. The 1.5 set beforehand is emptied
        // and no quantity is worked out.
        QTest::newRow("price 0 is no price") << QStringLiteral("0#") << QString() << QString();
        // No record has this grade, so the 1.5 stays. It was not newly set by the grade, so the
        // quantity remains empty even though there is an amount.
        QTest::newRow("unknown grade keeps the price") << QStringLiteral("98#") << QStringLiteral("1.5") << QString();
    }
    void defaultPrice() {
        QFETCH(QString, grade);
        QFETCH(QString, price);
        QFETCH(QString, quantity);
        QString plate;
        const qint64 car = freshVehicle(&plate);
        f.insert("TJYGL", {{"CARID", car}, {"DTDATE", QDate(2024, 5, 1)}, {"YLNAME", "95#"}, {"PRICE", "7.99"}});
        f.insert("TJYGL", {{"CARID", car}, {"DTDATE", QDate(2024, 4, 1)}, {"YLNAME", "95#"}, {"PRICE", "8.12"}});
        f.insert("TJYGL", {{"CARID", car}, {"DTDATE", QDate(2024, 4, 1)}, {"YLNAME", "0#"}, {"PRICE", "0.00001"}});
        ScriptedMessages msgs;
        auto e = adding();
        QVERIFY(e);
        clickKind(e.get(), 0);
        // Decimal takes the digits and the number of decimal places: (15, 1) is 1.5, and (1624, 2)
        // below is 16.24.
        e->setValue("PRICE", QVariant::fromValue(db::Decimal(15, 1)));
        e->setValue("MONEY", QVariant::fromValue(db::Decimal(1624, 2)));
        e->setValue("YLNAME", QVariant());
        // A typed grade is the chooser's look-up; a grade without a dictionary row is free text.
        typing::typeAndLeave(edit(e.get(), "edt_YLName"), grade);
        QCOMPARE(e->value("YLNAME").toString(), grade);
        QCOMPARE(shown(e.get(), "PRICE"), price);
        QCOMPARE(shown(e.get(), "ACOUNT"), quantity);
    }

    // Tab walks the fields in the order a fuel slip is read: kind, vehicle, date, station,
    // grade, price, amount, quantity, readings, payment, card, handler, memo.
    void entryOrder() {
        QString plate;
        freshVehicle(&plate, 10, QStringLiteral("YK-T1"));
        ScriptedMessages msgs;
        auto e = adding();
        QVERIFY(e);
        clickKind(e.get(), 0);
        typing::typeAndLeave(edit(e.get(), "edt_Code"), plate);
        pay(e.get(), QStringLiteral("油卡"));  // the card field takes the cursor only for a card
        e->findChild<QRadioButton*>(QStringLiteral("rg_Flag0"))->setFocus();
        QStringList order;
        // The walk ends at the first push button. The limit of 16 exceeds the 14 expected fields,
        // so an extra stop shows up in the list and a focus loop still ends.
        for (int i = 0; i < 16; ++i) {
            QWidget* w = QApplication::focusWidget();
            QVERIFY(w);
            if (qobject_cast<QPushButton*>(w))
                break;
            // focusName knows no prefix for the radio buttons, so those answer with their own
            // object name; the inner line edit of the date box answers as dt_JYDate.
            const QString name = focusName(w).isEmpty() ? w->objectName() : focusName(w);
            order << name;
            QTest::keyClick(w, Qt::Key_Tab);
        }
        const QStringList expected = {"rg_Flag0", "edt_Code", "dt_JYDate", "edt_UNITNAME", "edt_YLName", "edt_PRICE", "edt_MONEY",
                                      "edt_ACOUNT", "edt_JYLC", "edt_BCXC",      "cmb_JYFS",     "edt_YCode",  "edt_HANDLER", "edt_MEMO"};
        QCOMPARE(order, expected);
        // Left to right, top to bottom the same order.
        auto top = [&](const QString& n) {
            // Editor fields are found through field(), while a widget it does not know, such as a
            // radio button, is searched for by object name.
            QWidget* w = e->field(n) ? e->field(n) : e->findChild<QWidget*>(n);
            // Positions are mapped to the window, since widgets in different containers have
            // coordinates that cannot be compared directly.
            return w ? w->mapTo(e.get(), QPoint(0, 0)) : QPoint(-1, -1);
        };
        for (int i = 1; i < expected.size(); ++i) {
            const QPoint a = top(expected[i - 1]), b = top(expected[i]);
            // Two fields count as being in one row only if their tops are exactly equal; then the
            // left edge decides. Fields of a row must therefore stay aligned at the top.
            QVERIFY2(a.y() < b.y() || (a.y() == b.y() && a.x() < b.x()), qPrintable(expected[i - 1] + " before " + expected[i]));
        }
        QVERIFY2(msgs.texts().isEmpty(), qPrintable(msgs.texts().join(" | ")));
    }

    // A stored record shows its key as "ID：n"; a new one shows none.
    void keyShown() {
        QString plate;
        const qint64 car = freshVehicle(&plate);
        const qint64 key = f.insert("TJYGL", {{"CARID", car}, {"DTDATE", QDate(2024, 5, 2)}, {"YDFLAG", 0}, {"YLNAME", "92#"}});
        ScriptedMessages msgs;
        {
            auto e = adding();
            QVERIFY(e);
            QCOMPARE(label(e.get(), "lbl_ID"), QString());
        }
        // Mode and key are set before show(), as the window is opened on a stored record here and
        // newRecordEditor only serves new ones.
        std::unique_ptr<Tfm_BaseSingleEdit> e(qobject_cast<Tfm_BaseSingleEdit*>(Windows::create("Tfm_JYGLEdit")));
        e->EditMode = Tfm_BaseSingleEdit::View;
        e->RecordKey = QString::number(key);
        e->show();
        QVERIFY(QTest::qWaitForWindowExposed(e.get()));
        QCOMPARE(label(e.get(), "lbl_ID"), QStringLiteral("ID：") + QString::number(key));
    }

    // The checks before a save, in their order; card checks in add mode only.
    void saveChecks_data() {
        // The body runs the steps in the listed order, and the order matters, because a later step
        // can empty or recompute what an earlier one filled in.
        QTest::addColumn<QVariantList>("steps");  // {"kind", n} | {"plate"} | {"date", QDate()} | {"grade", text} | {"pay", m} | {"card", code} | {"MONEY"|"JYLC"|"SCLC", text}
        QTest::addColumn<bool>("answer");          // the answer to a question
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("focus");
        using L = QVariantList;
        // Without a second argument the value is a null QVariant. For "date" this turns into an
        // invalid QDate, which is how a row empties the date box.
        auto s = [](const char* what, const QVariant& v = {}) { return QVariant(L{QString::fromLatin1(what), v}); };
        const QString ok = QStringLiteral("操作成功!");
        // The least a fuel record needs to be saved; rows add one deviation to it.
        const L fuel = {s("kind", 0), s("plate"), s("grade", QStringLiteral("92#"))};
        // Takes the first list by value, so the shared "fuel" list stays unchanged from row to
        // row.
        auto plus = [](L a, const L& b) { return a + b; };
        // An empty focus text means that the focus is not compared for this row.
        QTest::newRow("no kind") << L{s("plate")} << false << QStringList{"对不起,加油充电标识不能为空!"} << "";
        QTest::newRow("no vehicle") << L{s("kind", 0)} << false << QStringList{"对不起,车牌号不能为空!"} << "edt_Code";
        QTest::newRow("no fuel date") << plus(fuel, {s("date")}) << false << QStringList{"对不起,加油日期不能为空!"} << "dt_JYDate";
        QTest::newRow("no charging date") << L{s("kind", 1), s("plate"), s("date")} << false << QStringList{"对不起,充电日期不能为空!"}
                                          << "dt_JYDate";
        QTest::newRow("no grade") << L{s("kind", 0), s("plate")} << false << QStringList{"对不起,油料标号不能为空!"} << "edt_YLName";
        QTest::newRow("charging needs no order number") << L{s("kind", 1), s("plate")} << false << QStringList{ok} << "";
        QTest::newRow("unknown card") << plus(fuel, {s("pay", "油卡"), s("card", "NO-SUCH")}) << false
                                      << QStringList{"对不起,该卡号不存在!"} << "edt_YCode";
        QTest::newRow("stopped card") << plus(fuel, {s("pay", "油卡"), s("card", "YK-STOP")}) << false
                                      << QStringList{"对不起,该卡号已停用!"} << "edt_YCode";
        QTest::newRow("charging card on fuel") << plus(fuel, {s("pay", "油卡"), s("card", "DK-100")}) << false
                                               << QStringList{"对不起,标识值与油电卡号的标识值不一致!"} << "edt_YCode";
        QTest::newRow("fuel card on charging") << L{s("kind", 1), s("plate"), s("pay", "电卡"), s("card", "YK-100")} << false
                                               << QStringList{"对不起,标识值与油电卡号的标识值不一致!"} << "edt_YCode";
        // The balance is 100, so 100.01 is the smallest amount that brings up the question. After
        // "no" nothing may be stored.
        QTest::newRow("short balance, no") << plus(fuel, {s("pay", "油卡"), s("card", "YK-100"), s("MONEY", "100.01")}) << false
                                           << QStringList{"该卡余额( 100 )不足,请确认是否继续保存"} << "";
        // After "yes" the save goes through and the card falls to 100 - 100.01 = -0.01 until the
        // body deletes the record again.
        QTest::newRow("short balance, yes") << plus(fuel, {s("pay", "油卡"), s("card", "YK-100"), s("MONEY", "100.01")}) << true
                                            << QStringList{"该卡余额( 100 )不足,请确认是否继续保存", ok} << "";
        // An amount equal to the balance is covered, so no question may come up.
        QTest::newRow("whole balance") << plus(fuel, {s("pay", "油卡"), s("card", "YK-100"), s("MONEY", "100")}) << false
                                       << QStringList{ok} << "";
        // The unknown card is entered first and the payment changed afterwards, so a save that
        // still looked at the old number would be refused.
        QTest::newRow("cash: card not checked") << plus(fuel, {s("pay", "油卡"), s("card", "NO-SUCH"), s("pay", "现金")}) << false
                                                << QStringList{ok} << "";
        QTest::newRow("equal readings at 4 places") << plus(fuel, {s("SCLC", "100.006"), s("JYLC", "100.006")}) << false
                                                    << QStringList{ok} << "";
        // The reading is typed while there is no previous one. Typing 100.0061 as the previous
        // reading brings the first message on leaving the field, and the save brings the second.
        QTest::newRow("reading below the previous one")
            << plus(fuel, {s("JYLC", "100.006"), s("SCLC", "100.0061")}) << false
            << QStringList{"对不起,本次里程不能小于上次里程!", "对不起,本次里程不能小于上次里程!"} << "edt_JYLC";
    }
    void saveChecks() {
        QFETCH(QVariantList, steps);
        QFETCH(bool, answer);
        QFETCH(QStringList, messages);
        QFETCH(QString, focus);
        // The body runs once for each data row, but the cards must be inserted only once. They can
        // be shared because a successful row deletes its record and so restores the balance.
        static bool cards = false;
        if (!cards) {
            card(QStringLiteral("YK-STOP"), 0, 500, 1);
            card(QStringLiteral("YK-100"), 0, 100);
            card(QStringLiteral("DK-100"), 1, 100);
            cards = true;
        }
        QString plate;
        freshVehicle(&plate);
        // Count and balance are taken before the window opens, so that both the stored and the
        // refused rows can be judged against them.
        const qint64 before = f.con().scalar("SELECT COUNT(*) FROM TJYGL").toLongLong();
        const db::Decimal balanceBefore = balance(QStringLiteral("YK-100"));
        ScriptedMessages msgs;
        // The answer belongs to the short-balance question; cases that do not reach it script none.
        if (std::any_of(messages.begin(), messages.end(), [](const QString& m) { return m.contains(QStringLiteral("请确认")); }))
            msgs.answer(answer);
        auto e = adding();
        QVERIFY(e);
        for (const QVariant& step : steps) {
            const QString what = step.toList().value(0).toString();
            const QVariant v = step.toList().value(1);
            if (what == QLatin1String("kind"))
                clickKind(e.get(), v.toInt());
            else if (what == QLatin1String("plate"))
                typing::typeAndLeave(edit(e.get(), "edt_Code"), plate);
            else if (what == QLatin1String("date"))
                e->findChild<DateBox*>("dt_JYDate")->setDate(v.toDate());
            else if (what == QLatin1String("grade"))
                typing::typeAndLeave(edit(e.get(), "edt_YLName"), v.toString());
            else if (what == QLatin1String("pay"))
                pay(e.get(), v.toString());
            else if (what == QLatin1String("card"))
                e->setValue("YCODE", v);
            else
                typing::typeAndLeave(edit(e.get(), what), v.toString());
        }
        // Messages gathered while the steps ran stay in the list, so the comparison below covers
        // typing and saving together.
        e->btn_Save->click();
        QCOMPARE(msgs.texts(), messages);
        const qint64 after = f.con().scalar("SELECT COUNT(*) FROM TJYGL").toLongLong();
        if (messages.last() == QStringLiteral("操作成功!")) {
            QCOMPARE(after, before + 1);
            // The highest key is the record just saved, as nothing else writes to the table during
            // this case.
            const db::RowSet row = f.con().select("SELECT FIRST 1 YCODE,MONEY,DTDATE,JYFS FROM TJYGL ORDER BY AUTOID DESC");
            QCOMPARE(row.value(0, "DTDATE").toDate(), QDate(2024, 5, 15));
            const QString code = row.value(0, "YCODE").toString();
            // For any payment other than by fuel card the stored number must be empty. No
            // successful row of the table pays by charging card, which this condition would not
            // allow for.
            if (row.value(0, "JYFS").toString() != QStringLiteral("油卡"))
                QVERIFY(code.isEmpty());
            // The card pays the amount (the database books it).
            if (code == QStringLiteral("YK-100"))
                QCOMPARE(balance(code), balanceBefore - Formats::toDecimal(row.value(0, "MONEY")).rounded(2));
            // Deleting the record makes the database give the amount back to the card; the next
            // data row starts again from the balance of 100.
            f.con().execute("DELETE FROM TJYGL WHERE AUTOID=(SELECT MAX(AUTOID) FROM TJYGL)");
            QCOMPARE(balance(QStringLiteral("YK-100")), balanceBefore);
            return;
        }
        QCOMPARE(after, before);
        QCOMPARE(balance(QStringLiteral("YK-100")), balanceBefore);
        QVERIFY(e->isVisible());
        if (!focus.isEmpty())
            QCOMPARE(focusName(QApplication::focusWidget()), focus);
        // The refused save replaces the reading of 100.006 with the previous one, 100.0061.
        if (QTest::currentDataTag() == QByteArray("reading below the previous one"))
            QCOMPARE(shown(e.get(), "JYLC"), QStringLiteral("100.0061"));
    }

    // The balance after a save, an edit and a delete through the list: the client writes
    // records only, the database books the card; an edit checks no card again.
    void balanceFollowsRecords() {
        // The case follows one balance of 200 through three steps: 119.5 after the save, -50 after
        // the edit and 200 again after the delete.
        card(QStringLiteral("YK-B1"), 0, 200);
        QString plate;
        freshVehicle(&plate, 0, QStringLiteral("YK-B1"));
        ScriptedMessages msgs;
        qint64 key = 0;
        {
            auto e = adding();
            QVERIFY(e);
            fillFuel(e.get(), plate);
            pay(e.get(), QStringLiteral("油卡"));
            QCOMPARE(shown(e.get(), "YCODE"), QStringLiteral("YK-B1"));
            typing::typeAndLeave(edit(e.get(), "MONEY"), QStringLiteral("80.5"));
            e->btn_Save->click();
            QCOMPARE(msgs.texts(), QStringList{"操作成功!"});
            // Kept because the edit and the delete below have to open this very record.
            key = f.con().scalar("SELECT MAX(AUTOID) FROM TJYGL").toLongLong();
        }
        QCOMPARE(balance("YK-B1"), *db::Decimal::parse("119.5"));
        msgs.clear();
        {
            std::unique_ptr<Tfm_BaseSingleEdit> e(qobject_cast<Tfm_BaseSingleEdit*>(Windows::create("Tfm_JYGLEdit")));
            e->EditMode = Tfm_BaseSingleEdit::Edit;
            e->RecordKey = QString::number(key);
            e->show();
            QVERIFY(QTest::qWaitForWindowActive(e.get()));
            // In edit mode plate, card number and payment are locked, so an edit can change the
            // amount but not move the record to another card or vehicle.
            QVERIFY(edit(e.get(), "YCODE")->isReadOnly());
            QVERIFY(edit(e.get(), "edt_Code")->isReadOnly());
            QVERIFY(!checkedCast<QComboBox>(e->field("JYFS"))->isEnabled());
            QCOMPARE(e->findChild<DateBox*>("dt_JYDate")->date(), QDate(2024, 5, 15));
            typing::typeAndLeave(edit(e.get(), "MONEY"), QStringLiteral("250"));  // above the balance: no question
            e->btn_Save->click();
            QCOMPARE(msgs.texts(), QStringList{"操作成功!"});
            QVERIFY(msgs.unexpected().isEmpty());
        }
        // The old amount is given back before the new one is taken: 119.5 + 80.5 - 250 = -50.
        // Taking 250 off on top would give -130.5.
        QCOMPARE(balance("YK-B1"), *db::Decimal::parse("-50"));
        msgs.clear();
        {
            std::unique_ptr<Tfm_BaseList> list(qobject_cast<Tfm_BaseList*>(Windows::create("Tfm_JYGL")));
            QVERIFY(list);
            list->show();
            QVERIFY(list->selectKey(key));
            // The answer must be scripted before the delete, which asks for confirmation.
            msgs.answer(true);
            list->deleteRecords();
            QCOMPARE(msgs.texts().last(), QStringLiteral("删除记录成功!"));
        }
        QCOMPARE(balance("YK-B1"), *db::Decimal::parse("200"));
    }

    // Two clerks paying with one card at the same moment: the other workstation's record holds
    // the card's row while this save waits; when the other commits, this save is tried again
    // on the committed balance, so both records are stored and the card pays both exactly. A
    // card the other workstation holds on to past every try: nothing is written and the window
    // keeps what was typed.
    void sharedCardAtTwoWorkstations_data() {
        QTest::addColumn<bool>("holdsOn");
        QTest::newRow("the other commits") << false;
        QTest::newRow("the other holds on") << true;
    }
    void sharedCardAtTwoWorkstations() {
        QFETCH(bool, holdsOn);
        // Each data row has its own card, because the records stored by the first row are not
        // removed and its balance would no longer be 200.
        const QString cardCode = holdsOn ? QStringLiteral("YK-H2") : QStringLiteral("YK-H1");
        card(cardCode, 0, 200);
        QString plate, otherPlate;
        freshVehicle(&plate, 0, cardCode);
        const qint64 otherCar = freshVehicle(&otherPlate, 0, cardCode);
        const qint64 before = f.con().scalar("SELECT COUNT(*) FROM TJYGL").toLongLong();
        ScriptedMessages msgs;
        auto e = adding();
        QVERIFY(e);
        fillFuel(e.get(), plate);
        pay(e.get(), QStringLiteral("油卡"));
        QCOMPARE(shown(e.get(), "YCODE"), cardCode);
        typing::typeAndLeave(edit(e.get(), "MONEY"), QStringLiteral("80.5"));
        {
            // The wait setting lasts for this block only. It is larger where the other side
            // commits, so that the save can outlast the hold, and small where waiting cannot help.
            const ScopedLockWait wait(f.con(), holdsOn ? 1 : 5);
            HeldChange other(f.db.params());
            // This insert runs on a connection of its own and stays uncommitted, so the database
            // has already touched the card's row when the save below wants it.
            other.execute("INSERT INTO TJYGL (CARID,DTDATE,YDFLAG,JYFS,YCODE,MONEY) VALUES (?,?,0,?,?,30)",
                          {otherCar, QDate(2024, 5, 15), QStringLiteral("油卡"), cardCode});
            // Has to be arranged before the click, because the click returns only when the save
            // has succeeded or given up.
            if (!holdsOn)
                other.commitAfter(300);
            e->btn_Save->click();
            // Whichever way the save ended, it must not leave a transaction open on the client's
            // connection.
            QVERIFY(!f.con().inTransaction());
        }
        const qint64 after = f.con().scalar("SELECT COUNT(*) FROM TJYGL").toLongLong();
        if (holdsOn) {
            QCOMPARE(msgs.texts(), QStringList{"对不起,该记录正在被其他用户修改,本次未保存,请稍后再试!"});
            QCOMPARE(after, before);
            QCOMPARE(balance(cardCode), *db::Decimal::parse("200"));
            QVERIFY(e->isVisible());
            QCOMPARE(edit(e.get(), "MONEY")->text(), QStringLiteral("80.5"));
            // Once the other has let go, saving again stores the record once.
            msgs.clear();
            // The block above has ended and the other change is gone without a commit, so the same
            // window, still filled in, can save now.
            e->btn_Save->click();
            QCOMPARE(msgs.texts(), QStringList{"操作成功!"});
            QCOMPARE(f.con().scalar("SELECT COUNT(*) FROM TJYGL").toLongLong(), before + 1);
            // Only this record is booked, 200 - 80.5 = 119.5; the 30 of the other workstation was
            // never committed.
            QCOMPARE(balance(cardCode), *db::Decimal::parse("119.5"));
        } else {
            QCOMPARE(msgs.texts(), QStringList{"操作成功!"});
            QCOMPARE(after, before + 2);
            // Both amounts are taken off: 200 - 30 - 80.5 = 89.5. A save working from the balance
            // it saw before waiting would lose the 30.
            QCOMPARE(balance(cardCode), *db::Decimal::parse("89.5"));
        }
    }

    // "保存并添加" starts a fresh record: no kind, today, the labels of fuel, no card.
    void saveAndAdd() {
        card(QStringLiteral("DK-A1"), 1, 500);
        QString plate;
        freshVehicle(&plate, 0, QString(), QStringLiteral("DK-A1"));
        ScriptedMessages msgs;
        auto e = adding();
        QVERIFY(e);
        clickKind(e.get(), 1);
        typing::typeAndLeave(edit(e.get(), "edt_Code"), plate);
        pay(e.get(), QStringLiteral("电卡"));
        QCOMPARE(shown(e.get(), "YCODE"), QStringLiteral("DK-A1"));
        typing::typeAndLeave(edit(e.get(), "MONEY"), QStringLiteral("20"));
        // Moves the date away from today, so that its return to May 15 after the save proves a
        // reset.
        e->findChild<DateBox*>("dt_JYDate")->setDate(QDate(2024, 5, 10));
        e->btn_Continue->click();
        QCOMPARE(msgs.texts(), QStringList{"操作成功!"});
        // 500 - 20 = 480: the button has really stored the record before clearing the window.
        QCOMPARE(balance("DK-A1"), db::Decimal::fromInt(480));
        QVERIFY(e->isVisible());
        QCOMPARE(checkedCast<Tfm_JYGLEdit>(e.get())->kind(), -1);
        QVERIFY(!e->findChild<QRadioButton*>("rg_Flag0")->isChecked() && !e->findChild<QRadioButton*>("rg_Flag1")->isChecked());
        QCOMPARE(e->findChild<DateBox*>("dt_JYDate")->date(), QDate(2024, 5, 15));
        QCOMPARE(label(e.get(), "lbl_UNITNAME"), QStringLiteral("油 气 站："));
        // The renamed payment entry has to go back to the fuel wording too, as the new record
        // starts without a kind.
        QCOMPARE(checkedCast<QComboBox>(e->field("JYFS"))->itemText(1), QStringLiteral("油卡"));
        QVERIFY(edit(e.get(), "YCODE")->isReadOnly());
        QCOMPARE(shown(e.get(), "edt_Code"), QString());
        // The second record of the vehicle finds the first one's kind and reading.
        typing::typeAndLeave(edit(e.get(), "edt_Code"), plate);
        // The first record was saved as charging and dated May 10, which is before today, so the
        // plate finds it and takes over its kind.
        QCOMPARE(checkedCast<Tfm_JYGLEdit>(e.get())->kind(), 1);
        e->btn_Exit->click();
        // Leaving by the exit button still reports Accepted, because a record was stored earlier
        // in this window.
        QCOMPARE(e->result(), int(QDialog::Accepted));
    }

    // Entered for one vehicle (the status board): the plate is fixed, its cards and readings
    // are filled at once.
    void forVehicle() {
        QString plate;
        const qint64 car = freshVehicle(&plate, 0, QStringLiteral("YK-V1"));
        card(QStringLiteral("YK-V1"), 0, 300);
        f.insert("TJYGL", {{"CARID", car}, {"DTDATE", QDate(2024, 5, 3)}, {"YDFLAG", 0}, {"JYLC", 4321}});
        ScriptedMessages msgs;
        std::unique_ptr<Tfm_BaseSingleEdit> e(qobject_cast<Tfm_BaseSingleEdit*>(Windows::create("Tfm_JYGLEdit")));
        e->EditMode = Tfm_BaseSingleEdit::Add;
        e->ForVehicle = true;
        // With ForVehicle set, the key is that of the vehicle and not of a record, although the
        // mode is Add.
        e->RecordKey = QString::number(car);
        e->VehiclePlate = plate;
        e->show();
        QVERIFY(QTest::qWaitForWindowActive(e.get()));
        QCOMPARE(shown(e.get(), "edt_Code"), plate);
        QVERIFY(edit(e.get(), "edt_Code")->isReadOnly());
        // Going on to another record makes no sense with the plate fixed, so the button is
        // disabled.
        QVERIFY(!e->btn_Continue->isEnabled());
        // Nothing was typed: the reading and the fuel kind come from the vehicle's record of May 3
        // as the window opens.
        QCOMPARE(shown(e.get(), "SCLC"), QStringLiteral("4321"));
        QVERIFY(e->findChild<QRadioButton*>("rg_Flag0")->isChecked());
        pay(e.get(), QStringLiteral("油卡"));
        QCOMPARE(shown(e.get(), "YCODE"), QStringLiteral("YK-V1"));
        typing::typeAndLeave(edit(e.get(), "edt_YLName"), QStringLiteral("92#"));
        typing::typeAndLeave(edit(e.get(), "MONEY"), QStringLiteral("30"));
        typing::typeAndLeave(edit(e.get(), "JYLC"), QStringLiteral("4400"));
        e->btn_Save->click();
        QCOMPARE(msgs.texts(), QStringList{"操作成功!"});
        const db::RowSet row = f.con().select("SELECT CARID,SCLC,JYLC,BCXC,YCODE FROM TJYGL WHERE AUTOID=(SELECT MAX(AUTOID) FROM TJYGL)");
        QCOMPARE(row.value(0, "CARID").toLongLong(), car);
        // The distance was not typed either; it follows from the readings, 4400 - 4321 = 79, and
        // must reach the stored row.
        QCOMPARE(Formats::toDecimal(row.value(0, "BCXC")), db::Decimal::fromInt(79));
        QCOMPARE(balance("YK-V1"), db::Decimal::fromInt(270));
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc file is included after it
// because the Q_OBJECT class is declared in this .cpp and not in a header.
QTEST_MAIN(TestFuelEdit)
#include "tst_fuel_edit.moc"
