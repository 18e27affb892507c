/*
 * Drives the partner list window, its editor and the TRefer chooser against a copy of a template
 * database, and checks the outcome on screen and by SQL on TUNIT. All tests share one signed-in
 * Tfm_DM, whose connection both seeds rows and reads back what the windows wrote. The table is
 * emptied before each test, so each one brings its own partners. Steps inside a dialog are handed
 * over before the call that opens it, because that call returns only when the dialog has closed,
 * and ScriptedMessages answers the message boxes and records their texts.
 */
#include "tests/support/CheckedCast.h"
#include "tests/client/masterdata/MasterDataFixture.h"
#include "client/framework/TRefer.h"
#include "client/masterdata/Tfm_Units.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTableView>

// The business partners: partner types, the chooser's restriction to one type and "其它",
// the editor's checks, code and type fixed after the first save, deletion without usage check.
class TestUnits : public QObject {
    Q_OBJECT
    TestDb m_db;
    QTemporaryDir m_dir;
    // Null until initTestCase() has signed in, so con() must not be used before that. Declared
    // after m_db and m_dir and therefore destroyed before them.
    std::unique_ptr<Tfm_DM> m_dm;
    db::Connection& con() { return m_dm->connection(); }

    // Writes the partner by SQL, past the editor's checks, so that a test can store a type the
    // editor does not offer, such as 7 or 9. The returned AUTOID is the key that selectKey()
    // takes.
    qint64 addUnit(const QString& code, const QString& name, int type, int stop = 0) {
        return con()
            .select("INSERT INTO TUNIT (CODE,NAME,PY,CCODE,STOP) VALUES (?,?,'',?,?) RETURNING AUTOID", {code, name, type, stop})
            .int64(0, "AUTOID");
    }
    using Edit = Tfm_UnitEdit;
    static QComboBox* typeBox(Edit* e) { return qobject_cast<QComboBox*>(e->field("cmb_Type")); }

private slots:
    // A skip in here skips the tests of the whole class. The windows are registered before use
    // because the chooser is opened by its name, "fm_Units".
    void initTestCase() {
        if (!m_db.makeCopy())
            QSKIP("no template database");
        qputenv("JY_PROGRAM_DIR", m_dir.path().toUtf8());
        registerMasterDataWindows();
        m_dm = fixture::signIn(m_db);
    }

    // Qt Test calls this before each test function and again before each data row, so exact counts
    // and code lists hold whatever ran earlier.
    void init() { con().execute("DELETE FROM TUNIT"); }

    void listShowsTypeNames() {
        // The types 5 and 9 have no name of their own: they fall back to the text of type 0, so
        // three of the seven rows read 其它.
        for (int t : {0, 1, 2, 3, 4, 5, 9})
            addUnit(QString("U%1").arg(t), QString("N%1").arg(t), t);
        ScriptedMessages msgs;
        Tfm_Units w;
        w.show();
        QCOMPARE(fixture::column(w, "TYPENAME"),
                 (QStringList{QStringLiteral("其它"), QStringLiteral("4S商家"), QStringLiteral("油气站"), QStringLiteral("车管所"),
                              QStringLiteral("保险公司"), QStringLiteral("其它"), QStringLiteral("其它")}));
        QCOMPARE(w.model()->footerText(0), QStringLiteral("记录数:7"));
        const QStringList captions = [&] {
            QStringList c;
            for (int i = 0; i < w.model()->columnCount(); ++i)
                c << w.model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
            return c;
        }();
        // Compared as one list, which fixes the number of columns and their order as well as the
        // captions.
        QCOMPARE(captions, (QStringList{QStringLiteral("单位编码"), QStringLiteral("单位名称"), QStringLiteral("助记码"),
                                        QStringLiteral("单位类型"), QStringLiteral("单位地址"), QStringLiteral("邮编"),
                                        QStringLiteral("电话"), QStringLiteral("传真"), QStringLiteral("联系人"),
                                        QStringLiteral("银行帐号"), QStringLiteral("开户银行"), QStringLiteral("单位网站"),
                                        QStringLiteral("邮箱"), QStringLiteral("是否停用"), QStringLiteral("备注")}));
        QVERIFY(msgs.texts().isEmpty());
    }

