/*
 * Drives the card list, card editor, top-up list and top-up window as a user would, then checks
 * the messages shown and the rows left in TYCARD and TCZJL. One signed-in data module serves the
 * test functions, with its clock fixed at 15 June 2024, while the card and top-up tables are
 * emptied before each test, so a test seeds the rows it needs. Dialogs block the step that opens
 * them, so their catchers are set up beforehand; likewise the answer to a question is queued in
 * ScriptedMessages before the click that raises it. Balances are read back from the table, not
 * from the window.
 */
#include "tests/support/CheckedCast.h"
#include "client/framework/DateBox.h"
#include "client/framework/Formats.h"
#include "tests/client/masterdata/MasterDataFixture.h"
#include "client/framework/TRefer.h"
#include "client/masterdata/Tfm_CZJL.h"
#include "client/masterdata/Tfm_YCard.h"
#include "tests/support/StateGuards.h"

#include <QCheckBox>
#include <QPushButton>
#include <QToolButton>

// Fuel and charging cards and their top-ups: the card kinds and the kind proposed until the
// client restarts, usage checks, the card chooser's kind, and the top-up window with its
// checks in order, the main-card rules, the notices that let a top-up go on and the balance
// that the database keeps.
class TestCards : public QObject {
    Q_OBJECT
    TestDb m_db;
    // Lives as long as the test object, so the path put into JY_PROGRAM_DIR stays valid through
    // the last test.
    QTemporaryDir m_dir;
    // Shared by the tests, and swapped for a new one in cardEditorKindsAndChecks to imitate a
    // restart. Session changes made through it outlast the test that made them.
    std::unique_ptr<Tfm_DM> m_dm;
    // Asks the current m_dm on each call, so it follows the module across that swap. Needs a
    // signed-in module; don't keep the reference over m_dm.reset().
    db::Connection& con() { return m_dm->connection(); }

    // Inserts the row directly, past the editor's checks, so stopped cards or odd balances can be
    // seeded. `kind` is the stored YDFLAG (0 油卡, 1 电卡), and `main` is 1 for a main card. `balance`
    // must be a number that Decimal::parse accepts, since its result is dereferenced at once.
    void addCard(const QString& code, int kind, int main, const QString& balance, int stop = 0, QVariant fleet = {}) {
        con().execute("INSERT INTO TYCARD (CODE,DTDATE,YDFLAG,ZKFLAG,YE,STOP,SSCD) VALUES (?,'2024-01-01',?,?,?,?,?)",
                      {code, kind, main, QVariant::fromValue(*db::Decimal::parse(balance)), stop, fleet});
    }
    // Normalizing drops trailing zeros, so a stored 150.00 compares equal to "150" whatever scale
    // the column returns.
    QString balance(const QString& code) {
        return Formats::toDecimal(con().scalar("SELECT YE FROM TYCARD WHERE CODE=?", {code})).normalized().toString();
    }
    static QComboBox* kindBox(Tfm_YCardEdit* e) { return e->cmb_flag(); }

    // A top-up window with its entries filled; the card box is settled as when it is left.
    struct TopUp {
        // One window stays open for a whole test, so entries kept or emptied by one top-up are
        // what the next one starts from.
        Tfm_CZJLEdit w;
        TopUp() { w.show(); }
        // Leaves the date alone, so a test that changes it has to put it back. Arguments left out
        // empty their boxes. Filling can itself raise messages, so tests that compare the whole
        // message list clear it between filling and saving, or know that none came up.
        void fill(const QString& card, const QString& method, const QString& amount, const QString& mainCard = QString(),
                  const QString& memo = QString()) {
            // Leaving the box looks the card up: it shows the balance, or empties the box again if
            // the card is stopped or no chooser row is taken.
            fixture::typeAndLeave(w.edt_Code, card);
            w.cmb_CZFS->setCurrentText(method);
            fixture::type(w.edt_ZCode, mainCard);
            // Typing alone does not leave the box, so the signal is sent by hand to settle the
            // main card's number.
            emit w.edt_ZCode->editingFinished();
            fixture::type(w.edt_FSE, amount);
            fixture::type(w.edt_MEMO, memo);
        }
    };

private slots:
    void initTestCase() {
        // QSKIP in initTestCase keeps the test functions from running at all, so a machine without
        // the template reports a skip instead of a row of failures.
        if (!m_db.makeCopy())
            QSKIP("no template database");
        // Set before sign-in, so whatever the module looks up through this variable from then on
        // lies in the temporary directory.
        qputenv("JY_PROGRAM_DIR", m_dir.path().toUtf8());
        registerMasterDataWindows();
        fixture::registerStaffStandIn();
        m_dm = fixture::signIn(m_db);
        // Makes "today" a constant: the proposed card date, the top-up date and the list's date
        // range are all compared with values derived from 2024-06-15.
        m_dm->clock().fix(QDateTime(QDate(2024, 6, 15), QTime(10, 0)));
    }

