/*
 * Drives the ETC card list, its editor, the top-up window and the top-up list through their
 * widgets, then compares messages, fields and footers with the rows read back by SQL. The slots
 * share one signed-in Tfm_DM on a copied database, and init empties the card and top-up tables so
 * that a test sees just the rows it adds. Answers and expected dialogs are prepared before the
 * click or call that needs them. The clock stands at 15 June 2024, which gives default dates fixed
 * expected values.
 */
#include "tests/support/CheckedCast.h"
#include "client/framework/DateBox.h"
#include "client/framework/Formats.h"
#include "tests/client/masterdata/MasterDataFixture.h"
#include "client/masterdata/Tfm_ETC.h"
#include "client/masterdata/Tfm_ETCCZJL.h"

#include <QCheckBox>
#include <QPushButton>
#include <QToolButton>

// ETC cards and their top-ups: the card editor's checks, usage checks before deleting, the
// top-up window's checks and the balance the database keeps, and the top-up list.
class TestEtc : public QObject {
    Q_OBJECT
    TestDb m_db;
    QTemporaryDir m_dir;
    std::unique_ptr<Tfm_DM> m_dm;
    // Dereferences m_dm, so it works only between the sign-in in initTestCase and the reset in
    // cleanupTestCase.
    db::Connection& con() { return m_dm->connection(); }

    // The balance must be text that parses as a decimal, because the parse result is dereferenced
    // directly.
    void addCard(const QString& code, const QString& balance, int stop = 0, const QString& issuer = QString()) {
        con().execute("INSERT INTO TETC (CODE,DTDATE,YE,STOP,DWNAME) VALUES (?,'2024-01-01',?,?,?)",
                      {code, QVariant::fromValue(*db::Decimal::parse(balance)), stop, issuer});
    }
    // Normalizing lets the tests compare with plain texts such as "150" or "119.75", whatever
    // number of decimals the column carries.
    QString balance(const QString& code) {
        return Formats::toDecimal(con().scalar("SELECT YE FROM TETC WHERE CODE=?", {code})).normalized().toString();
    }

private slots:
    void initTestCase() {
        if (!m_db.makeCopy())
            QSKIP("no template database");
        qputenv("JY_PROGRAM_DIR", m_dir.path().toUtf8());
        registerMasterDataWindows();
        fixture::registerStaffStandIn();
        m_dm = fixture::signIn(m_db);
        m_dm->clock().fix(QDateTime(QDate(2024, 6, 15), QTime(10, 0)));
        // Both units begin with the same two characters but differ in CCODE. A look-up that
        // ignored the type would find two matches for them in cardEditor and could not settle on
        // U1.
        con().execute("INSERT INTO TUNIT (CODE,NAME,CCODE,STOP) VALUES ('U1',?,2,0)", {QStringLiteral("高速发卡点")});
        con().execute("INSERT INTO TUNIT (CODE,NAME,CCODE,STOP) VALUES ('U2',?,1,0)", {QStringLiteral("高速汽修")});
        con().execute("INSERT INTO TDRIVER (CODE,NAME,STOP) VALUES ('S1',?,0)", {QStringLiteral("周八")});
    }

    // Qt Test calls this before each test function and again before each data row, so the three
    // rounding rows also start without cards or top-ups. A table name cannot be a bound parameter,
    // hence the built statement.
    void init() {
        for (const char* t : {"TETC", "TETCCZJL", "TCAR", "TCCGL"})
            con().execute(QString("DELETE FROM %1").arg(QLatin1String(t)));
    }

