/*
 * Tests the VIP guest and parts windows by typing into their editors and comparing the saved rows,
 * the lists and the reopened editors. The slots share one signed-in session and the dictionary
 * entries added in initTestCase. No init slot clears data between tests, so each test empties the
 * table it works on before adding rows. The guest walk also installs a small window host, through
 * which the editor finds the list it came from.
 */
#include "tests/support/CheckedCast.h"
#include "client/framework/DateBox.h"
#include "tests/client/masterdata/MasterDataFixture.h"
#include "client/framework/TRefer.h"
#include "client/masterdata/Tfm_GBXX.h"
#include "client/masterdata/Tfm_PJ.h"
#include "tests/support/StateGuards.h"

#include <QCheckBox>
#include <QPushButton>

// VIP guests and the parts catalogue: defaults, checks, dictionary look-ups with free text,
// date boxes that follow the record, and the parts' price format.
class TestGuestsParts : public QObject {
    Q_OBJECT
    TestDb m_db;
    QTemporaryDir m_dir;
    std::unique_ptr<Tfm_DM> m_dm;
    db::Connection& con() { return m_dm->connection(); }

    // PY is left empty, so the look-ups in these tests cannot succeed through it.
    void addEntry(const QString& category, const QString& code, const QString& name) {
        con().execute("INSERT INTO TDICTIONARY (CCODE,CODE,NAME,PY,STOP) VALUES (?,?,?,'',0)", {category, code, name});
    }
    // Gives null when the field is missing or is not a DateBox, and callers dereference the result
    // at once, so the name has to be right.
    static DateBox* dateBox(Tfm_BaseSingleEdit* e, const char* name) { return qobject_cast<DateBox*>(e->field(name)); }

    // A host showing `list` on its tab, so that editors can walk through it.
    struct Host : Windows::Host {
        QString tab;
        // Not owned: it points to a window on the test's stack.
        Tfm_BaseForm* list = nullptr;
        Tfm_BaseForm* openTab(const QString&, const QString&, const QString&) override { return nullptr; }
        // Both the tab and the window's object name must agree, otherwise the caller gets null and
        // has no list to walk through.
        Tfm_BaseForm* findTabWindow(const QString& t, const QString& form) override {
            return t == tab && list && form == list->objectName() ? list : nullptr;
        }
    };

private slots:
    void initTestCase() {
        if (!m_db.makeCopy())
            QSKIP("no template database");
        qputenv("JY_PROGRAM_DIR", m_dir.path().toUtf8());
        registerMasterDataWindows();
        m_dm = fixture::signIn(m_db);
        // Category 001 serves the edt_MZ box and 018 the parts' unit box. Entries that the tests
        // type but that are absent here stay as free text.
        addEntry("001", "01", QStringLiteral("汉族"));
        addEntry("001", "02", QStringLiteral("回族"));
        addEntry("018", "01", QStringLiteral("个"));
        addEntry("018", "02", QStringLiteral("升"));
    }

