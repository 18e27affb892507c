#include "tests/support/CheckedCast.h"
#include "client/framework/DataEvents.h"
#include "tests/support/DialogDriver.h"
#include "client/framework/GridLayoutStore.h"
#include "common/IniFile.h"
#include "tests/support/ScriptedMessages.h"
#include "tests/support/TestDb.h"
#include "client/framework/Tfm_DM.h"
#include "client/masterdata/Tfm_Department.h"
#include "client/framework/WindowRegistry.h"
#include "client/masterdata/MasterDataWindows.h"
#include "tests/support/StateGuards.h"
#include "tests/support/SignIn.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <array>

// The departments register, and through it the list and editor framework: loading, search,
// stop box, add with a proposed code, checks, save and add, edit, view and walking, deletion
// with usage checks, rights, selection mode and grid layouts.
class TestDepartments : public QObject {
    Q_OBJECT
    TestDb m_db;
    QTemporaryDir m_dir;
    std::unique_ptr<Tfm_DM> m_dm;
    db::Connection& con() { return m_dm->connection(); }

    qint64 addDept(const QString& code, const QString& name, int stop = 0) {
        return con()
            .select("INSERT INTO TDEPARTMENT (CODE,NAME,PY,STOP) VALUES (?,?,?,?) RETURNING AUTOID", {code, name, QString(), stop})
            .int64(0, "AUTOID");
    }
    QStringList listedCodes(Tfm_Department& w) {
        QStringList out;
        for (int r = 0; r < w.rowCount(); ++r)
            out << w.model()->value(r, "CODE").toString();
        return out;
    }
    // Opens the editor through the list's add button and runs `fill` on it.
    void addThroughEditor(Tfm_Department& w, std::function<void(Tfm_DepartmentEdit*)> fill) {
        ExpectDialog dialog1([fill](QDialog* d) { fill(qobject_cast<Tfm_DepartmentEdit*>(d)); }, &w);
        w.addRecord();
    }
    static void type(QWidget* w, const QString& text) {
        auto* e = qobject_cast<QLineEdit*>(w);
        QVERIFY(e);
        e->setFocus();
        e->selectAll();
        e->insert(text);  // as typed: emits textEdited
    }

private slots:
    void initTestCase() {
        if (!m_db.makeCopy())
            QSKIP("no template database");
        qputenv("JY_PROGRAM_DIR", m_dir.path().toUtf8());
        registerMasterDataWindows();
        m_dm = signInAdmin(m_db.params());
    }

    void init() { con().execute("DELETE FROM TDEPARTMENT"); }

