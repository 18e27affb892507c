/*
 * Runs the dictionary list, its editor and the TRefer lookups against a copy of the template
 * database, checking the messages shown, the rows listed and the values stored. The set-up signs
 * in, registers the windows and seeds a few entries; after that nothing empties the tables between
 * tests, so the tests build on one another in the order they are declared. They also share one
 * session, whose FleetFilter decides which fleets and vehicles can be seen, so a test that changes
 * it puts "ALL" back. Editors and choosers are driven by handlers set up before the call that
 * opens the dialog.
 */
#include "tests/support/CheckedCast.h"
#include "tests/support/DialogDriver.h"
#include "client/masterdata/MasterDataWindows.h"
#include "tests/support/ScriptedMessages.h"
#include "client/framework/TRefer.h"
#include "tests/support/TestDb.h"
#include "client/framework/Tfm_BaseSingle.h"
#include "client/framework/Tfm_DM.h"
#include "client/masterdata/Tfm_Dictionary.h"
#include "client/framework/WindowRegistry.h"
#include "tests/support/SignIn.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// A plain vehicle list for the chooser (the real register lives in its own module).
class CarList : public Tfm_BaseSingle {
public:
    explicit CarList(QWidget* p) : Tfm_BaseSingle(p) { RightCode = "0507"; }
    QString datasetName() const override { return "dst_Car"; }
    QList<ListColumn> listColumns() const override { return {ListColumn::text("CODE", QStringLiteral("车牌号")).count()}; }
    // Adds the session's fleet condition to the base list's own, so the vehicles a lookup can
    // match change with FleetFilter. The XB part of lookups() depends on this.
    db::SqlWhere conditions() const override {
        db::SqlWhere w = Tfm_BaseSingle::conditions();
        w.add(Tfm_DM::instance().FleetCondition());
        return w;
    }
};
}  // namespace

// The dictionary register and the selection service.
class TestDictionaryRefer : public QObject {
    Q_OBJECT
    TestDb m_db;
    QTemporaryDir m_dir;
    // Owns the connection that con() hands out, so con() may be used only between the sign-in in
    // initTestCase() and the reset in cleanupTestCase().
    std::unique_ptr<Tfm_DM> m_dm;
    db::Connection& con() { return m_dm->connection(); }

    // Inserts directly, past the editor's checks, and returns the new AUTOID. A window already
    // showing the category needs LoadList() to see the row. A stop of 2 marks a built-in entry.
    qint64 entry(const QString& cat, const QString& code, const QString& name, int stop = 0, const QVariant& num = {}) {
        return con()
            .select("INSERT INTO TDICTIONARY (CCODE,CODE,NAME,STOP,NUMFIELD) VALUES (?,?,?,?,?) RETURNING AUTOID",
                    {cat, code, name, stop, num})
            .int64(0, "AUTOID");
    }
    QStringList names(Tfm_Dictionary& w) {
        QStringList out;
        for (int r = 0; r < w.rowCount(); ++r)
            out << w.model()->value(r, "NAME").toString();
        return out;
    }
    // Selecting everything first makes the new text replace what is there, such as a proposed
    // code. insert() emits textEdited as typing does; setText() would not.
    static void type(QWidget* w, const QString& text) {
        auto* e = checkedCast<QLineEdit>(w);
        e->setFocus();
        e->selectAll();
        e->insert(text);
    }
    // Adds or edits through the editor; returns the messages shown.
    QStringList saveThroughEditor(Tfm_Dictionary& w, bool add, const QString& code, const QString& name) {
        // Local to the call, so the list returned holds the messages of this one save.
        ScriptedMessages msgs;
        ExpectDialog dialog1([&](QDialog* d) {
            auto* e = checkedCast<Tfm_DictionaryEdit>(d);
            // A null code leaves the field as the editor filled it; an empty but non-null string
            // would be typed and clear it.
            if (!code.isNull())
                type(e->field("edt_Code"), code);
            type(e->field("edt_Name"), name);
            e->btn_Save->click();
            // A refused save leaves the editor open, and it has to be closed before addRecord() or
            // editRecord() can return.
            if (e->isVisible())
                e->btn_Exit->click();
        }, &w);
        if (add)
            w.addRecord();
        else
            w.editRecord();
        return msgs.texts();
    }

private slots:
    void initTestCase() {
        if (!m_db.makeCopy())
            QSKIP("no template database");
        qputenv("JY_PROGRAM_DIR", m_dir.path().toUtf8());
        registerMasterDataWindows();
        Windows::registerWindow("Tfm_Car", [](QWidget* p) -> Tfm_BaseForm* { return new CarList(p); });
        m_dm = signInAdmin(m_db.params());
        entry("001", "01", QStringLiteral("汉族"));
        entry("001", "02", QStringLiteral("回族"));
        entry("010", "01", "92#");
        entry("010", "02", "95#", 2);  // built in
        entry("005", "01", "BLUE");
    }