    void guestDefaultsChecksAndLookups() {
        con().execute("DELETE FROM TGBXX");
        ScriptedMessages msgs;
        Tfm_GBXX w;
        w.show();
        fixture::withEditor<Tfm_GBXXEdit>(w, &Tfm_BaseList::addRecord, [&](Tfm_GBXXEdit* e) {
            QVERIFY(dateBox(e, "dt_Birthday")->isEmpty());
            QVERIFY(dateBox(e, "dt_RZ")->isEmpty());
            // The department box is hidden, so a new guest cannot get one; the row is saved with
            // DEPTID -1 and its DEPTNAME shows empty in the list.
            QVERIFY(!e->field("edt_Dept")->isVisible());
            // With no guest in the table no code is proposed, so the first Save stops at the empty
            // code, and the next one at the empty name.
            e->btn_Save->click();
            QCOMPARE(msgs.last(), QStringLiteral("对不起,编码不能为空!"));
            fixture::type(e->field("edt_Code"), "G01");
            e->btn_Save->click();
            QCOMPARE(msgs.last(), QStringLiteral("对不起,姓名不能为空!"));
            fixture::type(e->field("edt_Name"), QStringLiteral("刘贵宾"));
            // One dictionary entry matches: its name; none: the typed text stays.
            fixture::typeAndLeave(qobject_cast<QLineEdit*>(e->field("edt_MZ")), QStringLiteral("回"));
            QCOMPARE(fixture::textOf(e->field("edt_MZ")), QStringLiteral("回族"));
            fixture::typeAndLeave(qobject_cast<QLineEdit*>(e->field("edt_MZ")), QStringLiteral("壮族"));
            QCOMPARE(fixture::textOf(e->field("edt_MZ")), QStringLiteral("壮族"));
            checkedCast<QComboBox>(e->field("cmb_Sex"))->setCurrentText(QStringLiteral("女"));
            dateBox(e, "dt_Birthday")->setDate(QDate(1980, 5, 6));
            // Saves like btn_Save but keeps the editor open for another guest, so the steps below
            // go on in the same window.
            e->btn_Continue->click();
            QCOMPARE(msgs.last(), QStringLiteral("操作成功!"));
            // The next guest starts empty, with the next code.
            QCOMPARE(fixture::textOf(e->field("edt_Code")), QStringLiteral("G02"));
            QVERIFY(dateBox(e, "dt_Birthday")->isEmpty());
            fixture::type(e->field("edt_Name"), "B");
            e->btn_Continue->click();
            // Replaces the proposed code with one saved a moment ago, so that the duplicate check
            // must refuse the third guest.
            fixture::type(e->field("edt_Code"), "G01");
            fixture::type(e->field("edt_Name"), "C");
            e->btn_Save->click();
            QCOMPARE(msgs.last(), QStringLiteral("对不起,该编码已存在!"));
            e->btn_Exit->click();
        });
        // The editor was left by Exit after a refused save, yet the result is Accepted because two
        // guests had been saved before that.
        QCOMPARE(w.EditResult, int(QDialog::Accepted));
        const db::RowSet g = con().select("SELECT * FROM TGBXX WHERE CODE='G01'");
        QCOMPARE(g.value(0, "DEPTID").toLongLong(), -1);
        QCOMPARE(g.value(0, "MZNAME").toString(), QStringLiteral("壮族"));
        QCOMPARE(g.value(0, "SEX").toString(), QStringLiteral("女"));
        // The saved PY holds the pinyin initials of the name typed: Liu Gui Bin gives LGB. The
        // test never enters it itself.
        QCOMPARE(g.value(0, "PY").toString(), QStringLiteral("LGB"));
        QCOMPARE(g.value(0, "BIRTHDAY").toDate(), QDate(1980, 5, 6));
        // An untouched date box is stored as null, not as some default day.
        QVERIFY(g.value(0, "RZDATE").isNull());
        QCOMPARE(fixture::column(w, "DEPTNAME"), (QStringList{QString(), QString()}));
        // A birth date cleared in its box is saved as null.
        QVERIFY(w.selectKey(g.value(0, "AUTOID")));
        fixture::withEditor<Tfm_GBXXEdit>(w, &Tfm_BaseList::editRecord, [&](Tfm_GBXXEdit* e) {
            QCOMPARE(dateBox(e, "dt_Birthday")->date(), QDate(1980, 5, 6));
            QVERIFY(checkedCast<QLineEdit>(e->field("edt_Code"))->isReadOnly());
            dateBox(e, "dt_Birthday")->clear();
            e->btn_Save->click();
        });
        QVERIFY(con().scalar("SELECT BIRTHDAY FROM TGBXX WHERE CODE='G01'").isNull());
    }