    void loadSearchAndStopBox() {
        addDept("D001", QStringLiteral("调度科"));
        addDept("D002", QStringLiteral("财务科"));
        addDept("D003", QStringLiteral("停用科"), 1);
        con().execute("UPDATE TDEPARTMENT SET PY='DDK' WHERE CODE='D001'");
        ScriptedMessages msgs;
        Tfm_Department w;
        w.show();
        QCOMPARE(listedCodes(w), (QStringList{"D001", "D002"}));
        QCOMPARE(w.model()->footerText(0), QStringLiteral("记录数:2"));
        // Browse mode: no select, query or exit buttons in this family.
        for (QToolButton* b : {w.btn_Select, w.btn_Query, w.btn_Exit})
            QVERIFY2(!w.isButtonShown(b), qPrintable(b->objectName()));
        QTRY_VERIFY(!w.btn_Select->isVisible());
        QVERIFY(w.btn_Edit->isVisible());
        QCOMPARE(w.model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("部门名称"));
        w.chk_ShowStop->click();
        QCOMPARE(listedCodes(w), (QStringList{"D001", "D002", "D003"}));
        // A stopped row is drawn in red.
        QCOMPARE(w.model()->data(w.model()->index(2, 0), Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
        w.chk_ShowStop->click();
        const QList<std::tuple<int, QString, QStringList>> searches = {
            {0, "ddk", {"D001"}}, {0, QStringLiteral("科"), {"D001", "D002"}}, {1, "002", {"D002"}},
            {2, QStringLiteral("财务"), {"D002"}}, {3, "D", {"D001"}}, {1, QStringLiteral("调度"), {}}, {0, "'", {}}};
        for (const auto& [item, text, expected] : searches) {
            w.cmb_Query->setCurrentIndex(item);
            w.edt_Value->setText(text);
            w.btn_Search->click();
            QCOMPARE(listedCodes(w), expected);
        }
        QVERIFY(msgs.texts().isEmpty());
        w.close();
        // The stop box is remembered per window.
        QVERIFY(!IniFile().readBool("ShowStop", "fm_Department", true));
    }

    void addWithProposedCodeAndPinyin() {
        ScriptedMessages msgs;
        Tfm_Department w;
        w.show();
        // An empty table proposes nothing; saving without a code is refused.
        addThroughEditor(w, [&](Tfm_DepartmentEdit* e) {
            QCOMPARE(checkedCast<QLineEdit>(e->field("edt_Code"))->text(), QString());
            e->btn_Save->click();
            QCOMPARE(msgs.last(), QStringLiteral("对不起,部门编码不能为空!"));
            type(e->field("edt_Code"), "D009");
            e->btn_Save->click();
            QCOMPARE(msgs.last(), QStringLiteral("对不起,部门名称不能为空!"));
            type(e->field("edt_Name"), QStringLiteral("车队管理科"));
            QCOMPARE(checkedCast<QLineEdit>(e->field("edt_PY"))->text(), QStringLiteral("CDGLK"));
            e->btn_Save->click();
        });
        QCOMPARE(msgs.last(), QStringLiteral("操作成功!"));
        QCOMPARE(listedCodes(w), QStringList{"D009"});
        QCOMPARE(con().scalar("SELECT PY FROM TDEPARTMENT WHERE CODE='D009'").toString(), QStringLiteral("CDGLK"));
        QCOMPARE(con().scalar("SELECT STOP FROM TDEPARTMENT WHERE CODE='D009'").toInt(), 0);
        // Save and add twice, then exit: both saved, the list shows them.
        msgs.clear();
        addThroughEditor(w, [&](Tfm_DepartmentEdit* e) {
            QCOMPARE(checkedCast<QLineEdit>(e->field("edt_Code"))->text(), QStringLiteral("D010"));
            type(e->field("edt_Name"), "A");
            e->btn_Continue->click();
            QCOMPARE(checkedCast<QLineEdit>(e->field("edt_Code"))->text(), QStringLiteral("D011"));
            type(e->field("edt_Name"), "B");
            e->btn_Continue->click();
            e->btn_Exit->click();
        });
        QCOMPARE(msgs.texts(), (QStringList{QStringLiteral("操作成功!"), QStringLiteral("操作成功!")}));
        QCOMPARE(listedCodes(w), (QStringList{"D009", "D010", "D011"}));
        // An existing code, even of a stopped department, is refused.
        con().execute("UPDATE TDEPARTMENT SET STOP=1 WHERE CODE='D010'");
        msgs.clear();
        addThroughEditor(w, [&](Tfm_DepartmentEdit* e) {
            type(e->field("edt_Code"), "D010");
            type(e->field("edt_Name"), "C");
            e->btn_Save->click();
            QCOMPARE(msgs.last(), QStringLiteral("对不起,该编码已存在!"));
            e->btn_Exit->click();
        });
        QCOMPARE(con().scalar("SELECT COUNT(*) FROM TDEPARTMENT").toInt(), 3);
        // After a department coded 9 the proposal is 10.
        addDept("9", "N");
        addThroughEditor(w, [&](Tfm_DepartmentEdit* e) {
            QCOMPARE(checkedCast<QLineEdit>(e->field("edt_Code"))->text(), QStringLiteral("10"));
            e->btn_Exit->click();
        });
    }

    void editKeepsCodeAndNameTooLongFails() {
        const qint64 key = addDept("E1", QStringLiteral("旧名"));
        ScriptedMessages msgs;
        Tfm_Department w;
        w.show();
        QVERIFY(w.selectKey(key));
        ExpectDialog dialog2([&](QDialog* d) {
            auto* e = qobject_cast<Tfm_DepartmentEdit*>(d);
            QVERIFY(checkedCast<QLineEdit>(e->field("edt_Code"))->isReadOnly());
            QVERIFY(!e->btn_Continue->isEnabled());
            type(e->field("edt_Name"), QStringLiteral("新名"));
            type(e->field("edt_Emp"), QStringLiteral("无此人"));  // free text is kept
            e->btn_Save->click();
        }, &w);
        w.editRecord();
        QCOMPARE(msgs.last(), QStringLiteral("操作成功!"));
        QCOMPARE(con().scalar("SELECT NAME FROM TDEPARTMENT WHERE AUTOID=?", {key}).toString(), QStringLiteral("新名"));
        QCOMPARE(con().scalar("SELECT EMPNAME FROM TDEPARTMENT WHERE AUTOID=?", {key}).toString(), QStringLiteral("无此人"));
        // Text fields accept no more GBK bytes than the column holds.
        ExpectDialog dialog3([&](QDialog* d) {
            auto* e = checkedCast<Tfm_DepartmentEdit>(d);
            type(e->field("edt_Phone"), QString(60, QChar(0x8F66)));  // 120 bytes into PHONE text(100)
            QCOMPARE(checkedCast<QLineEdit>(e->field("edt_Phone"))->text().size(), 50);
            e->btn_Exit->click();
        }, &w);
        w.editRecord();
        // A save the database refuses reports its text and closes with Cancel.
        msgs.clear();
        ExpectDialog dialog4([&](QDialog* d) {
            auto* e = checkedCast<Tfm_DepartmentEdit>(d);
            e->record().setValue("PHONE", QString(500, u'x'));  // wider than the column
            e->btn_Save->click();
        }, &w);
        w.editRecord();
        QVERIFY(msgs.last().startsWith(QStringLiteral("写数据表失败,\r")));
        QCOMPARE(w.EditResult, int(QDialog::Rejected));
        QCOMPARE(con().scalar("SELECT NAME FROM TDEPARTMENT WHERE AUTOID=?", {key}).toString(), QStringLiteral("新名"));
    }

    // A department another workstation is changing right now: the save waits a bounded time,
    // says so, writes nothing and keeps the window open with what was typed; once the other
    // workstation is done, saving again writes it.
    void editHeldElsewhere() {
        const qint64 key = addDept("H1", QStringLiteral("旧名"));
        ScriptedMessages msgs;
        Tfm_Department w;
        w.show();
        QVERIFY(w.selectKey(key));
        db::Connection other;
        other.open(m_db.params());
        other.startTransaction();
        other.execute("UPDATE TDEPARTMENT SET PHONE='1' WHERE AUTOID=?", {key});
        const ScopedLockWait lockWait(con(), 1);
        ExpectDialog editor([&](QDialog* d) {
            auto* e = checkedCast<Tfm_DepartmentEdit>(d);
            type(e->field("edt_Name"), QStringLiteral("新名"));
            e->btn_Save->click();
            QCOMPARE(msgs.texts(), QStringList{QStringLiteral("对不起,该记录正在被其他用户修改,本次未保存,请稍后再试!")});
            QVERIFY(e->isVisible());
            QCOMPARE(checkedCast<QLineEdit>(e->field("edt_Name"))->text(), QStringLiteral("新名"));
            other.rollback();
            msgs.clear();
            e->btn_Save->click();
            QCOMPARE(msgs.texts(), QStringList{QStringLiteral("操作成功!")});
        }, &w);
        w.editRecord();
        QCOMPARE(con().scalar("SELECT NAME FROM TDEPARTMENT WHERE AUTOID=?", {key}).toString(), QStringLiteral("新名"));
        other.close();
    }

    // Every command acts on the rows the user sees highlighted: moving with Ctrl+End selects the
    // row it reaches, so 编辑 and 删除 both take department 009, and the question names it; a
    // Ctrl+click that takes a row out of a selection moves the focus to a row still in it.
    void commandsActOnTheHighlightedRows() {
        con().execute("DELETE FROM TDEPARTMENT");
        for (int i = 1; i <= 9; ++i)
            addDept(QStringLiteral("00%1").arg(i), i == 2 ? QStringLiteral("财务部") : i == 9 ? QStringLiteral("调度室") : QStringLiteral("部门%1").arg(i));
        ScriptedMessages msgs;
        Tfm_Department w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto rowCentre = [&](int viewRow) {
            return w.gd_List->visualRect(w.gd_List->model()->index(viewRow, 1)).center();
        };
        QTest::mouseClick(w.gd_List->viewport(), Qt::LeftButton, Qt::NoModifier, rowCentre(1));
        QCOMPARE(w.currentValue("CODE").toString(), QStringLiteral("002"));
        QTest::keyClick(w.gd_List, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(w.currentValue("CODE").toString(), QStringLiteral("009"));
        QCOMPARE(w.selectedRows().size(), 1);
        QCOMPARE(w.model()->value(w.selectedRows().first(), "CODE").toString(), QStringLiteral("009"));
        ExpectDialog editor([&](QDialog* d) {
            auto* e = checkedCast<Tfm_DepartmentEdit>(d);
            QCOMPARE(checkedCast<QLineEdit>(e->field("edt_Code"))->text(), QStringLiteral("009"));
            e->btn_Exit->click();
        }, &w);
        w.editRecord();
        msgs.answer(false);
        w.deleteRecords();
        QCOMPARE(msgs.texts().size(), 1);
        QVERIFY2(msgs.texts().first().startsWith(QStringLiteral("请确认是否删除当前选中的［1］条记录：\n009")), qPrintable(msgs.texts().first()));
        QVERIFY2(msgs.texts().first().contains(QStringLiteral("调度室")), qPrintable(msgs.texts().first()));
        QVERIFY(!msgs.texts().first().contains(QStringLiteral("财务部")));
        // Ctrl+Home the same way
        QTest::keyClick(w.gd_List, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(w.selectedRows(), QList<int>{w.model()->rows().rowCount() > 0 ? w.selectedRows().first() : -1});
        QCOMPARE(w.model()->value(w.selectedRows().first(), "CODE").toString(), QStringLiteral("001"));
        // rows 001-003 by Shift+click, then Ctrl+click takes 003 out: the focus goes to 001
        QTest::mouseClick(w.gd_List->viewport(), Qt::LeftButton, Qt::ShiftModifier, rowCentre(2));
        QCOMPARE(w.selectedRows().size(), 3);
        QTest::mouseClick(w.gd_List->viewport(), Qt::LeftButton, Qt::ControlModifier, rowCentre(2));
        QCOMPARE(w.selectedRows().size(), 2);
        QCOMPARE(w.currentValue("CODE").toString(), QStringLiteral("001"));
        msgs.clear();
        msgs.answer(false);
        w.deleteRecords();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("请确认是否删除当前选中的［2］条记录：\n001  部门1\n002  财务部")});
        QCOMPARE(con().scalar("SELECT COUNT(*) FROM TDEPARTMENT").toInt(), 9);
    }

    // A list out of view reads its rows again when it comes back after a save elsewhere in the
    // client, and 刷新 reads them again: either way the same record stays current and the view
    // stays where it was.
    void listsStayCurrentAndKeepTheirPlace() {
        con().execute("DELETE FROM TDEPARTMENT");
        for (int i = 1; i <= 80; ++i)
            addDept(QStringLiteral("D%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("部门%1").arg(i));
        ScriptedMessages msgs;
        Tfm_Department w;
        w.resize(600, 300);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.selectKey(con().scalar("SELECT AUTOID FROM TDEPARTMENT WHERE CODE='D060'")));
        const int scroll = w.gd_List->verticalScrollBar()->value();
        QVERIFY(scroll > 0);
        w.hide();  // its tab left for another
        addDept("D081", QStringLiteral("新部门"));
        DataEvents::announce(QStringLiteral("TDEPARTMENT"));  // as an editor does after saving
        QCOMPARE(w.rowCount(), 80);
        w.show();
        QCOMPARE(w.rowCount(), 81);
        QCOMPARE(w.currentValue("CODE").toString(), QStringLiteral("D060"));
        QCOMPARE(w.gd_List->verticalScrollBar()->value(), scroll);
        // nothing changed: coming back reads nothing
        con().execute("UPDATE TDEPARTMENT SET NAME='改名' WHERE CODE='D001'");
        w.hide();
        w.show();
        QCOMPARE(w.model()->value(0, "NAME").toString(), QStringLiteral("部门1"));
        // 刷新
        w.refresh();
        QCOMPARE(w.model()->value(0, "NAME").toString(), QStringLiteral("改名"));
        QCOMPARE(w.currentValue("CODE").toString(), QStringLiteral("D060"));
        QCOMPARE(w.gd_List->verticalScrollBar()->value(), scroll);
        QVERIFY(msgs.texts().isEmpty());
    }

    // The question names the rows with short texts: a long name is cut at 24 characters.
    void deleteQuestionCutsLongTexts() {
        const QString longName = QString(40, u'长');
        addDept("L1", longName);
        ScriptedMessages msgs;
        Tfm_Department w;
        w.show();
        QVERIFY(w.selectKey(con().scalar("SELECT AUTOID FROM TDEPARTMENT WHERE CODE='L1'").toLongLong()));
        msgs.answer(false);
        w.deleteRecords();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("请确认是否删除当前选中的［1］条记录：\nL1  ") + QString(23, u'长') + u'…'});
        QCOMPARE(con().scalar("SELECT COUNT(*) FROM TDEPARTMENT WHERE CODE='L1'").toInt(), 1);
        con().execute("DELETE FROM TDEPARTMENT WHERE CODE='L1'");
    }

    // A selection holding a department still in use deletes nothing (each place of use is checked
    // in tst_usagechecks); the whole selection, or the focused row alone, is deleted after asking.
    void deleteSelectionOrFocusedRow() {
        const qint64 a = addDept("X1", "A"), b = addDept("X2", "B"), c = addDept("X3", "C");
        con().execute("INSERT INTO TDRIVER (CODE,NAME,DEPTID,STOP) VALUES ('S1','S',?,0)", {b});
        ScriptedMessages msgs;
        Tfm_Department w;
        w.show();
        w.gd_List->selectAll();
        w.deleteRecords();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("部门编码:X2在〖职员信息〗中已被使用,不能删除!")});
        QCOMPARE(con().scalar("SELECT COUNT(*) FROM TDEPARTMENT").toInt(), 3);
        con().execute("DELETE FROM TDRIVER WHERE CODE='S1'");
        msgs.clear();
        msgs.answer(true);
        w.gd_List->selectAll();
        w.deleteRecords();
        QCOMPARE(msgs.texts(), (QStringList{QStringLiteral("请确认是否删除当前选中的［3］条记录：\nX1  A\nX2  B\nX3  C"), QStringLiteral("删除记录成功!")}));
        QCOMPARE(con().scalar("SELECT COUNT(*) FROM TDEPARTMENT").toInt(), 0);
        QCOMPARE(w.rowCount(), 0);
        Q_UNUSED(a);
        Q_UNUSED(c);
        // With no selection the focused row alone, after asking about 1 record; No deletes nothing.
        addDept("Y1", "A");
        addDept("Y2", "B");
        w.LoadList();
        w.gd_List->clearSelection();
        msgs.clear();
        msgs.answer(false);
        w.deleteRecords();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("请确认是否删除当前选中的［1］条记录：\nY1  A")});
        QCOMPARE(con().scalar("SELECT COUNT(*) FROM TDEPARTMENT").toInt(), 2);
        msgs.clear();
        w.LoadList();
        w.gd_List->clearSelection();
        con().execute("DELETE FROM TDEPARTMENT");
        w.LoadList();
        w.deleteRecords();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("对不起,当前无数据!")});
    }

    void viewWalksThroughTheList() {
        addDept("V1", "A");
        addDept("V2", "B");
        ScriptedMessages msgs;
        // The editor walks the list that opened it, wherever that list is shown.
        Tfm_Department w;
        w.show();
        w.selectModelRow(0);
        ExpectDialog dialog5([&](QDialog* d) {
            auto* e = qobject_cast<Tfm_DepartmentEdit*>(d);
            QVERIFY(!e->btn_Save->isEnabled());
            QVERIFY(!e->btn_Continue->isEnabled());
            QVERIFY(e->pnl_Navigate->isVisible());
            e->findChild<QPushButton*>("btn_Prior")->click();
            QCOMPARE(msgs.last(), QStringLiteral("当前已是第一条记录!"));
            QCOMPARE(checkedCast<QLineEdit>(e->field("edt_Code"))->text(), QStringLiteral("V1"));
            e->findChild<QPushButton*>("btn_Next")->click();
            QCOMPARE(checkedCast<QLineEdit>(e->field("edt_Code"))->text(), QStringLiteral("V2"));
            e->findChild<QPushButton*>("btn_Next")->click();
            QCOMPARE(msgs.last(), QStringLiteral("当前已是最后一条记录!"));
            // Typing in view mode changes nothing.
            QVERIFY(checkedCast<QLineEdit>(e->field("edt_Name"))->isReadOnly());
            e->btn_Exit->click();
        }, &w);
        w.viewRecord();

        // Opened by another window without a list to walk, the editor stays on its record, even
        // with the department list open elsewhere.
        msgs.clear();
        const qint64 first = addDept("V3", "C");
        Tfm_DepartmentEdit alone;
        alone.applyOptions({.mode = EditorOptions::View, .recordKey = QString::number(first)});
        alone.show();
        QCOMPARE(checkedCast<QLineEdit>(alone.field("edt_Code"))->text(), QStringLiteral("V3"));
        alone.findChild<QPushButton*>("btn_Next")->click();
        alone.findChild<QPushButton*>("btn_Last")->click();
        QCOMPARE(checkedCast<QLineEdit>(alone.field("edt_Code"))->text(), QStringLiteral("V3"));
        QVERIFY(msgs.texts().isEmpty());
    }

    void rightsAreChecked_data() {
        QTest::addColumn<int>("command");
        QTest::newRow("add") << 0;
        QTest::newRow("edit") << 1;
        QTest::newRow("delete") << 2;
        QTest::newRow("print") << 3;
    }
    void rightsAreChecked() {
        QFETCH(int, command);
        const std::array<void (Tfm_Department::*)(), 4> commands = {&Tfm_Department::addRecord, &Tfm_Department::editRecord,
                                                                   &Tfm_Department::deleteRecords, &Tfm_Department::printList};
        addDept("R1", "A");
        ScopedUser user(*m_dm, QStringLiteral("U1"));
        con().execute("DELETE FROM TRUAUTH");
        con().execute("INSERT INTO TRUAUTH (FLAG,PID,AUTHCODE,STATEINDEX) VALUES (2,'U1','050204',2)");
        ScriptedMessages msgs;
        Tfm_Department w;
        w.show();
        (w.*commands[command])();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("对不起,您无该项操作权限!")});
        QCOMPARE(con().scalar("SELECT COUNT(*) FROM TDEPARTMENT").toInt(), 1);
    }

    void selectionModes() {
        addDept("C1", "A");
        addDept("C2", "B", 1);
        for (int mode : {1, 2}) {
            Tfm_Department w;
            w.ListMode = mode;
            w.show();
            QCOMPARE(w.chk_ShowStop->isVisible(), false);
            QVERIFY(w.isButtonShown(w.btn_Select));
            QVERIFY(!w.isButtonShown(w.btn_Edit));
            QVERIFY(w.isButtonShown(w.btn_Add));
            QCOMPARE(listedCodes(w), (mode == 1 ? QStringList{"C1"} : QStringList{"C1", "C2"}));
            // Typing a letter in the grid chooses the focused row.
            QTest::keyClick(w.gd_List, Qt::Key_A);
            QCOMPARE(w.result(), int(QDialog::Accepted));
        }
    }

    void layoutSurvivesReopening() {
        addDept("L1", "A");
        {
            Tfm_Department w;
            w.show();
            w.gd_List->horizontalHeader()->resizeSection(1, 333);
            w.gd_List->horizontalHeader()->moveSection(0, 3);
            QVERIFY(w.LayoutChanged);
            w.close();
        }
        const QString file = GridLayoutStore::filePath("fm_Department", "gd_List");
        QVERIFY(QFile::exists(file));
        IniFile ini(file);
        QCOMPARE(ini.readInteger("fm_Department.gd_List/NAME: TcxGridDBColumn", "Width"), 333);
        QCOMPARE(ini.readString("fm_Department.gd_List/CODE: TcxGridDBColumn", "Visible"), QStringLiteral("True"));
        Tfm_Department again;
        again.show();
        QCOMPARE(again.gd_List->horizontalHeader()->sectionSize(1), 333);
        QCOMPARE(again.gd_List->horizontalHeader()->visualIndex(0), 3);
        // A chooser has a window name of its own and keeps its design layout.
        Tfm_Department chooser;
        chooser.setObjectName("fm_Department_chooser");
        chooser.show();
        QVERIFY(chooser.gd_List->horizontalHeader()->sectionSize(1) != 333);
    }

    void cleanupTestCase() { m_dm.reset(); }
};

QTEST_MAIN(TestDepartments)
#include "tst_departments.moc"