    void categoriesAndBuiltInEntries() {
        ScriptedMessages msgs;
        Tfm_Dictionary w;
        w.show();
        QCOMPARE(w.cmb_Type->currentText(), QStringLiteral("民族"));
        QCOMPARE(names(w), (QStringList{QStringLiteral("汉族"), QStringLiteral("回族")}));
        // Changing the box is enough to reload the list; no LoadList() follows.
        w.cmb_Type->setCurrentIndex(w.cmb_Type->findText(QStringLiteral("油料标号")));
        QCOMPARE(w.categoryCode(), QStringLiteral("010"));
        QCOMPARE(names(w), (QStringList{"92#", "95#"}));  // built-in listed with the box unticked
        w.selectModelRow(1);
        w.editRecord();
        QCOMPARE(msgs.last(), QStringLiteral("对不起,当前为系统内置记录,不能编辑!"));
        // The selection mixes the ordinary 01 with the built-in 02. The count of 2 below shows
        // that 01 is kept as well, so one built-in entry stops the whole deletion.
        w.gd_List->selectAll();
        w.deleteRecords();
        QCOMPARE(msgs.last(), QStringLiteral("对不起,选中的记录中包含了系统内置记录,不能删除!\r\r其编码为:02"));
        QCOMPARE(con().scalar("SELECT COUNT(*) FROM TDICTIONARY WHERE CCODE='010'").toInt(), 2);
    }

    void namesUniqueWithinCategory() {
        Tfm_Dictionary w;
        w.show();
        w.selectCategory("005");
        // Category 005 already holds BLUE, so the comparison ignores case.
        QCOMPARE(saveThroughEditor(w, true, "02", "Blue"), QStringList{QStringLiteral("对不起,该名称已存在!")});
        w.selectCategory("006");
        // No code is proposed in this category, so the null code leaves the field empty and the
        // save is refused.
        QCOMPARE(saveThroughEditor(w, true, QString(), "Blue"), QStringList{QStringLiteral("对不起,编码不能为空!")});
        QCOMPARE(saveThroughEditor(w, true, "01", "Blue"), QStringList{QStringLiteral("操作成功!")});
        QCOMPARE(con().scalar("SELECT PY FROM TDICTIONARY WHERE CCODE='006' AND CODE='01'").toString(), QStringLiteral("BLUE"));
        w.selectCategory("005");
        entry("005", "02", "RED");
        w.LoadList();
        w.selectModelRow(0);  // BLUE
        // Changing BLUE to blue is accepted because a record does not clash with its own name; red
        // below clashes with the other row, RED.
        QCOMPARE(saveThroughEditor(w, false, QString(), "blue"), QStringList{QStringLiteral("操作成功!")});
        w.selectModelRow(0);
        QCOMPARE(saveThroughEditor(w, false, QString(), "red"), QStringList{QStringLiteral("对不起,该名称已存在!")});
        // The proposed code follows the category's newest entry.
        ScriptedMessages msgs;
        ExpectDialog dialog2([&](QDialog* d) {
            auto* e = checkedCast<Tfm_DictionaryEdit>(d);
            QCOMPARE(checkedCast<QLineEdit>(e->field("edt_Code"))->text(), QStringLiteral("03"));
            e->btn_Exit->click();
        }, &w);
        w.addRecord();
    }

    void fleetsFollowTheUser() {
        const qint64 f1 = entry("020", "01", QStringLiteral("一队"));
        const qint64 f2 = entry("020", "02", QStringLiteral("二队"));
        con().execute("INSERT INTO TRUCDAUTH (CODE,SSCD) VALUES ('U1',?)", {f2});
        // "ALL" lifts the restriction, an empty filter lists no fleet, and a bracketed list names
        // the AUTOIDs allowed: if f2 were 57, "(57)" would list 二队 alone.
        for (const auto& [filter, expected] : QList<QPair<QString, QStringList>>{
                 {"ALL", {QStringLiteral("一队"), QStringLiteral("二队")}},
                 {"", {}},
                 {"(" + QString::number(f2) + ")", {QStringLiteral("二队")}}}) {
            m_dm->changeSession([&](Session& s) { s.FleetFilter = filter; });
            Tfm_Dictionary w;
            w.show();
            w.selectCategory("020");
            QCOMPARE(names(w), expected);
        }
        m_dm->changeSession([&](Session& s) { s.FleetFilter = "ALL"; });
        // A fleet in a user's grants cannot be deleted.
        ScriptedMessages msgs;
        Tfm_Dictionary w;
        w.show();
        w.selectCategory("020");
        // The second fleet is the one granted to U1 above, hence code 02 in the refusal.
        QVERIFY(w.selectKey(f2));
        w.deleteRecords();
        QCOMPARE(msgs.last(), QStringLiteral("车队编码:02在〖用户设置-车队〗中已被使用,不能删除!"));
        Q_UNUSED(f1);
    }