    void guestWalkShowsEachGuestsDates() {
        con().execute("DELETE FROM TGBXX");
        // W1 has both dates and W2 none, so a box that failed to follow the record would still
        // show W1's date on W2. W3 is stopped and serves the chooser checks at the end.
        con().execute("INSERT INTO TGBXX (CODE,NAME,STOP,BIRTHDAY,RZDATE) VALUES ('W1','A',0,'1970-01-02','2001-02-03')");
        con().execute("INSERT INTO TGBXX (CODE,NAME,STOP) VALUES ('W2','B',0)");
        con().execute("INSERT INTO TGBXX (CODE,NAME,STOP) VALUES ('W3',?,1)", {QStringLiteral("停用贵宾")});
        ScriptedMessages msgs;
        Host host;
        host.tab = "tab_GBXX";
        Tfm_GBXX w;
        // The host compares this name with the one the editor asks for; without it the list would
        // not be found.
        w.setObjectName("fm_GBXX_tblst");
        host.list = &w;
        // Declared after the host and the list, so it is destroyed before either of them.
        ScopedHost hosted(&host);
        w.show();
        // Brings the stopped guest into the list as its third row, index 2, which is drawn in red.
        w.chk_ShowStop->click();
        QCOMPARE(w.model()->data(w.model()->index(2, 0), Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
        w.selectModelRow(0);
        fixture::withEditor<Tfm_GBXXEdit>(w, &Tfm_BaseList::viewRecord, [&](Tfm_GBXXEdit* e) {
            QCOMPARE(dateBox(e, "dt_RZ")->date(), QDate(2001, 2, 3));
            QVERIFY(dateBox(e, "dt_RZ")->lineEdit()->isReadOnly());
            e->findChild<QPushButton*>("btn_Next")->click();
            QCOMPARE(fixture::textOf(e->field("edt_Code")), QStringLiteral("W2"));
            QVERIFY(dateBox(e, "dt_Birthday")->isEmpty());
            QVERIFY(dateBox(e, "dt_RZ")->isEmpty());
            // Going back checks the other direction: a box emptied for W2 must fill again for W1.
            e->findChild<QPushButton*>("btn_First")->click();
            QCOMPARE(dateBox(e, "dt_Birthday")->date(), QDate(1970, 1, 2));
        });
        w.chk_ShowStop->click();
        // A stopped guest is not offered by the VIP chooser.
        TRefer refer;
        // The text matches part of W3's name and W3 is stopped. The look-up still ends as
        // Accepted, so the empty Key is what tells free text from a chosen guest.
        QCOMPARE(refer.Lookup("fm_GBXX", QStringLiteral("停用"), {}, 0), int(QDialog::Accepted));
        QVERIFY(refer.Key.isEmpty());  // taken as free text, not as the guest
        QStringList offered;
        // Has to be in place before Choose opens the chooser; it collects the CODE column into
        // offered and cancels.
        const ExpectDialog chooser1 = fixture::cancelNextChooser(&offered, "CODE");
        refer.Choose("fm_GBXX");
        TRefer::Release("fm_GBXX");
        QCOMPARE(offered, (QStringList{"W1", "W2"}));
    }

    void partsPriceUnitAndChecks() {
        con().execute("DELETE FROM TPJ");
        ScriptedMessages msgs;
        Tfm_PJ w;
        w.show();
        // Typed price and the text expected afterwards: no zeros are padded on, four decimals
        // survive, and an empty price stays empty.
        const QList<QPair<QString, QString>> prices = {{"12", "12"}, {"12.5", "12.5"}, {"0.1234", "0.1234"}, {"", ""}};
        int n = 0;
        for (const auto& [typed, shown] : prices) {
            fixture::withEditor<Tfm_PJEdit>(w, &Tfm_BaseList::addRecord, [&](Tfm_PJEdit* e) {
                // Just the first part goes through the empty checks and types a code. The later
                // parts keep the proposed one, which gives P02 to P04.
                if (n == 0) {
                    e->btn_Save->click();
                    QCOMPARE(msgs.last(), QStringLiteral("对不起,配件编码不能为空!"));
                    fixture::type(e->field("edt_Code"), "P01");
                    e->btn_Save->click();
                    QCOMPARE(msgs.last(), QStringLiteral("对不起,配件名称不能为空!"));
                }
                fixture::type(e->field("edt_Name"), QStringLiteral("机油滤芯"));
                fixture::type(e->field("edt_Price"), typed);
                // The first unit is in the dictionary; the other is not and must be kept as typed.
                fixture::typeAndLeave(qobject_cast<QLineEdit*>(e->field("edt_DW")), n == 0 ? QStringLiteral("升") : QStringLiteral("桶"));
                e->btn_Save->click();
            });
            ++n;
        }
        QCOMPARE(fixture::column(w, "CODE"), (QStringList{"P01", "P02", "P03", "P04"}));
        QCOMPARE(con().scalar("SELECT DW FROM TPJ WHERE CODE='P01'").toString(), QStringLiteral("升"));
        QCOMPARE(con().scalar("SELECT DW FROM TPJ WHERE CODE='P02'").toString(), QStringLiteral("桶"));
        // No price is stored as null, which keeps it apart from a price of 0.
        QVERIFY(con().scalar("SELECT PRICE FROM TPJ WHERE CODE='P04'").isNull());
        // Row r belongs to prices[r], because the parts were added in that order and the list
        // shows their codes ascending.
        for (int r = 0; r < prices.size(); ++r) {
            w.selectModelRow(r);
            QCOMPARE(w.model()->data(w.model()->index(r, 5)).toString(), prices[r].second);
            fixture::withEditor<Tfm_PJEdit>(w, &Tfm_BaseList::editRecord, [&](Tfm_PJEdit* e) {
                QCOMPARE(fixture::textOf(e->field("edt_Price")), prices[r].second);
                QVERIFY(checkedCast<QLineEdit>(e->field("edt_Code"))->isReadOnly());
            });
        }
        // The colon is the ASCII one here, while the ETC lists use the full-width one, so the two
        // expected texts cannot be swapped.
        QCOMPARE(w.model()->footerText(0), QStringLiteral("记录数:4"));
    }

    void cleanupTestCase() { m_dm.reset(); }
};

QTEST_MAIN(TestGuestsParts)
#include "tst_guests_parts.moc"