    // Runs before each test function and also before each data row. It clears tables only: the
    // session and the last card kind live in m_dm and carry over, so tests that depend on them set
    // them first.
    void init() {
        for (const char* t : {"TYCARD", "TCZJL", "TCAR", "TJYGL"})
            con().execute(QString("DELETE FROM %1").arg(QLatin1String(t)));
    }

    // Each refused save leaves the editor open, so one editor is corrected step by step and every
    // click uncovers the next check: kind, number, date, then duplicate number.
    void cardEditorKindsAndChecks() {
        // Serves twice: the editor proposes the following number, Y002, and typing Y001 later
        // triggers the duplicate check.
        addCard("Y001", 0, 0, "0");
        ScriptedMessages msgs;
        // Another test may have left a kind in the shared module, so the state after a start is
        // set explicitly.
        m_dm->setLastCardKind(0);
        Tfm_YCard w;
        w.show();
        fixture::withEditor<Tfm_YCardEdit>(w, &Tfm_BaseList::addRecord, [&](Tfm_YCardEdit* e) {
            QCOMPARE(kindBox(e)->currentIndex(), 0);  // nothing proposed after a start
            QCOMPARE(fixture::textOf(e->field("edt_Code")), QStringLiteral("Y002"));
            QCOMPARE(checkedCast<DateBox>(e->field("dt_Date"))->date(), QDate(2024, 6, 15));
            e->btn_Save->click();
            QCOMPARE(msgs.last(), QStringLiteral("对不起,油电标识不能为空!"));
            kindBox(e)->setCurrentText(QStringLiteral("电卡"));
            fixture::type(e->field("edt_Code"), "");
            e->btn_Save->click();
            QCOMPARE(msgs.last(), QStringLiteral("对不起,油电卡号不能为空!"));
            fixture::type(e->field("edt_Code"), "Y001");
            // The number is already a duplicate at this point, so getting the date message shows
            // that the date is checked before the database is searched for the number.
            checkedCast<DateBox>(e->field("dt_Date"))->clear();
            e->btn_Save->click();
            QCOMPARE(msgs.last(), QStringLiteral("对不起,发卡日期不能为空!"));
            checkedCast<DateBox>(e->field("dt_Date"))->setDate(QDate(2024, 3, 1));
            e->btn_Save->click();
            QCOMPARE(msgs.last(), QStringLiteral("对不起,该油卡编号已存在!"));
            fixture::type(e->field("edt_Code"), "D001");
            checkedCast<QCheckBox>(e->field("chk_ZK"))->setChecked(true);
            e->btn_Save->click();
        });
        QCOMPARE(msgs.last(), QStringLiteral("操作成功!"));
        const db::RowSet card = con().select("SELECT * FROM TYCARD WHERE CODE='D001'");
        QCOMPARE(card.value(0, "YDFLAG").toInt(), 1);
        QCOMPARE(card.value(0, "ZKFLAG").toInt(), 1);
        QCOMPARE(card.value(0, "STOP").toInt(), 0);
        QCOMPARE(card.value(0, "DTDATE").toDate(), QDate(2024, 3, 1));
        // The remembered kind is one above the stored flag, because 0 stands for nothing chosen:
        // 电卡 is 2 here but 1 in YDFLAG.
        QCOMPARE(m_dm->LastCardKind(), 2);
        // The next card proposes the kind chosen last.
        fixture::withEditor<Tfm_YCardEdit>(w, &Tfm_BaseList::addRecord, [&](Tfm_YCardEdit* e) {
            QCOMPARE(kindBox(e)->currentText(), QStringLiteral("电卡"));
        });
        // Shown again, the card's kind is fixed; so is its number.
        QVERIFY(w.selectKey(card.value(0, "AUTOID")));
        fixture::withEditor<Tfm_YCardEdit>(w, &Tfm_BaseList::editRecord, [&](Tfm_YCardEdit* e) {
            QCOMPARE(kindBox(e)->currentText(), QStringLiteral("电卡"));
            QVERIFY(!kindBox(e)->isEnabled());
            QVERIFY(checkedCast<QLineEdit>(e->field("edt_Code"))->isReadOnly());
            QVERIFY(checkedCast<QLineEdit>(e->field("edt_YE"))->isReadOnly());
            fixture::type(e->field("edt_HANDLER"), QStringLiteral("张三"));
            e->btn_Save->click();
        });
        // The kind box was disabled during this save; the flag must still be written back as 1 and
        // not lost with the locked control.
        QCOMPARE(con().scalar("SELECT YDFLAG FROM TYCARD WHERE CODE='D001'").toInt(), 1);
        QCOMPARE(con().scalar("SELECT HANDLER FROM TYCARD WHERE CODE='D001'").toString(), QStringLiteral("张三"));
        // After a restart of the client no kind is proposed.
        m_dm.reset();
        // The old module is gone before the new one signs in, so nothing remembered in memory can
        // pass from one to the other.
        m_dm = fixture::signIn(m_db);
        // The clock belongs to the module, so the new one must be fixed again, for the tests that
        // follow as well.
        m_dm->clock().fix(QDateTime(QDate(2024, 6, 15), QTime(10, 0)));
        Tfm_YCard again;
        again.show();
        fixture::withEditor<Tfm_YCardEdit>(again, &Tfm_BaseList::addRecord, [&](Tfm_YCardEdit* e) {
            QCOMPARE(kindBox(e)->currentIndex(), 0);
        });
    }