    // Every typed chooser offers its own type and "其它"; without a type every partner in use.
    void seedTypedPartners() {
        // C5 is shown as 其它 in the list but is stored as 5, not 0. It therefore appears without a
        // restriction and in none of the typed choosers.
        for (int t : {0, 1, 2, 3, 4, 5})
            addUnit(QString("C%1").arg(t), QStringLiteral("单位%1").arg(t), t);
        // Type 0 would pass each typed restriction, so it is STOP=1 alone that keeps C6 out of the
        // expected lists.
        addUnit("C6", QStringLiteral("停用单位"), 0, 1);
    }
    void chooserRestrictsToTypeAndOther_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("no type") << QString() << QStringList{"C0", "C1", "C2", "C3", "C4", "C5"};
        QTest::newRow("type 1") << "1" << QStringList{"C0", "C1"};
        QTest::newRow("type 2") << "2" << QStringList{"C0", "C2"};
        QTest::newRow("type 3") << "3" << QStringList{"C0", "C3"};
        QTest::newRow("type 4") << "4" << QStringList{"C0", "C4"};
    }
    void chooserRestrictsToTypeAndOther() {
        QFETCH(QString, type);
        QFETCH(QStringList, expected);
        seedTypedPartners();
        ScriptedMessages msgs;
        // The chooser button passes the type as the partner type.
        QStringList shown;
        // Prepared before Choose(), which blocks until the dialog closes. The helper collects the
        // CODE column in shown and cancels, hence the Rejected below.
        const ExpectDialog chooser1 = fixture::cancelNextChooser(&shown, "CODE");
        TRefer refer;
        QCOMPARE(refer.Choose("fm_Units", QString(), QString(), type), int(QDialog::Rejected));
        TRefer::Release("fm_Units");
        QCOMPARE(shown, expected);
        // A typed text that matches several partners opens the same chooser.
        shown.clear();
        const ExpectDialog chooser2 = fixture::cancelNextChooser(&shown, "CODE");
        // The text 单位 occurs in each seeded name and narrows nothing, so the result has to equal
        // that of the button.
        QCOMPARE(refer.Lookup("fm_Units", QStringLiteral("单位"), {}, 1, type), int(QDialog::Rejected));
        TRefer::Release("fm_Units");
        QCOMPARE(shown, expected);
        QVERIFY(msgs.unexpected().isEmpty());
    }

    // Exactly one match of the type (or of "其它") is taken without a dialog.
    void singleMatchIsTakenWithoutADialog() {
        seedTypedPartners();
        ScriptedMessages msgs;
        TRefer refer;
        // Among C0 and C3, which the type admits, the text fits C3 alone.
        QCOMPARE(refer.Lookup("fm_Units", QStringLiteral("单位3"), {}, 0, "3"), int(QDialog::Accepted));
        QCOMPARE(refer.Text, QStringLiteral("单位3"));
        // Nothing matches under type 2, yet the answer is still Accepted. The empty Key is what
        // tells free text from a chosen partner.
        QCOMPARE(refer.Lookup("fm_Units", QStringLiteral("单位3"), {}, 0, "2"), int(QDialog::Accepted));
        QCOMPARE(refer.Text, QStringLiteral("单位3"));  // free text: not a partner of type 2
        QVERIFY(refer.Key.isEmpty());
        QVERIFY(msgs.unexpected().isEmpty());
    }

    void addChecksTypeAndKeepsCodeAndType() {
        // Serves twice: the editor proposes the next code, 008, from it, and typing 007 later
        // provokes the duplicate message.
        addUnit("007", "X", 2);
        ScriptedMessages msgs;
        Tfm_Units w;
        w.show();
        fixture::withEditor<Edit>(w, &Tfm_BaseList::addRecord, [&](Edit* e) {
            QCOMPARE(fixture::textOf(e->field("edt_Code")), QStringLiteral("008"));
            QCOMPARE(typeBox(e)->currentIndex(), -1);  // no type preset
            fixture::type(e->field("edt_Code"), "");
            e->btn_Save->click();
            QCOMPARE(msgs.last(), QStringLiteral("对不起,单位编码不能为空!"));
            fixture::type(e->field("edt_Code"), "007");
            e->btn_Save->click();
            // 007 is already a duplicate here, but the missing name is reported first: the code is
            // compared with the table only after the required fields are filled.
            QCOMPARE(msgs.last(), QStringLiteral("对不起,单位名称不能为空!"));
            fixture::type(e->field("edt_Name"), QStringLiteral("平安保险"));
            // Typing the name fills this field with the pinyin initials, 平安保险 giving PABX, and the
            // value is saved with the partner.
            QCOMPARE(fixture::textOf(e->field("edt_PY")), QStringLiteral("PABX"));
            e->btn_Save->click();
            QCOMPARE(msgs.last(), QStringLiteral("对不起,单位类型不能为空!"));
            // Index 3 is the fourth entry and is stored as type 4.
            typeBox(e)->setCurrentIndex(3);
            e->btn_Save->click();
            QCOMPARE(msgs.last(), QStringLiteral("对不起,该编码已存在!"));
            fixture::type(e->field("edt_Code"), "P01");
            e->btn_Save->click();
        });
        QCOMPARE(msgs.last(), QStringLiteral("操作成功!"));
        QCOMPARE(con().scalar("SELECT CCODE FROM TUNIT WHERE CODE='P01'").toInt(), 4);
        QCOMPARE(con().scalar("SELECT PY FROM TUNIT WHERE CODE='P01'").toString(), QStringLiteral("PABX"));
        // Each entry of the type box gives its type; "其它" gives 0.
        for (int i = 0; i < 5; ++i) {
            fixture::withEditor<Edit>(w, &Tfm_BaseList::addRecord, [&](Edit* e) {
                fixture::type(e->field("edt_Code"), QString("T%1").arg(i));
                fixture::type(e->field("edt_Name"), "N");
                typeBox(e)->setCurrentIndex(i);
                e->btn_Save->click();
            });
            // The indexes 0 to 3 give the types 1 to 4, and the last entry, index 4, gives 0.
            QCOMPARE(con().scalar("SELECT CCODE FROM TUNIT WHERE CODE=?", {QString("T%1").arg(i)}).toInt(), i == 4 ? 0 : i + 1);
        }
        // In edit mode neither the code nor the type can change; the name can.
        QVERIFY(w.selectKey(con().scalar("SELECT AUTOID FROM TUNIT WHERE CODE='P01'")));
        fixture::withEditor<Edit>(w, &Tfm_BaseList::editRecord, [&](Edit* e) {
            QVERIFY(checkedCast<QLineEdit>(e->field("edt_Code"))->isReadOnly());
            QVERIFY(!typeBox(e)->isEnabled());
            QCOMPARE(typeBox(e)->currentText(), QStringLiteral("保险公司"));
            fixture::type(e->field("edt_Name"), QStringLiteral("人保"));
            e->btn_Save->click();
        });
        QCOMPARE(con().scalar("SELECT NAME FROM TUNIT WHERE CODE='P01'").toString(), QStringLiteral("人保"));
        QCOMPARE(con().scalar("SELECT CCODE FROM TUNIT WHERE CODE='P01'").toInt(), 4);
        // A partner of an unknown type keeps it through an edit and is shown as "其它".
        const qint64 odd = addUnit("Z9", "Odd", 7);
        // The row was inserted by SQL, so the window does not know it until the list is loaded
        // again.
        w.LoadList();
        QVERIFY(w.selectKey(odd));
        fixture::withEditor<Edit>(w, &Tfm_BaseList::editRecord, [&](Edit* e) {
            QCOMPARE(typeBox(e)->currentText(), QStringLiteral("其它"));
            fixture::type(e->field("edt_Phone"), "123");
            e->btn_Save->click();
        });
        // Saving the displayed entry would turn 7 into 0, because 其它 stands for 0 when a partner
        // is added.
        QCOMPARE(con().scalar("SELECT CCODE FROM TUNIT WHERE AUTOID=?", {odd}).toInt(), 7);
    }

    void deleteNeedsNoUsageCheck() {
        addUnit("D1", QStringLiteral("某4S店"), 1);
        // The car holds the partner's name as text and not its key, so the name stays readable
        // after the partner is gone.
        con().execute("INSERT INTO TCAR (CODE,UNITNAME,STOP) VALUES ('京A1',?,0)", {QStringLiteral("某4S店")});
        ScriptedMessages msgs;
        // The answer has to be waiting before deleteRecords() asks its question.
        msgs.answer(true);
        Tfm_Units w;
        w.show();
        w.deleteRecords();
        // The question names the row by code, name and type name. The text is 4S商家 and not the
        // stored 1.
        QCOMPARE(msgs.texts(), (QStringList{QStringLiteral("请确认是否删除当前选中的［1］条记录：\nD1  某4S店  4S商家"), QStringLiteral("删除记录成功!")}));
        QCOMPARE(con().scalar("SELECT COUNT(*) FROM TUNIT").toInt(), 0);
        QCOMPARE(con().scalar("SELECT UNITNAME FROM TCAR WHERE CODE='京A1'").toString(), QStringLiteral("某4S店"));
    }

    void cleanupTestCase() { m_dm.reset(); }
};

QTEST_MAIN(TestUnits)
#include "tst_units.moc"