    void cardEditor() {
        addCard("E001", "0");
        ScriptedMessages msgs;
        Tfm_ETC w;
        w.show();
        fixture::withEditor<Tfm_ETCEdit>(w, &Tfm_BaseList::addRecord, [&](Tfm_ETCEdit* e) {
            QCOMPARE(fixture::textOf(e->field("edt_Code")), QStringLiteral("E002"));
            fixture::type(e->field("edt_Code"), "");
            e->btn_Save->click();
            QCOMPARE(msgs.last(), QStringLiteral("对不起,ETC卡号不能为空!"));
            fixture::type(e->field("edt_Code"), "E001");
            // E001 already exists at this point, yet the message expected is the one about the
            // date: the date check comes before the duplicate check. Restoring the date then lets
            // the duplicate check speak.
            checkedCast<DateBox>(e->field("dt_Date"))->clear();
            e->btn_Save->click();
            QCOMPARE(msgs.last(), QStringLiteral("对不起,发卡日期不能为空!"));
            checkedCast<DateBox>(e->field("dt_Date"))->setDate(QDate(2024, 2, 2));
            e->btn_Save->click();
            QCOMPARE(msgs.last(), QStringLiteral("对不起,该ETC卡号已存在!"));
            fixture::type(e->field("edt_Code"), "E100");
            // One match of a fuel station (type 2) gives its name; a workshop is not one.
            fixture::typeAndLeave(qobject_cast<QLineEdit*>(e->field("edt_DWNAME")), QStringLiteral("高速"));
            QCOMPARE(fixture::textOf(e->field("edt_DWNAME")), QStringLiteral("高速发卡点"));
            fixture::typeAndLeave(qobject_cast<QLineEdit*>(e->field("edt_HANDLER")), QStringLiteral("周"));
            QCOMPARE(fixture::textOf(e->field("edt_HANDLER")), QStringLiteral("周八"));
            fixture::typeAndLeave(qobject_cast<QLineEdit*>(e->field("edt_HANDLER")), QStringLiteral("外人"));
            QCOMPARE(fixture::textOf(e->field("edt_HANDLER")), QStringLiteral("外人"));
            e->btn_Save->click();
        });
        QCOMPARE(msgs.last(), QStringLiteral("操作成功!"));
        const db::RowSet card = con().select("SELECT * FROM TETC WHERE CODE='E100'");
        QCOMPARE(card.value(0, "DTDATE").toDate(), QDate(2024, 2, 2));
        QCOMPARE(card.value(0, "DWNAME").toString(), QStringLiteral("高速发卡点"));
        QCOMPARE(card.value(0, "HANDLER").toString(), QStringLiteral("外人"));
        QCOMPARE(card.value(0, "STOP").toInt(), 0);
        // The edit acts on the list's current row, so the new card has to be selected first.
        QVERIFY(w.selectKey(card.value(0, "AUTOID")));
        fixture::withEditor<Tfm_ETCEdit>(w, &Tfm_BaseList::editRecord, [&](Tfm_ETCEdit* e) {
            // The code and the balance cannot be typed over in an existing card; the balance moves
            // through top-ups instead.
            QVERIFY(checkedCast<QLineEdit>(e->field("edt_Code"))->isReadOnly());
            QVERIFY(checkedCast<QLineEdit>(e->field("edt_YE"))->isReadOnly());
            checkedCast<QCheckBox>(e->field("chk_Stop"))->setChecked(true);
            e->btn_Save->click();
        });
        QCOMPARE(con().scalar("SELECT STOP FROM TETC WHERE CODE='E100'").toInt(), 1);
        // Search items and footers.
        addCard("X9", "12.5", 0, QStringLiteral("某单位"));
        // Each entry is a search item, a text and the codes expected. Item 0 finds X9 both by its
        // code ("X") and by its issuer; item 1 does not look at the issuer; item 2 finds the
        // issuer by a part from its middle but not the code's "9".
        const QList<std::tuple<int, QString, QStringList>> searches = {
            {0, "X", {"X9"}}, {0, QStringLiteral("某"), {"X9"}}, {1, QStringLiteral("某"), {}}, {2, "9", {}}, {2, QStringLiteral("单位"), {"X9"}}};
        for (const auto& [item, text, expected] : searches) {
            w.cmb_Query->setCurrentIndex(item);
            w.edt_Value->setText(text);
            w.LoadList();
            QCOMPARE(fixture::column(w, "CODE"), expected);
        }
        w.edt_Value->clear();
        w.LoadList();
        // The table holds three cards, but E100 was stopped above and is left out: E001 and X9
        // make 2 records, and their balances 0 + 12.5 make 12.50.
        QCOMPARE(w.model()->footerText(0), QStringLiteral("记录数：2"));
        QCOMPARE(w.model()->footerText(4), QStringLiteral("12.50"));
    }