    // Stepping to the next record inside the viewer must refresh the kind box and the date box
    // along with the plain text fields.
    void viewWalkRefreshesKindAndDate() {
        addCard("K1", 0, 0, "10");
        addCard("K2", 1, 0, "20");
        // An empty date after a filled one is the telling case: if the box were not refreshed,
        // K1's 2024-01-01 would still stand there.
        con().execute("UPDATE TYCARD SET DTDATE=NULL WHERE CODE='K2'");
        ScriptedMessages msgs;
        // Stands in for the main window. It hands out the list for tab_YCard and null for any
        // other tab, and opens no tabs itself.
        struct Host : Windows::Host {
            Tfm_BaseForm* list = nullptr;
            Tfm_BaseForm* openTab(const QString&, const QString&, const QString&) override { return nullptr; }
            Tfm_BaseForm* findTabWindow(const QString& tab, const QString&) override { return tab == "tab_YCard" ? list : nullptr; }
        } host;
        Tfm_YCard w;
        w.setObjectName("fm_YCard_tblst");
        host.list = &w;
        // Declared after the list and the host, so it is destroyed before both and the host is not
        // left installed with a pointer to a list that is gone.
        ScopedHost hosted(&host);
        w.show();
        w.selectModelRow(0);
        fixture::withEditor<Tfm_YCardEdit>(w, &Tfm_BaseList::viewRecord, [&](Tfm_YCardEdit* e) {
            QCOMPARE(kindBox(e)->currentText(), QStringLiteral("油卡"));
            QCOMPARE(checkedCast<DateBox>(e->field("dt_Date"))->date(), QDate(2024, 1, 1));
            QVERIFY(checkedCast<DateBox>(e->field("dt_Date"))->lineEdit()->isReadOnly());
            e->findChild<QPushButton*>("btn_Next")->click();
            QCOMPARE(kindBox(e)->currentText(), QStringLiteral("电卡"));
            QVERIFY(checkedCast<DateBox>(e->field("dt_Date"))->isEmpty());
            QCOMPARE(fixture::textOf(e->field("edt_YE")), QStringLiteral("20"));
        });
    }

    // Fuel cards F1 (main F2), charging cards E1 (of 国家电网) and stopped main card E2.
    void seedListCards() {
        addCard("F1", 0, 0, "10.5");
        addCard("F2", 0, 1, "100");
        addCard("E1", 1, 0, "7");
        addCard("E2", 1, 1, "3", 1);
        con().execute("UPDATE TYCARD SET DWNAME=? WHERE CODE='E1'", {QStringLiteral("国家电网")});
    }

    void listColumnsAndFooters() {
        seedListCards();
        ScriptedMessages msgs;
        Tfm_YCard w;
        w.show();
        // E1 comes after F2, so the rows are not ordered by card number. E2 is absent because
        // stopped cards are hidden by default.
        QCOMPARE(fixture::column(w, "CODE"), (QStringList{"F1", "F2", "E1"}));
        QCOMPARE(fixture::column(w, "YDNAME"), (QStringList{QStringLiteral("油卡"), QStringLiteral("油卡"), QStringLiteral("电卡")}));
        QCOMPARE(w.model()->footerText(0), QStringLiteral("记录数：3"));
        // 10.5 + 100 + 7 = 117.50; the hidden E2 with its 3 is not counted, otherwise this would
        // read 120.50. The footer pads to two decimals, while the cell below shows the plain 10.5.
        QCOMPARE(w.model()->footerText(5), QStringLiteral("117.50"));
        QCOMPARE(w.model()->data(w.model()->index(0, 5)).toString(), QStringLiteral("10.5"));
    }