    void lookups() {
        // Uses a fleet left behind by fleetsFollowTheUser(), which must have run first.
        const qint64 fleet = con().scalar("SELECT MIN(AUTOID) FROM TDICTIONARY WHERE CCODE='020'").toLongLong();
        con().execute("INSERT INTO TCAR (CODE,STATUS,STOP) VALUES ('XA-11',?,0)", {QStringLiteral("可用")});
        con().execute("INSERT INTO TCAR (CODE,STATUS,STOP) VALUES ('XA-12',?,0)", {QStringLiteral("可用")});
        con().execute("INSERT INTO TCAR (CODE,STATUS,STOP,SSCD) VALUES ('XB-21',?,0,?)", {QStringLiteral("可用"), fleet});
        entry("017", "01", QStringLiteral("长沙"), 0, QVariant::fromValue(db::Decimal(3500, 2)));
        ScriptedMessages msgs;
        TRefer r;
        // One match: no dialog.
        QCOMPARE(r.Lookup("fm_Car", "a-11"), int(QDialog::Accepted));
        // "a-11" finds XA-11, so a match may start inside the code and ignores case.
        QCOMPARE(r.Text, QStringLiteral("XA-11"));
        QVERIFY(!r.Key.isEmpty());
        // Empty text clears the reference.
        QCOMPARE(r.Lookup("fm_Car", "  "), int(QDialog::Accepted));
        // Blanks alone count as empty text. The reference still held XA-11 from the lookup before,
        // so this shows both parts being cleared.
        QVERIFY(r.Key.isEmpty() && r.Text.isEmpty());
        // Two matches: the chooser opens; the user picks the focused row.
        ExpectDialog dialog3([](QDialog* d) { checkedCast<Tfm_BaseList>(d)->choose(); });
        QCOMPARE(r.Lookup("fm_Car", "XA"), int(QDialog::Accepted));
        QCOMPARE(r.Text, QStringLiteral("XA-11"));
        TRefer::Release("fm_Car");
        // A fleet restriction: with an empty filter only vehicles without a fleet.
        m_dm->changeSession([&](Session& s) { s.FleetFilter = ""; });
        ExpectDialog dialog4([](QDialog* d) {
            auto* list = checkedCast<Tfm_BaseList>(d);
            QCOMPARE(list->rowCount(), 2);  // XA-11 and XA-12: XB-21 belongs to a fleet
            d->reject();
        });
        // The filter hides XB-21, so nothing matches XB. The chooser then opens with every
        // permitted vehicle instead of an empty list.
        QCOMPARE(r.Lookup("fm_Car", "XB"), int(QDialog::Rejected));
        TRefer::Release("fm_Car");
        m_dm->changeSession([&](Session& s) { s.FleetFilter = "ALL"; });
        // Destinations: the key is the entry's number; unknown text is free text with no key.
        QCOMPARE(r.Lookup("fm_Dictionary", QStringLiteral("长沙"), {}, 0, "017"), int(QDialog::Accepted));
        // Decimal(3500, 2) is 35.00, and the key drops the trailing zeros. It comes from NUMFIELD,
        // not from AUTOID.
        QCOMPARE(r.Key, QStringLiteral("35"));
        // No dialog is expected here: unmatched text is accepted at once, unlike the vehicle
        // lookup for XB, which opened the chooser.
        QCOMPARE(r.Lookup("fm_Dictionary", QStringLiteral("株洲"), {}, 0, "017"), int(QDialog::Accepted));
        QCOMPARE(r.Text, QStringLiteral("株洲"));
        QVERIFY(r.Key.isEmpty());
        // No fleet entries for an empty fleet filter.
        m_dm->changeSession([&](Session& s) { s.FleetFilter = ""; });
        ExpectDialog dialog5([](QDialog* d) { d->reject(); });
        // 一 would match 一队, but the empty filter hides that fleet, so the chooser opens and is
        // cancelled.
        QCOMPARE(r.Lookup("fm_Dictionary", QStringLiteral("一"), {}, 1, "020"), int(QDialog::Rejected));
        m_dm->changeSession([&](Session& s) { s.FleetFilter = "ALL"; });
        // Choosing then cancelling still hands back the current row, with Cancel.
        ExpectDialog dialog6([](QDialog* d) { d->reject(); });
        QCOMPARE(r.Choose("fm_Dictionary", "001"), int(QDialog::Rejected));
        QCOMPARE(r.Text, QStringLiteral("汉族"));
        TRefer::Release("fm_Dictionary");
        // Has to come before the unknown list is tried, since that adds a message.
        QVERIFY(msgs.texts().isEmpty());
        // A chooser whose list window no module provides says so and returns Cancel.
        QCOMPARE(r.Choose("fm_NoSuchList"), int(QDialog::Rejected));
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("对不起,该选择窗口暂不可用!")});
    }

    void cleanupTestCase() { m_dm.reset(); }
};

QTEST_MAIN(TestDictionaryRefer)
#include "tst_dictionary_refer.moc"