    // One window is used throughout, so the steps depend on their order. Card A goes from 50 to
    // 150 and then to 119.75, and the messages are cleared between steps so that a comparison sees
    // just the latest click.
    void topUpWindow() {
        addCard("A", "50");
        addCard("S", "1", 1);
        m_dm->changeSession([&](Session& s) { s.UserName = QStringLiteral("操作员甲"); });
        ScriptedMessages msgs;
        Tfm_ETCCZJLEdit w;
        w.show();
        QCOMPARE(w.dt_JYDate->date(), QDate(2024, 6, 15));
        // Leaving the box looks the card up. A stopped card is reported and the box emptied, while
        // a usable card brings its balance.
        fixture::typeAndLeave(w.edt_Code, "S");
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("对不起,该卡号已停用!")});
        QCOMPARE(w.edt_Code->text(), QString());
        fixture::typeAndLeave(w.edt_Code, "A");
        QCOMPARE(w.edt_YE->text(), QStringLiteral("50"));
        // Amount 0, empty or not a number is refused.
        for (const QString& amount : {QStringLiteral("0"), QString(), QStringLiteral("abc"), QStringLiteral("0.00")}) {
            msgs.clear();
            fixture::type(w.edt_FSE, amount);
            w.btn_Save->click();
            QCOMPARE(msgs.texts(), QStringList{QStringLiteral("对不起,充值金额不能为空或零!")});
        }
        msgs.clear();
        w.dt_JYDate->clear();
        fixture::type(w.edt_FSE, "100");
        w.btn_Save->click();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("对不起,充值日期不能为空!")});
        // A day other than the clock's, so that OPTDATE below proves the date in the box is stored
        // and not today's.
        w.dt_JYDate->setDate(QDate(2024, 6, 14));
        // Any remark is accepted; 100 on 50 shows 150.
        fixture::type(w.edt_MEMO, QStringLiteral("加油站旁充值"));
        msgs.clear();
        // The answer must be waiting before the click, because Save asks for confirmation before
        // it records anything.
        msgs.answer(true);
        w.btn_Save->click();
        QCOMPARE(msgs.texts(), (QStringList{QStringLiteral("请确认是否充值"), QStringLiteral("充值成功,该卡充值后余额为(150)")}));
        QCOMPARE(balance("A"), QStringLiteral("150"));
        const db::RowSet row = con().select("SELECT * FROM TETCCZJL");
        QCOMPARE(row.value(0, "MEMO").toString(), QStringLiteral("加油站旁充值"));
        QCOMPARE(row.value(0, "OPTNAME").toString(), QStringLiteral("操作员甲"));
        QCOMPARE(row.value(0, "OPTDATE").toDate(), QDate(2024, 6, 14));
        for (QLineEdit* e : {w.edt_Code, w.edt_YE, w.edt_FSE, w.edt_MEMO})
            QCOMPARE(e->text(), QString());
        // The text boxes are emptied after a top-up but the date stays, ready for the next card of
        // the same day.
        QCOMPARE(w.dt_JYDate->date(), QDate(2024, 6, 14));
        // A negative amount is recorded as typed.
        fixture::typeAndLeave(w.edt_Code, "A");
        fixture::type(w.edt_FSE, "-30.25");
        msgs.clear();
        msgs.answer(true);
        w.btn_Save->click();
        // 150 - 30.25 = 119.75.
        QCOMPARE(msgs.last(), QStringLiteral("充值成功,该卡充值后余额为(119.75)"));
        // The empty card and a card stopped meanwhile are refused; No records nothing.
        msgs.clear();
        fixture::type(w.edt_FSE, "5");
        // The card box is still empty from the last successful top-up, so a valid amount alone
        // does not get through.
        w.btn_Save->click();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("对不起,ETC卡号不能为空!")});
        fixture::typeAndLeave(w.edt_Code, "A");
        // The window has already accepted the card, so the refusal shows that Save looks at STOP
        // in the database again.
        con().execute("UPDATE TETC SET STOP=1 WHERE CODE='A'");
        msgs.clear();
        w.btn_Save->click();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("对不起,该卡号已停用!")});
        con().execute("UPDATE TETC SET STOP=0 WHERE CODE='A'");
        msgs.clear();
        msgs.answer(false);
        w.btn_Save->click();
        // The confirmation appears without an amount error, so the 5 typed earlier outlived the
        // two refusals.
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("请确认是否充值")});
        // The two rows are the 100 and the -30.25; the refused and the declined attempts left
        // none.
        QCOMPARE(con().scalar("SELECT COUNT(*) FROM TETCCZJL").toInt(), 2);
        QVERIFY(msgs.unexpected().isEmpty());
    }

    // The amount typed is rounded half away from zero to the cent before it is stored.
    void topUpAmountsAreRoundedToTheCent_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        // Half a cent becomes 0.01, so it is not refused as a zero amount.
        QTest::newRow("0.005") << "0.005" << "0.01";
        QTest::newRow("10.004") << "10.004" << "10";
        // The negative half shows the direction: away from zero gives -10.13, where rounding up
        // would give -10.12.
        QTest::newRow("-10.125") << "-10.125" << "-10.13";
    }
    void topUpAmountsAreRoundedToTheCent() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        // Starting from 0 makes the new balance equal to the stored amount, so one expected text
        // serves the message, the record and the card.
        addCard("A", "0");
        ScriptedMessages msgs;
        Tfm_ETCCZJLEdit w;
        w.show();
        fixture::typeAndLeave(w.edt_Code, "A");
        fixture::type(w.edt_FSE, typed);
        msgs.answer(true);
        w.btn_Save->click();
        QCOMPARE(msgs.last(), QStringLiteral("充值成功,该卡充值后余额为(%1)").arg(stored));
        QCOMPARE(Formats::toDecimal(con().scalar("SELECT FSE FROM TETCCZJL")).normalized().toString(), stored);
        QCOMPARE(balance("A"), stored);
    }

    void topUpList() {
        addCard("A", "0");
        addCard("B", "0");
        for (const auto& [card, date] : QList<QPair<QString, QDate>>{{"A", QDate(2024, 6, 3)}, {"B", QDate(2024, 6, 1)}, {"A", QDate(2023, 1, 1)}})
            con().execute("INSERT INTO TETCCZJL (CODE,FSE,OPTDATE) VALUES (?,10.5,?)", {card, date});
        // Set before the window is constructed, because its start date comes from these settings:
        // 30 days counting 15 June itself begin on 17 May.
        m_dm->changeSession([&](Session& s) {
            s.QueryUnit = 0;
            s.QueryLength = 30;
        });
        ScriptedMessages msgs;
        Tfm_ETCCZJL w;
        w.show();
        QCOMPARE(w.dt_Start->date(), QDate(2024, 5, 17));
        // Ordered by date, not by insertion: B of 1 June precedes A of 3 June. The 2023 row lies
        // before the period, so the footer sums 2 x 10.5 = 21.00.
        QCOMPARE(fixture::column(w, "CODE"), (QStringList{"B", "A"}));
        QCOMPARE(w.model()->footerText(0), QStringLiteral("记录数：2"));
        QCOMPARE(w.model()->footerText(2), QStringLiteral("21.00"));
        // An empty start date leaves the period open at that end, which brings back A's 2023 row.
        w.dt_Start->clear();
        w.edt_Value->setText("A");
        w.LoadList();
        QCOMPARE(fixture::column(w, "OPTDATE"), (QStringList{"2023-01-01", "2024-06-03"}));
        // Now the end is open. The text "A" still applies, and the start of 2 June drops the 2023
        // row.
        w.dt_End->clear();
        w.dt_Start->setDate(QDate(2024, 6, 2));
        w.LoadList();
        QCOMPARE(fixture::column(w, "OPTDATE"), QStringList{"2024-06-03"});
        QVERIFY(!w.isButtonShown(w.btn_Edit));
        // Must exist before addRecord opens the window. Rejecting it has to leave the list at its
        // one row, with no message.
        ExpectDialog dialog1([](QDialog* d) {
            QVERIFY(qobject_cast<Tfm_ETCCZJLEdit*>(d));
            d->reject();
        }, &w);
        w.addRecord();
        QCOMPARE(w.rowCount(), 1);
        QVERIFY(msgs.texts().isEmpty());
    }

    // Ends the session while the database copy in m_db still exists.
    void cleanupTestCase() { m_dm.reset(); }
};

QTEST_MAIN(TestEtc)
#include "tst_etc.moc"