    // Kind (0 all, 1 fuel, 2 charging), main card (0 all, 1 secondary, 2 main), search item and
    // text, and the stopped cards; each choice reloads the list.
    void listFilters_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("main");
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("showStop");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("fuel cards") << 1 << 0 << 0 << QString() << false << QStringList{"F1", "F2"};
        QTest::newRow("charging cards") << 2 << 0 << 0 << QString() << false << QStringList{"E1"};
        QTest::newRow("charging cards, stopped too") << 2 << 0 << 0 << QString() << true << QStringList{"E1", "E2"};
        QTest::newRow("main cards, stopped too") << 0 << 2 << 0 << QString() << true << QStringList{"F2", "E2"};
        QTest::newRow("secondary cards") << 0 << 1 << 0 << QString() << false << QStringList{"F1", "E1"};
        // Part of the issuer's name is enough: 电网 matches 国家电网. The first item also searches the
        // card number, as the last row shows.
        QTest::newRow("first item: issuer") << 0 << 0 << 0 << QStringLiteral("电网") << false << QStringList{"E1"};
        QTest::newRow("second item: issuer not searched") << 0 << 0 << 1 << QStringLiteral("电网") << false << QStringList{};
        QTest::newRow("third item: no code") << 0 << 0 << 2 << "F" << false << QStringList{};
        QTest::newRow("second item: code") << 0 << 0 << 1 << "F" << false << QStringList{"F1", "F2"};
        // The filters narrow each other: F1 has the right kind and text but is not a main card,
        // and E2 is a main card of the other kind.
        QTest::newRow("fuel main cards by code") << 1 << 2 << 0 << "F" << false << QStringList{"F2"};
    }
    void listFilters() {
        QFETCH(int, kind);
        QFETCH(int, main);
        QFETCH(int, item);
        QFETCH(QString, text);
        QFETCH(bool, showStop);
        QFETCH(QStringList, expected);
        seedListCards();
        ScriptedMessages msgs;
        Tfm_YCard w;
        w.show();
        w.chk_ShowStop->setChecked(showStop);
        w.cmb_Query->setCurrentIndex(item);
        w.edt_Value->setText(text);
        w.cmb_ZK->setCurrentIndex(main);
        w.cmb_Flag->setCurrentIndex(kind);  // choosing a filter reloads
        // Setting a box to the index it already has emits no change signal, so rows that leave
        // both filters as they were depend on this explicit reload to apply the text.
        w.LoadList();
        QCOMPARE(fixture::column(w, "CODE"), expected);
    }

    // The card chooser of a kind shows only that kind, and the filter is locked.
    void chooserKind_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("expected");
        // E2 is also a charging card but stopped, so the chooser does not offer it.
        QTest::newRow("charging cards") << QStringLiteral("电卡") << QStringList{"E1"};
        QTest::newRow("fuel cards") << QStringLiteral("油卡") << QStringList{"F1", "F2"};
        QTest::newRow("any kind") << QString() << QStringList{"F1", "F2", "E1"};
    }
    void chooserKind() {
        QFETCH(QString, kind);
        QFETCH(QStringList, expected);
        seedListCards();
        ScriptedMessages msgs;
        QStringList shown;
        bool locked = false;
        // The findings are copied out while the dialog is open and compared only after Choose has
        // returned, when the list may no longer exist.
        ExpectDialog dialog1([&](QDialog* d) {
            auto* list = checkedCast<Tfm_YCard>(d);
            shown = fixture::column(*list, "CODE");
            locked = !list->cmb_Flag->isEnabled();
            d->reject();
        });
        TRefer refer;
        refer.Choose("fm_YCard", kind);
        TRefer::Release("fm_YCard");
        QCOMPARE(shown, expected);
        // Without a kind the filter stays free for the user; with one it must be locked, or cards
        // of the wrong kind could be brought back into view.
        QCOMPARE(locked, !kind.isEmpty());
    }


    // Each refusal of a top-up, in the order the checks run; nothing is recorded.
    void topUpRefusals_data() {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("mainCard");
        QTest::addColumn<QString>("memo");
        QTest::addColumn<QString>("message");
        const QString cash = QStringLiteral("现金");
        const QString byMain = QStringLiteral("主卡充副卡");
        const QString noAmount = QStringLiteral("对不起,充值金额不能为空或零!");
        const QString memoWords = QStringLiteral("对不起,备注中不能含有\"加、油\"字样!");
        QTest::newRow("no card") << "" << cash << "10" << "" << "" << QStringLiteral("对不起,油电卡号不能为空!");
        QTest::newRow("no method") << "A" << "" << "10" << "" << "" << QStringLiteral("对不起,充值方式不能为空!");
        QTest::newRow("no amount") << "A" << cash << "" << "" << "" << noAmount;
        QTest::newRow("zero amount") << "A" << cash << "0" << "" << "" << noAmount;
        QTest::newRow("amount not a number") << "A" << cash << "abc" << "" << "" << noAmount;
        // The amount is judged after rounding to the cent: 0.001 becomes 0.00 and counts as zero,
        // whereas 0.005 becomes 0.01 and is accepted.
        QTest::newRow("amount under a cent") << "A" << cash << "0.001" << "" << "" << noAmount;
        QTest::newRow("by main card without it") << "A" << byMain << "10" << "" << ""
                                                  << QStringLiteral("充值方式是\"主卡充副卡\"时,主卡编号不能为空!");
        QTest::newRow("memo 加油") << "A" << cash << "10" << "" << QStringLiteral("加油") << memoWords;
        // The two characters need be neither adjacent nor in order. One alone is allowed:
        // topUpsKeepBalances records the memos 油 and 加.
        QTest::newRow("memo with 油 and 加") << "A" << cash << "10" << "" << QStringLiteral("油已加满") << memoWords;
        // A is not a main card either, so this row also fixes the order: equal numbers are
        // reported before the kind of the main card is looked at.
        QTest::newRow("main card is the card") << "A" << byMain << "10" << "A" << "" << QStringLiteral("油电卡号与主卡编号不能相同!");
        // Both cards break a rule here, since M is a main card and A is not. The message expected
        // is the one about the card being topped up, so that rule comes first.
        QTest::newRow("main card topped up by main card")
            << "M" << byMain << "10" << "A" << "" << QStringLiteral("充值方式为\"主卡充副卡\"时,油电卡号只能是副卡编号!");
    }
    void topUpRefusals() {
        QFETCH(QString, card);
        QFETCH(QString, method);
        QFETCH(QString, amount);
        QFETCH(QString, mainCard);
        QFETCH(QString, memo);
        QFETCH(QString, message);
        addCard("A", 0, 0, "50");
        addCard("M", 0, 1, "300");
        ScriptedMessages msgs;
        TopUp t;
        t.fill(card, method, amount, mainCard, memo);
        // Drops anything raised while the boxes were filled, so the comparison below covers the
        // save alone.
        msgs.clear();
        t.w.btn_Save->click();
        // Comparing the whole list, not just the last text, proves that the first failing check
        // stops the save: no second refusal and no question follows.
        QCOMPARE(msgs.texts(), QStringList{message});
        QCOMPARE(con().scalar("SELECT COUNT(*) FROM TCZJL").toInt(), 0);
    }

    void topUpChecksInOrder() {
        addCard("A", 0, 0, "50");
        addCard("M", 0, 1, "300");
        addCard("S", 0, 0, "5", 1);
        ScriptedMessages msgs;
        TopUp t;
        QCOMPARE(t.w.dt_JYDate->date(), QDate(2024, 6, 15));
        // Leaving the card box shows the balance or refuses the card.
        fixture::typeAndLeave(t.w.edt_Code, "A");
        QCOMPARE(t.w.edt_YE->text(), QStringLiteral("50"));
        // Replaces A, whose balance of 50 is on show; the refusal must empty the balance box too,
        // or it would go on showing another card's money.
        fixture::typeAndLeave(t.w.edt_Code, "S");
        QCOMPARE(msgs.last(), QStringLiteral("对不起,该卡号已停用!"));
        QCOMPARE(t.w.edt_Code->text(), QString());
        QCOMPARE(t.w.edt_YE->text(), QString());
        // Held in a named variable so that it still exists when the typing below opens the
        // chooser; a discarded temporary would already be gone.
        const ExpectDialog chooser1 = fixture::cancelNextChooser(nullptr, {}, &t.w);
        fixture::typeAndLeave(t.w.edt_Code, "Q");  // no such card: the chooser, cancelled
        QCOMPARE(t.w.edt_Code->text(), QString());
        QVERIFY(msgs.unexpected().isEmpty());

        QCOMPARE(con().scalar("SELECT COUNT(*) FROM TCZJL").toInt(), 0);
        // An empty date is refused after the card.
        msgs.clear();
        t.fill("A", QStringLiteral("现金"), "10");
        t.w.dt_JYDate->clear();
        t.w.btn_Save->click();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("对不起,充值日期不能为空!")});
        t.w.dt_JYDate->setDate(QDate(2024, 6, 15));
        // The card is read again at the top-up: stopped or gone meanwhile, it is refused.
        t.fill("A", QStringLiteral("现金"), "10");
        con().execute("UPDATE TYCARD SET STOP=1 WHERE CODE='A'");
        msgs.clear();
        t.w.btn_Save->click();
        // This wording differs from the one shown on leaving the box, which tells that the check
        // made at the save refused the card.
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("对不起,该油电卡号已停用!")});
        con().execute("UPDATE TYCARD SET STOP=0 WHERE CODE='A'");
        // Renaming makes the number unknown but keeps the row, so the card can be brought back
        // afterwards with its balance.
        con().execute("UPDATE TYCARD SET CODE='A2' WHERE CODE='A'");
        msgs.clear();
        // Pressed again without refilling: a refusal leaves the entries as they were.
        t.w.btn_Save->click();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("对不起,该油电卡号不存在!")});
        con().execute("UPDATE TYCARD SET CODE='A' WHERE CODE='A2'");
        // No at the question records nothing.
        msgs.clear();
        msgs.answer(false);
        t.w.btn_Save->click();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("请确认是否充值")});
        QCOMPARE(con().scalar("SELECT COUNT(*) FROM TCZJL").toInt(), 0);
        // Answering No keeps the entries too, so the user can correct them and try again.
        QCOMPARE(t.w.edt_FSE->text(), QStringLiteral("10"));
    }

    void mainCardRules() {
        addCard("A", 0, 0, "0");
        addCard("B", 0, 0, "0");
        // A main card, but stopped, so it passes the rule that B fails and reaches the next one.
        addCard("MS", 0, 1, "100", 1);
        ScriptedMessages msgs;
        TopUp t;
        // Main-card numbers are settled exactly; the rules are checked at the top-up.
        msgs.clear();
        t.fill("A", QStringLiteral("主卡充副卡"), "10", "B");
        t.w.btn_Save->click();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("充值方式为\"主卡充副卡\"时,主卡编号只能是主卡的编号!")});
        msgs.clear();
        t.fill("A", QStringLiteral("主卡充副卡"), "10", "MS");
        t.w.btn_Save->click();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("对不起,该主卡已停用!")});
        // A main card that does not exist (any more) is refused.
        t.fill("A", QStringLiteral("主卡充副卡"), "10", "MS");
        // Deleted only after the number was settled in its box, so the refusal has to come from
        // reading the main card again at the save.
        con().execute("DELETE FROM TYCARD WHERE CODE='MS'");
        msgs.clear();
        t.w.btn_Save->click();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("对不起,该主卡编号不存在!")});
        QCOMPARE(con().scalar("SELECT COUNT(*) FROM TCZJL").toInt(), 0);
    }

    // Four top-ups run through one window and build on each other. Card A goes 50 + 100 = 150, +
    // 100 = 250, + 100.5 = 350.5, - 20 = 330.5, so changing one amount shifts every later
    // expectation.
    void topUpsKeepBalances() {
        addCard("A", 0, 0, "50");
        addCard("M", 0, 1, "300");
        addCard("EM", 1, 1, "20");
        // The blanks around the name are deliberate: OPTNAME is expected without them further
        // down.
        m_dm->changeSession([&](Session& s) { s.UserName = QStringLiteral(" 管理员 "); });
        ScriptedMessages msgs;
        TopUp t;
        // 100 on 50 shows 150; date and method stay for the next top-up, the rest is emptied.
        t.fill("A", QStringLiteral("现金"), "100", "M", QStringLiteral("油"));
        msgs.answer(true);
        t.w.btn_Save->click();
        QCOMPARE(msgs.texts(), (QStringList{QStringLiteral("请确认是否充值"), QStringLiteral("充值成功,该卡充值后余额为(150)")}));
        QCOMPARE(balance("A"), QStringLiteral("150"));
        // M was typed in the main-card box, but the method is cash, so nothing may be taken from
        // it.
        QCOMPARE(balance("M"), QStringLiteral("300"));
        db::RowSet row = con().select("SELECT * FROM TCZJL ORDER BY AUTOID");
        QCOMPARE(row.value(0, "ZKCODE").toString(), QString());  // a main card typed for cash is dropped
        // toString() gives an empty text for NULL as well, so this line is what shows that an
        // empty string was stored.
        QVERIFY(!row.value(0, "ZKCODE").isNull());
        QCOMPARE(row.value(0, "FKFS").toString(), QStringLiteral("现金"));
        QCOMPARE(row.value(0, "OPTNAME").toString(), QStringLiteral("管理员"));
        QCOMPARE(row.value(0, "MEMO").toString(), QStringLiteral("油"));
        QCOMPARE(row.value(0, "OPTDATE").toDate(), QDate(2024, 6, 15));
        for (QLineEdit* e : {t.w.edt_Code, t.w.edt_YE, t.w.edt_FSE, t.w.edt_MEMO})
            QCOMPARE(e->text(), QString());
        QCOMPARE(t.w.cmb_CZFS->currentText(), QStringLiteral("现金"));
        // Paid from a main card of 300: the main card keeps 200.
        msgs.clear();
        t.fill("A", QStringLiteral("主卡充副卡"), "100", "M", QStringLiteral("加"));
        msgs.answer(true);
        t.w.btn_Save->click();
        QCOMPARE(msgs.texts(), (QStringList{QStringLiteral("请确认是否充值"), QStringLiteral("充值成功,该卡充值后余额为(250)")}));
        QCOMPARE(balance("M"), QStringLiteral("200"));
        QCOMPARE(t.w.edt_ZCode->text(), QStringLiteral("M"));  // the main card stays
        // A main card of the other kind and too low a balance: two notices, then the question;
        // Yes records the top-up.
        msgs.clear();
        // EM is a charging card with 20 and A a fuel card, so both notices apply. Neither stops
        // the top-up.
        t.fill("A", QStringLiteral("主卡充副卡"), "100.5", "EM");
        msgs.answer(true);
        t.w.btn_Save->click();
        QCOMPARE(msgs.texts(), (QStringList{QStringLiteral("油电卡号与主卡的\"油电标识\"不一致!"), QStringLiteral("主卡余额( 20 )不足!"),
                                            QStringLiteral("请确认是否充值"), QStringLiteral("充值成功,该卡充值后余额为(350.5)")}));
        // 20 - 100.5 = -80.5: a main card may go below zero once the user has confirmed.
        QCOMPARE(balance("EM"), QStringLiteral("-80.5"));
        // A negative amount passes and is recorded as typed.
        msgs.clear();
        // Only empty and zero amounts are refused, so a negative one lowers the card's balance,
        // here from 350.5 to 330.5.
        t.fill("A", QStringLiteral("微信"), "-20");
        msgs.answer(true);
        t.w.btn_Save->click();
        QCOMPARE(msgs.last(), QStringLiteral("充值成功,该卡充值后余额为(330.5)"));
        QCOMPARE(Formats::toDecimal(con().scalar("SELECT FSE FROM TCZJL WHERE FKFS='微信'")).normalized().toString(),
                 QStringLiteral("-20"));
        QVERIFY(msgs.unexpected().isEmpty());
    }

    // The amount typed is rounded half away from zero to the cent before it is stored, so the
    // card gains exactly the amount the top-up list shows.
    void topUpAmountsAreRoundedToTheCent_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        // An exact half that tells the rounding modes apart: half to even would give 0.00, and the
        // top-up would then be refused as zero.
        QTest::newRow("0.005") << "0.005" << "0.01";
        QTest::newRow("0.015") << "0.015" << "0.02";
        QTest::newRow("10.004") << "10.004" << "10";
        QTest::newRow("10.006") << "10.006" << "10.01";
        QTest::newRow("-0.005") << "-0.005" << "-0.01";
        // Away from zero means down for negative amounts; rounding half up would give -10.12.
        QTest::newRow("-10.125") << "-10.125" << "-10.13";
    }
    // Paying by main card lets one amount be checked in four places: the message, the top-up row,
    // the card and the main card. A starts at 0, so its new balance equals the stored amount.
    void topUpAmountsAreRoundedToTheCent() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        addCard("A", 0, 0, "0");
        addCard("M", 0, 1, "100");
        ScriptedMessages msgs;
        TopUp t;
        t.fill("A", QStringLiteral("主卡充副卡"), typed, "M");
        msgs.answer(true);
        t.w.btn_Save->click();
        QCOMPARE(msgs.last(), QStringLiteral("充值成功,该卡充值后余额为(%1)").arg(stored));
        QCOMPARE(Formats::toDecimal(con().scalar("SELECT FSE FROM TCZJL")).normalized().toString(), stored);
        QCOMPARE(balance("A"), stored);
        // For 0.005 this is 100 - 0.01 = 99.99; for -10.125 it is 100 + 10.13 = 110.13, as a
        // negative top-up flows back to the main card.
        QCOMPARE(balance("M"), (db::Decimal::fromInt(100) - *db::Decimal::parse(stored)).normalized().toString());
    }

    void topUpList() {
        addCard("A", 0, 0, "0");
        // The only card with a fleet, 7, which the fleet filter steps below rely on.
        addCard("B", 1, 0, "0", 0, 7);
        addCard("M", 1, 1, "0");
        const auto addTopUp = [&](const QString& card, const QString& date, const QString& method, const QString& mainCard) {
            con().execute("INSERT INTO TCZJL (CODE,FSE,OPTDATE,FKFS,ZKCODE) VALUES (?,10,?,?,?)",
                          {card, QDate::fromString(date, Qt::ISODate), method, mainCard});
        };
        addTopUp("A", "2024-06-10", QStringLiteral("现金"), "");
        addTopUp("B", "2024-06-01", QStringLiteral("主卡充副卡"), "M");
        addTopUp("A", "2024-01-01", QStringLiteral("微信"), "");
        // Set before the list is created, as its proposed dates come from these values: with both
        // at 1 it opens on 2024-05-16 to 2024-06-15.
        m_dm->changeSession([&](Session& s) {
            s.QueryUnit = 1;
            s.QueryLength = 1;
        });
        ScriptedMessages msgs;
        Tfm_CZJL w;
        w.show();
        QCOMPARE(w.dt_End->date(), QDate(2024, 6, 15));
        QCOMPARE(w.dt_Start->date(), QDate(2024, 5, 16));
        QVERIFY(!w.isButtonShown(w.btn_Edit));
        QVERIFY(!w.isButtonShown(w.btn_View));
        QVERIFY(!w.cmb_Query->isVisible());
        QVERIFY(!w.chk_ShowStop->isVisible());
        QCOMPARE(w.btn_Add->text(), QStringLiteral("充值"));
        // Ordered by date, not by insertion, since the row of 1 June was added second. The January
        // row lies before the start date.
        QCOMPARE(fixture::column(w, "OPTDATE"), (QStringList{"2024-06-01", "2024-06-10"}));
        QCOMPARE(fixture::column(w, "YDNAME"), (QStringList{QStringLiteral("电卡"), QStringLiteral("油卡")}));
        QCOMPARE(w.model()->footerText(0), QStringLiteral("记录数：2"));
        QCOMPARE(w.model()->footerText(5), QStringLiteral("20.00"));
        w.edt_Value->setText("M");  // the main card's number finds its top-ups too
        w.LoadList();
        QCOMPARE(fixture::column(w, "CODE"), QStringList{"B"});
        w.edt_Value->clear();
        // With no start date the range is open at the front, which brings the January top-up
        // within reach.
        w.dt_Start->clear();
        // Choosing a method reloads the list by itself; no LoadList call is needed before the
        // check.
        w.cmb_CZFS->setCurrentText(QStringLiteral("微信"));
        QCOMPARE(fixture::column(w, "CODE"), QStringList{"A"});
        w.cmb_CZFS->setCurrentIndex(0);
        // The fleet filter applies to the card's fleet.
        m_dm->changeSession([&](Session& s) { s.FleetFilter = "(8)"; });
        w.LoadList();
        // B's fleet 7 is not in (8), so its top-up disappears. A has no fleet and stays visible
        // whatever the filter names.
        QCOMPARE(fixture::column(w, "CODE"), (QStringList{"A", "A"}));
        m_dm->changeSession([&](Session& s) { s.FleetFilter = "(7,8)"; });
        w.LoadList();
        QCOMPARE(w.rowCount(), 3);
        // The session is shared, so the filter is lifted again for the steps and tests that
        // follow.
        m_dm->changeSession([&](Session& s) { s.FleetFilter = "ALL"; });
        // "充值" opens the top-up window; however it closes, the list is read again and shows
        // its last row.
        ExpectDialog dialog2([&](QDialog* d) {
            auto* e = qobject_cast<Tfm_CZJLEdit*>(d);
            QVERIFY(e);
            // Adds a row behind the window's back and then leaves by Exit, so a fourth row can
            // appear only if the list is read again even without a save.
            con().execute("INSERT INTO TCZJL (CODE,FSE,OPTDATE,FKFS,ZKCODE) VALUES ('A',5,'2024-06-12','现金','')");
            e->btn_Exit->click();
        }, &w);
        w.addRecord();
        QCOMPARE(w.rowCount(), 4);
        // The new row is last because it has the latest date, not because it was added last.
        QCOMPARE(w.currentValue("OPTDATE").toDate(), QDate(2024, 6, 12));
        // Without the right nothing opens.
        {
            // The braces confine the switched user to this step; the deletion below runs after the
            // switch has ended.
            ScopedUser nobody(*m_dm, QStringLiteral("NOBODY"));
            msgs.clear();
            w.addRecord();
            QCOMPARE(msgs.texts(), QStringList{QStringLiteral("对不起,您无该项操作权限!")});
        }
        // Deleting a top-up gives its amount back.
        msgs.answer(true);
        // The reload left the row of 2024-06-12 current. The count going from 4 to 3 shows that a
        // single top-up was removed.
        w.deleteRecords();
        QCOMPARE(msgs.last(), QStringLiteral("删除记录成功!"));
        QCOMPARE(con().scalar("SELECT COUNT(*) FROM TCZJL").toInt(), 3);
    }

    // Releases the module, and its connection with it, while the database copy held by m_db still
    // exists.
    void cleanupTestCase() { m_dm.reset(); }
};

// The Q_OBJECT class is defined in this .cpp, so the generated moc file must be included after it;
// otherwise the meta-object that QtTest uses to find the slots would be missing at link time.
QTEST_MAIN(TestCards)
#include "tst_cards.moc"
