// The ten import windows: layout by kind, the scheme commands, the settings checks, rights,
// and a run on a worker thread with its own attachment.
#include "client/imports/ImportJob.h"
#include "client/imports/ImportWindows.h"
#include "tests/import/MemorySheet.h"
#include "tests/support/ScriptedMessages.h"
#include "tests/support/SheetFixtures.h"
#include "tests/support/SignIn.h"
#include "tests/support/StateGuards.h"
#include "tests/support/TestDb.h"
#include "client/framework/Tfm_DM.h"
#include "client/framework/WindowRegistry.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSemaphore>
#include <QTableWidget>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// init() pins the clock to this moment. The fuel run maps no date column, so its rows are expected
// to carry 2024-06-18 as DTDATE.
const QDateTime kNow(QDate(2024, 6, 18), QTime(10, 0));

// A sheet that stops at one row until the test lets it go on, so a run can be looked at
// while it is going.
class HeldSheet : public MemorySheet {
public:
    // Copies the rows but keeps the semaphores as plain pointers, so both must outlive the sheet.
    HeldSheet(const MemorySheet& s, int holdRow, QSemaphore* reached, QSemaphore* release)
        : MemorySheet(s), m_hold(holdRow), m_reached(reached), m_release(release) {}
    // The first read of column 1 in the hold row signals the test and then blocks the calling
    // thread until the test releases it. The signal has to come first, or the test would wait for
    // a thread that is itself waiting. Other cells pass straight through.
    QVariant cell(int row, int column) const override {
        if (row == m_hold && column == 1 && !m_held) {
            m_held = true;
            m_reached->release();
            m_release->acquire();
        }
        return MemorySheet::cell(row, column);
    }

private:
    int m_hold;
    QSemaphore* m_reached;
    QSemaphore* m_release;
    // Set on the first hold, so that reading the same cell again does not block a second time. It
    // is mutable because cell() is const.
    mutable bool m_held = false;
};

// A workbook with one in-memory sheet. With holdRow at 0 it hands out a plain sheet and the
// semaphores may stay null; with any other value both semaphores must be set.
class TestBook : public sheets::Workbook {
public:
    MemorySheet rows;
    int holdRow = 0;
    QSemaphore* reached = nullptr;
    QSemaphore* release = nullptr;
    QStringList sheetNames() const override { return {QStringLiteral("加油")}; }
    // Each call builds a new copy of the rows, owned by the caller. A held copy starts with its
    // hold unused, so a second call with holdRow set would stop at that row again and need another
    // release.
    std::unique_ptr<sheets::Sheet> sheet(int index, QString* error) override {
        if (index != 0) {
            *error = QStringLiteral("no sheet");
            return nullptr;
        }
        if (holdRow)
            return std::make_unique<HeldSheet>(rows, holdRow, reached, release);
        return std::make_unique<MemorySheet>(rows);
    }
};

// findChild matches the type as well as the object name, so a right name on another widget class
// also gives null. The warning puts the missing name into the test output.
template <typename T>
T* child(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(QLatin1String(name));
    if (!c)
        qWarning() << "no child" << name;
    return c;
}

}  // namespace

// Every test works on its own database copy and its own signed-in data module, so counts over
// whole tables can be exact and schemes left by one test are not seen by the next.
class TestImportWindows : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;
    // Declared after m_db, so it is also destroyed before it: the connection goes before the
    // database copy it works on.
    std::unique_ptr<Tfm_DM> m_dm;
    // The main attachment, which the tests use to look at the database from outside an import run.
    db::Connection& con() { return m_dm->connection(); }

    // Null when the registry gives nothing for the class name or gives a window of another type.
    // The window is shown because isVisible() is false for children of a hidden window, whatever
    // their own setting.
    std::unique_ptr<Tfm_BaseInport> open(const QString& cls) {
        std::unique_ptr<Tfm_BaseInport> w(qobject_cast<Tfm_BaseInport*>(Windows::create(cls)));
        if (w)
            w->show();
        return w;
    }
    // Selects the scheme and then calls chooseScheme() itself, so the settings are loaded whether
    // or not the index changed. An empty name finds the blank entry; a name that is not in the box
    // gives index -1, which selects nothing.
    void choose(Tfm_BaseInport* w, const QString& scheme) {
        auto* box = child<QComboBox>(w, "cmb_FA");
        box->setCurrentIndex(box->findText(scheme));
        w->chooseScheme();
    }
    // Finds the row by the database column name in hidden grid column 1 and writes the expression
    // into column 2. QFAIL returns from this helper alone: the test is marked as failed, but the
    // calling function goes on.
    void setExpr(Tfm_BaseInport* w, const QString& column, const QString& expr) {
        auto* grid = child<QTableWidget>(w, "grd_Map");
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->item(r, 1)->text() == column) {
                grid->item(r, 2)->setText(expr);
                return;
            }
        QFAIL(qPrintable("no mapping row " + column));
    }
    // Reads any single number, not just counts; saveStoresMappedRowsOnly fetches a stored last row
    // with it. A null result comes back as 0.
    qint64 count(const QString& sql, const QVariantList& p = {}) { return con().scalar(sql, p).toLongLong(); }

private slots:
    // Qt Test runs initTestCase once, and init and cleanup around each test function and each of
    // its data rows.
    void initTestCase();
    void init();
    void cleanup();
    void windowsFollowTheirKind_data();
    void windowsFollowTheirKind();
    void newSchemeNamesAreUniqueOverKinds();
    void saveStoresMappedRowsOnly();
    void settingsChecksInOrder_data();
    void settingsChecksInOrder();
    void commandsNeedTheirRights_data();
    void commandsNeedTheirRights();
    void deleteScheme();
    void runOnItsOwnAttachment();
    void unreadableFileEndsTheRun();
    void readsWorkbookFiles_data();
    void readsWorkbookFiles();
    void checkBeforeImporting();
};

// open() creates the windows by class name through the registry, so the registration has to come
// before the first test.
void TestImportWindows::initTestCase() {
    registerImportWindows();
}

// Without a template database the test is skipped, not failed. The clock belongs to the data
// module, so it can be fixed only after the sign-in.
void TestImportWindows::init() {
    m_db = std::make_unique<TestDb>();
    if (!m_db->makeCopy())
        QSKIP("no template database");
    m_dm = signInAdmin(m_db->params());
    m_dm->clock().fix(kNow);
}

// The workbook opener is static and would stay in force for later tests, among them
// readsWorkbookFiles, which needs the real readers. One test's opener also refers to a local
// variable of that test. After it the data module goes, then the database under its connection.
void TestImportWindows::cleanup() {
    ImportJob::setWorkbookOpener(nullptr);
    m_dm.reset();
    m_db.reset();
}

void TestImportWindows::windowsFollowTheirKind_data() {
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("cli");
    QTest::addColumn<QString>("caption");
    const QList<QStringList> windows = {
        {"Tfm_CarInport", "vehicle", "车辆批量导入"},          {"Tfm_DriverInport", "staff", "职员批量导入"},
        {"Tfm_DicInport", "dictionary", "系统字典批量导入"},   {"Tfm_UseInport", "request", "用车申请批量导入"},
        {"Tfm_JYInport", "fuel", "加油充电记录批量导入"},      {"Tfm_FeeInport", "fee", "费用记录批量导入"},
        {"Tfm_NJInport", "inspection", "年检记录批量导入"},    {"Tfm_BXInport", "insurance", "保险记录批量导入"},
        {"Tfm_WXGLInport", "maintenance", "维保记录批量导入"}, {"Tfm_SRInport", "income", "收入记录批量导入"}};
    // Compares the numbers before any row is added, so a new kind without an entry in this list
    // fails here instead of going untested.
    QCOMPARE(windows.size(), imp::allKinds().size());  // every kind has its row
    for (const QStringList& w : windows)
        QTest::newRow(qPrintable(w[0])) << w[0] << w[1] << w[2];
}

void TestImportWindows::windowsFollowTheirKind() {
    QFETCH(QString, cls);
    QFETCH(QString, cli);
    QFETCH(QString, caption);
    ScriptedMessages msgs;
    auto w = open(cls);
    QVERIFY(w);
    const imp::KindDef& k = w->kind();
    QCOMPARE(k.windowClass, cls);
    QCOMPARE(k.cliName, cli);
    QCOMPARE(w->windowTitle(), caption);
    auto* grid = child<QTableWidget>(w.get(), "grd_Map");
    // The grid has one row for each mapping row of the kind, in the same order. Column 0 is the
    // fixed label, column 1 the hidden database name and column 2 the expression the user edits.
    QCOMPARE(grid->rowCount(), k.mappingRows().size());
    QCOMPARE(grid->horizontalHeaderItem(0)->text(), k.gridHeader);
    QCOMPARE(grid->item(0, 0)->text(), k.mappingRows().first()->label);
    QVERIFY(!(grid->item(0, 0)->flags() & Qt::ItemIsEditable));
    QVERIFY(grid->item(0, 2)->flags() & Qt::ItemIsEditable);
    QVERIFY(grid->isColumnHidden(1));
    auto* autoBox = child<QCheckBox>(w.get(), "chk_Auto");
    auto* cf = child<QGroupBox>(w.get(), "rgp_CF");
    // The two key controls exist in each window and are merely hidden where they do not apply. The
    // key's own settings are looked at only when the kind has a key.
    QCOMPARE(autoBox->isVisible(), k.hasKey && k.key.generateShown);
    QCOMPARE(cf->isVisible(), k.hasKey);
    if (k.hasKey) {
        QCOMPARE(cf->title(), k.key.duplicateCaption);
        QCOMPARE(cf->findChildren<QRadioButton*>().size(), k.key.duplicateEntries.size());
    }
    // Looked up as plain QWidget because the names belong to buttons, line edits, a text box and a
    // combo box.
    for (const char* name : {"btn_Add", "btn_Del", "btn_Exit", "btn_In", "btn_Save", "edt_File", "edt_log", "edt_sheet", "edt_qsh",
                             "edt_jsh", "edt_End", "cmb_FA"})
        QVERIFY2(w->findChild<QWidget*>(QLatin1String(name)), name);
    QVERIFY(child<QLineEdit>(w.get(), "edt_File")->isReadOnly());
    QCOMPARE(child<QComboBox>(w.get(), "cmb_FA")->count(), 1);  // the empty entry
    QVERIFY(msgs.shown().isEmpty());
}

void TestImportWindows::newSchemeNamesAreUniqueOverKinds() {
    ScriptedMessages msgs;
    auto fuel = open(QStringLiteral("Tfm_JYInport"));
    // Input and confirmation are queued beforehand, because newScheme() asks for both before it
    // returns. The blanks around the name are there to show that it is stored trimmed.
    msgs.answerInput(QStringLiteral("  月度加油 "));
    msgs.answer(true);
    fuel->newScheme();
    QCOMPARE(msgs.texts(), (QStringList{QStringLiteral("请录入新方案名称         "), QStringLiteral("请确认是否新建本方案"),
                                        QStringLiteral("保存成功!")}));
    QCOMPARE(msgs.shown().at(0).title, QStringLiteral("新建方案"));
    QCOMPARE(msgs.shown().at(1).title, QStringLiteral("确认"));
    QCOMPARE(msgs.shown().at(2).title, QStringLiteral("提示"));
    auto* box = child<QComboBox>(fuel.get(), "cmb_FA");
    QCOMPARE(box->count(), 2);
    QCOMPARE(box->itemText(1), QStringLiteral("月度加油"));
    // The values a new scheme starts with: sheet 1, first row 2, last row 0, end column A, no
    // generated keys and -1 as the duplicate setting.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tDRFA WHERE name='月度加油' AND ccode='加油' AND sheet='1' AND qsh=2 AND jsh=0 "
                                  "AND zdflag=0 AND cfflag=-1 AND endcol='A'")),
             1);
    // the same name for another kind is refused; an empty name does nothing
    msgs.clear();
    auto fees = open(QStringLiteral("Tfm_FeeInport"));
    msgs.answerInput(QStringLiteral("月度加油"));
    msgs.answer(true);
    fees->newScheme();
    // Looks at the last message alone, so the test does not settle whether the confirmation is
    // asked before the name is found to be taken.
    QCOMPARE(msgs.last(), QStringLiteral("对不起,方案名称已存在!"));
    msgs.clear();
    msgs.answerInput(QStringLiteral("   "));
    fees->newScheme();
    // Blanks alone count as an empty name: the input prompt is the one thing shown, with no
    // question and no error after it.
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral("请录入新方案名称         ")});
    // Still just the empty entry: neither attempt added a scheme, and the fuel scheme of that name
    // is not listed for fees.
    QCOMPARE(child<QComboBox>(fees.get(), "cmb_FA")->count(), 1);
    QVERIFY(msgs.unexpected().isEmpty());
}

void TestImportWindows::saveStoresMappedRowsOnly() {
    ScriptedMessages msgs;
    // Created before the window opens, because the window fills its scheme box on opening.
    imp::SchemeStore(con()).create(QStringLiteral("年检方案"), QStringLiteral("年检"));
    auto w = open(QStringLiteral("Tfm_NJInport"));
    choose(w.get(), QStringLiteral("年检方案"));
    QCOMPARE(child<QLineEdit>(w.get(), "edt_sheet")->text(), QStringLiteral("1"));
    QCOMPARE(child<QLineEdit>(w.get(), "edt_qsh")->text(), QStringLiteral("2"));
    // The expressions differ on purpose: lower case is kept as typed, blanks around B are cut off,
    // and a comma with a bracketed part must survive storing and loading.
    setExpr(w.get(), QStringLiteral("CARID"), QStringLiteral("a"));
    setExpr(w.get(), QStringLiteral("DTDATE"), QStringLiteral(" B "));
    setExpr(w.get(), QStringLiteral("YXQX"), QStringLiteral("C,[日]"));
    child<QLineEdit>(w.get(), "edt_jsh")->setText(QStringLiteral("40"));
    msgs.answer(true);
    w->saveScheme();
    QCOMPARE(msgs.texts(), (QStringList{QStringLiteral("请确认是否保存方案〖年检方案〗"), QStringLiteral("保存成功!")}));
    // Three of the eight grid rows have an expression, and each gives one detail row; the five
    // empty ones are not stored.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tDRDetail WHERE name='年检方案'")), 3);
    // DBField holds the label shown in the grid, not the column name DTDATE. A changed label would
    // therefore no longer match the schemes already saved.
    QCOMPARE(con().scalar(QStringLiteral("SELECT ExcelCol FROM tDRDetail WHERE name='年检方案' AND DBField='年检日期（日期）'")).toString(),
             QStringLiteral("B"));
    QCOMPARE(count(QStringLiteral("SELECT jsh FROM tDRFA WHERE name='年检方案'")), 40);
    // a fresh window shows the three expressions and empty ones elsewhere
    auto again = open(QStringLiteral("Tfm_NJInport"));
    choose(again.get(), QStringLiteral("年检方案"));
    auto* grid = child<QTableWidget>(again.get(), "grd_Map");
    QStringList exprs;
    for (int r = 0; r < grid->rowCount(); ++r)
        exprs << grid->item(r, 2)->text();
    // In grid order: CARID is row 0, DTDATE row 2 and YXQX row 6. The loaded expressions must land
    // on their own rows, not on the first three.
    QCOMPARE(exprs, (QStringList{"a", "", "B", "", "", "", "C,[日]", ""}));
    QCOMPARE(child<QLineEdit>(again.get(), "edt_jsh")->text(), QStringLiteral("40"));
    // choosing the empty entry clears the grid
    choose(again.get(), QString());
    QCOMPARE(grid->item(0, 2)->text(), QString());
}

// window, settings (sheet|first|last|end), mappings (COLUMN=EXPR,...), option, radio → message
void TestImportWindows::settingsChecksInOrder_data() {
    QTest::addColumn<QString>("cls");
    QTest::addColumn<bool>("scheme");
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QStringList>("mappings");
    QTest::addColumn<bool>("option");
    QTest::addColumn<int>("radio");
    QTest::addColumn<QString>("message");
    // Settings that pass the first checks. Each later case breaks one thing and leaves what is
    // checked before it in order, so the expected message also fixes the sequence of the checks.
    const QStringList ok{"1", "2", "0", "A"};
    QTest::newRow("no scheme") << "Tfm_SRInport" << false << ok << QStringList{} << false << -1 << "对不起,请先选择方案!";
    QTest::newRow("no sheet") << "Tfm_SRInport" << true << QStringList{"", "2", "0", "A"} << QStringList{} << false << -1
                              << "对不起,EXCEL表名不能为空!";
    QTest::newRow("no first row") << "Tfm_SRInport" << true << QStringList{"1", "", "0", "A"} << QStringList{} << false << -1
                                  << "对不起,起始行不能为空!";
    QTest::newRow("no last row") << "Tfm_SRInport" << true << QStringList{"1", "2", "", "A"} << QStringList{} << false << -1
                                 << "对不起,结束行不能为空!";
    QTest::newRow("no end column") << "Tfm_SRInport" << true << QStringList{"1", "2", "0", ""} << QStringList{} << false << -1
                                   << "对不起,结束行检测列不能为空!";
    QTest::newRow("plate") << "Tfm_SRInport" << true << ok << QStringList{} << false << -1 << "对不起,\"车牌号\"对应的EXCEL列不能为空!";
    // The option is on while CODE is mapped, and the two exclude each other. The next case has the
    // same mappings with the option off and so gets one check further, to the missing duplicate
    // choice.
    QTest::newRow("staff mapped and generated") << "Tfm_DriverInport" << true << ok << QStringList{"CODE=A", "DEPTID=B"} << true << -1
                                                << "对不起,设置了职员编码EXCEL列,不能再自动生成职员编码!";
    QTest::newRow("staff no choice") << "Tfm_DriverInport" << true << ok << QStringList{"CODE=A", "DEPTID=B"} << false << -1
                                     << "对不起,请设置职员编码重复时的处理方式!";
    // An empty message means that the check must pass.
    QTest::newRow("vehicle needs no choice") << "Tfm_CarInport" << true << ok << QStringList{"CODE=A"} << false << -1 << "";
    // The bracket in [x is never closed. CODE is mapped as well, so that the check for the vehicle
    // code does not stop the case earlier.
    QTest::newRow("bad expression") << "Tfm_CarInport" << true << ok << QStringList{"CODE=A", "MEMO=[x"} << false << -1
                                    << "对不起,\"备注（字符）\"对应的EXCEL列〖[x〗有误:缺少右方括号!";
}

void TestImportWindows::settingsChecksInOrder() {
    QFETCH(QString, cls);
    QFETCH(bool, scheme);
    QFETCH(QStringList, settings);
    QFETCH(QStringList, mappings);
    QFETCH(bool, option);
    QFETCH(int, radio);
    QFETCH(QString, message);
    ScriptedMessages msgs;
    auto w = open(cls);
    if (scheme) {
        // The window is already open here and its scheme box already filled, so the new scheme has
        // to be added to the box by hand before it can be chosen.
        imp::SchemeStore(con()).create(QStringLiteral("方案一"), w->kind().kind);
        auto* box = child<QComboBox>(w.get(), "cmb_FA");
        box->addItem(QStringLiteral("方案一"));
        choose(w.get(), QStringLiteral("方案一"));
    }
    // Must stay in the order of the settings lists: sheet, first row, last row, end column.
    const char* boxes[] = {"edt_sheet", "edt_qsh", "edt_jsh", "edt_End"};
    for (int i = 0; i < 4; ++i)
        child<QLineEdit>(w.get(), boxes[i])->setText(settings.at(i));
    // Splits at the first equals sign: MEMO=[x gives the column MEMO and the expression [x, and
    // any later equals sign would stay in the expression.
    for (const QString& m : mappings)
        setExpr(w.get(), m.section(u'=', 0, 0), m.section(u'=', 1));
    child<QCheckBox>(w.get(), "chk_Auto")->setChecked(option);
    // -1 leaves the duplicate choice as the window has it.
    if (radio >= 0)
        child<QRadioButton>(w.get(), qPrintable(QStringLiteral("rb_CF%1").arg(radio)))->setChecked(true);
    if (message.isEmpty()) {
        // Reaching the save question proves that the checks are through; declining it keeps the
        // scheme unchanged.
        msgs.answer(false);  // the check passed: the save's question is declined
        w->saveScheme();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("请确认是否保存方案〖方案一〗")});
        // the only duplicate choice of the vehicles is made by the check itself
        QVERIFY(child<QRadioButton>(w.get(), "rb_CF0")->isChecked());
        return;
    }
    // Saving and importing share the checks: both must give the same single message and ask
    // nothing.
    w->saveScheme();
    QCOMPARE(msgs.texts(), QStringList{message});
    msgs.clear();
    // The file does not exist, yet the message is still the one about the settings, so these are
    // checked before the file is opened. setText works although the field is read-only for the
    // user.
    child<QLineEdit>(w.get(), "edt_File")->setText(QStringLiteral("/nonexistent.xls"));
    w->importData();
    QCOMPARE(msgs.texts(), QStringList{message});
}

void TestImportWindows::commandsNeedTheirRights_data() {
    QTest::addColumn<QString>("command");
    QTest::newRow("new") << "new";
    QTest::newRow("save") << "save";
    QTest::newRow("delete") << "delete";
    QTest::newRow("import") << "import";
}

void TestImportWindows::commandsNeedTheirRights() {
    QFETCH(QString, command);
    ScriptedMessages msgs;
    const ScopedUser nobody(*m_dm, QStringLiteral("NOBODY"));
    // The store writes the scheme without a rights check, even for this user. The refusals below
    // come from the window's commands.
    imp::SchemeStore(con()).create(QStringLiteral("方案"), QStringLiteral("收入"));
    auto w = open(QStringLiteral("Tfm_SRInport"));
    choose(w.get(), QStringLiteral("方案"));
    if (command == QLatin1String("new"))
        w->newScheme();
    else if (command == QLatin1String("save"))
        w->saveScheme();
    else if (command == QLatin1String("delete"))
        w->deleteScheme();
    else
        w->importData();
    // The refusal is the one message, so the rights are checked before any input or question. No
    // answers are queued for that reason.
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral("对不起,您无该项操作权限!")});
    // Still exactly one scheme: none was added by the new command and none removed by the delete
    // command.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tDRFA")), 1);
}

void TestImportWindows::deleteScheme() {
    ScriptedMessages msgs;
    imp::SchemeStore store(con());
    store.create(QStringLiteral("删我"), QStringLiteral("费用"));
    store.create(QStringLiteral("留我"), QStringLiteral("费用"));
    auto w = open(QStringLiteral("Tfm_FeeInport"));
    // The empty entry and the two fee schemes.
    QCOMPARE(child<QComboBox>(w.get(), "cmb_FA")->count(), 3);
    choose(w.get(), QStringLiteral("删我"));
    // Saves two mappings first, so that the empty detail table further down shows that deleting a
    // scheme takes its detail rows with it.
    setExpr(w.get(), QStringLiteral("CARID"), QStringLiteral("A"));
    setExpr(w.get(), QStringLiteral("TYPEID"), QStringLiteral("B"));
    msgs.answer(true);
    w->saveScheme();
    msgs.clear();
    // First declined, which must leave the scheme in place, then confirmed.
    msgs.answer(false);
    w->deleteScheme();
    QVERIFY(store.exists(QStringLiteral("删我")));
    msgs.answer(true);
    w->deleteScheme();
    QCOMPARE(msgs.texts(), (QStringList{QStringLiteral("请确认是否删除本方案"), QStringLiteral("请确认是否删除本方案"),
                                        QStringLiteral("删除成功!")}));
    QVERIFY(!store.exists(QStringLiteral("删我")));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tDRDetail")), 0);
    QCOMPARE(child<QComboBox>(w.get(), "cmb_FA")->count(), 2);
    // with no scheme chosen nothing is asked
    msgs.clear();
    // Deleting has left no scheme chosen. Here the command returns silently, whereas saving
    // without a scheme reports an error.
    w->deleteScheme();
    QVERIFY(msgs.shown().isEmpty());
}

void TestImportWindows::runOnItsOwnAttachment() {
    ScriptedMessages msgs;
    imp::SchemeStore(con()).create(QStringLiteral("油"), QStringLiteral("加油"));
    // Both start at 0, so each side waits until the other has signalled.
    QSemaphore reached, release;
    auto book = std::make_shared<TestBook>();
    book->rows.addRow({QStringLiteral("标识"), QStringLiteral("车牌")});
    // The header is row 1, so i lands on row i + 2: plates 京L0 to 京L5 fill rows 2 to 7. The flag 5
    // at i = 3 makes row 5 the invalid one, and the run is held at that same row.
    for (int i = 0; i < 6; ++i)
        book->rows.addRow({i == 3 ? QStringLiteral("5") : QStringLiteral("0"), QStringLiteral("京L%1").arg(i)});
    book->holdRow = 5;
    book->reached = &reached;
    book->release = &release;
    QString openedPath;
    // Every opening gets a new book copied from the shared one, since the caller takes ownership.
    // openedPath is captured by reference and is read only after the run has ended.
    ImportJob::setWorkbookOpener([book, &openedPath](const QString& path, QString*) -> std::unique_ptr<sheets::Workbook> {
        openedPath = path;
        auto b = std::make_unique<TestBook>();
        b->rows = book->rows;
        b->holdRow = book->holdRow;
        b->reached = book->reached;
        b->release = book->release;
        return b;
    });
    auto w = open(QStringLiteral("Tfm_JYInport"));
    choose(w.get(), QStringLiteral("油"));
    setExpr(w.get(), QStringLiteral("YDFLAG"), QStringLiteral("A"));
    setExpr(w.get(), QStringLiteral("CARID"), QStringLiteral("B"));
    msgs.answerFile(QStringLiteral("/data/加油.xls"));
    w->findChild<QPushButton*>(QStringLiteral("btn_File"))->click();
    QCOMPARE(child<QLineEdit>(w.get(), "edt_File")->text(), QStringLiteral("/data/加油.xls"));
    // Drops the file dialog's entry, so that the later comparison covers the messages of the
    // import alone.
    msgs.clear();
    msgs.answer(true);
    w->importData();
    // Blocks this thread without running its event loop, so the worker has to reach the held row
    // without help from the main thread.
    QVERIFY(reached.tryAcquire(1, 30000));
    // running: the commands are off, the window stays, the main attachment holds no transaction
    QVERIFY(w->isRunning());
    for (const char* b : {"btn_Add", "btn_Del", "btn_In", "btn_Save", "btn_Exit"})
        QVERIFY2(!child<QPushButton>(w.get(), b)->isEnabled(), b);
    // Neither way of leaving the window, reject() or close(), may work while the run is going.
    w->reject();
    QVERIFY(w->isVisible());
    QVERIFY(!w->close());
    QVERIFY(w->isVisible());
    QVERIFY(!con().inTransaction());
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TJYGL")), 0);  // not committed yet
    // Handles what the worker has posted so far while it is still held, before it is let go.
    QCoreApplication::processEvents();
    release.release();
    // qWaitFor keeps the event loop turning, which lets the end of the run reach the window.
    QVERIFY(QTest::qWaitFor([&] { return !w->isRunning(); }, 30000));
    QCOMPARE(openedPath, QStringLiteral("/data/加油.xls"));
    QCOMPARE(msgs.texts(), (QStringList{QStringLiteral("请确认是否导入数据"), QStringLiteral("导入完成!")}));
    // A wrong flag is logged and skipped and the run goes on: row 5 is left out, rows 6 and 7
    // still follow, which makes five of six.
    QCOMPARE(child<QPlainTextEdit>(w.get(), "edt_log")->toPlainText().split(u'\n'),
             (QStringList{QStringLiteral("第〖2〗行加油充电记录〖车牌号：京L0〗已导入"), QStringLiteral("第〖3〗行加油充电记录〖车牌号：京L1〗已导入"),
                          QStringLiteral("第〖4〗行加油充电记录〖车牌号：京L2〗已导入"), QStringLiteral("第〖5〗行标识值错误(注:只能为0或1),不导入"),
                          QStringLiteral("第〖6〗行加油充电记录〖车牌号：京L4〗已导入"), QStringLiteral("第〖7〗行加油充电记录〖车牌号：京L5〗已导入")}));
    QCOMPARE(child<QLabel>(w.get(), "lbl_Count")->text(), QStringLiteral("共导入5条"));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TJYGL WHERE DTDATE=?"), {kNow.date()}), 5);
    for (const char* b : {"btn_Add", "btn_Del", "btn_In", "btn_Save", "btn_Exit"})
        QVERIFY2(child<QPushButton>(w.get(), b)->isEnabled(), b);
    w->reject();
    QVERIFY(!w->isVisible());
}

void TestImportWindows::unreadableFileEndsTheRun() {
    ScriptedMessages msgs;
    imp::SchemeStore(con()).create(QStringLiteral("收"), QStringLiteral("收入"));
    // A failed opening is told by a null workbook together with the text in error, and that text
    // must reach the user unchanged.
    ImportJob::setWorkbookOpener([](const QString&, QString* error) -> std::unique_ptr<sheets::Workbook> {
        *error = QStringLiteral("文件已损坏");
        return nullptr;
    });
    auto w = open(QStringLiteral("Tfm_SRInport"));
    choose(w.get(), QStringLiteral("收"));
    // Both columns are mapped to get past the settings checks; otherwise the run would not start
    // and the file would not be opened.
    setExpr(w.get(), QStringLiteral("CARID"), QStringLiteral("A"));
    setExpr(w.get(), QStringLiteral("TYPEID"), QStringLiteral("B"));
    child<QLineEdit>(w.get(), "edt_File")->setText(QStringLiteral("/tmp/x.xls"));
    msgs.answer(true);
    w->importData();
    QVERIFY(QTest::qWaitFor([&] { return !w->isRunning(); }, 30000));
    QCOMPARE(msgs.texts(), (QStringList{QStringLiteral("请确认是否导入数据"), QStringLiteral("文件已损坏")}));
    QVERIFY(child<QPushButton>(w.get(), "btn_In")->isEnabled());
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TSRGL")), 0);
}

void TestImportWindows::readsWorkbookFiles_data() {
    QTest::addColumn<QString>("format");
    QTest::newRow("xlsx") << "xlsx";
    QTest::newRow("xls") << "xls";
    QTest::newRow("csv") << "csv";
}

// A workbook file as the user picks it: the second sheet by name, a date cell, numbers.
void TestImportWindows::readsWorkbookFiles() {
    QFETCH(QString, format);
    ScriptedMessages msgs;
    imp::SchemeStore store(con());
    store.create(QStringLiteral("保险"), QStringLiteral("保险"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("保险.") + format);
    if (format == QLatin1String("csv")) {
        // The file object ends with this block, which closes it and writes its buffer out before
        // the window reads the file.
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("车牌,投保日期,险种,公司,到期,金额\r\n京N1,2024-03-05,交强险,人保,2025/3/5,950.5\r\n").toUtf8());
    } else {
        using fixtures::Cell;
        // The same data in typed cells: the insurance date is a real date cell, the expiry date is
        // text with slashes and the amount is a number. Both dates must arrive as dates.
        const fixtures::SheetSpec sheet{QStringLiteral("保单"),
                                        {Cell::txt(1, 1, QStringLiteral("车牌")), Cell::txt(2, 1, QStringLiteral("京N1")),
                                         Cell::date(2, 2, QDate(2024, 3, 5)), Cell::txt(2, 3, QStringLiteral("交强险")),
                                         Cell::txt(2, 4, QStringLiteral("人保")), Cell::txt(2, 5, QStringLiteral("2025/3/5")),
                                         Cell::num(2, 6, 950.5)}};
        // The sheet wanted comes second, so taking the first one instead of looking up the name
        // would be noticed.
        const QList<fixtures::SheetSpec> book{{QStringLiteral("说明"), {Cell::txt(1, 1, QStringLiteral("x"))}}, sheet};
        QVERIFY(format == QLatin1String("xlsx") ? fixtures::writeXlsx(file, book) : fixtures::writeXls(file, book));
    }
    auto w = open(QStringLiteral("Tfm_BXInport"));
    choose(w.get(), QStringLiteral("保险"));
    // The CSV file is addressed by number as sheet 1, the workbooks by the sheet's name.
    child<QLineEdit>(w.get(), "edt_sheet")->setText(format == QLatin1String("csv") ? QStringLiteral("1") : QStringLiteral("保单"));
    // In the order of the file's columns; columnLetters counts from 1, so CARID gets A and MONEY
    // gets F.
    const char* columns[] = {"CARID", "DTDATE", "XZNAME", "UNITNAME", "YXQX", "MONEY"};
    for (int c = 0; c < 6; ++c)
        setExpr(w.get(), QLatin1String(columns[c]), sheets::columnLetters(c + 1));
    msgs.answerFile(file);
    w->chooseFile();
    msgs.answer(true);
    w->importData();
    QVERIFY(QTest::qWaitFor([&] { return !w->isRunning(); }, 30000));
    QCOMPARE(child<QLineEdit>(w.get(), "edt_File")->text(), file);
    QCOMPARE(msgs.texts(), (QStringList{QStringLiteral("选择数据源文件"), QStringLiteral("请确认是否导入数据"), QStringLiteral("导入完成!")}));
    const db::RowSet rs = con().select(QStringLiteral("SELECT DTDATE, XZNAME, UNITNAME, YXQX, MONEY FROM TBXGL"));
    QCOMPARE(rs.rowCount(), 1);
    QCOMPARE(rs.value(0, "DTDATE").toDate(), QDate(2024, 3, 5));
    QCOMPARE(rs.value(0, "YXQX").toDate(), QDate(2025, 3, 5));
    QCOMPARE(rs.text(0, "XZNAME"), QStringLiteral("交强险"));
    // 950.5 as an exact decimal: the digits 9505 with one decimal place.
    QCOMPARE(rs.value(0, "MONEY").value<db::Decimal>(), db::Decimal(9505, 1));
}

// 检查, clicked: every row that would fail is listed at once, the file dialog offers .csv among
// the data files, and nothing is written; 导入数据 afterwards stops at the first bad row and says
// which rows stay.
void TestImportWindows::checkBeforeImporting() {
    ScriptedMessages msgs;
    imp::SchemeStore(con()).create(QStringLiteral("油检"), QStringLiteral("加油"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("加油.csv"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // After the header, row 2 is good, row 3 has a negative amount, row 4 has no number and row 5
    // is good again. The good row after the bad ones shows whether a command reads on past an
    // error.
    f.write(QStringLiteral("标识,车牌,金额\r\n0,京K1,100\r\n0,京K2,-3\r\n0,京K3,abc\r\n0,京K4,50\r\n").toUtf8());
    // Closed explicitly, since f lives until the end of the test and its buffer must be on disk
    // before the window reads the file.
    f.close();
    auto w = open(QStringLiteral("Tfm_JYInport"));
    choose(w.get(), QStringLiteral("油检"));
    setExpr(w.get(), QStringLiteral("YDFLAG"), QStringLiteral("A"));
    setExpr(w.get(), QStringLiteral("CARID"), QStringLiteral("B"));
    setExpr(w.get(), QStringLiteral("MONEY"), QStringLiteral("C"));
    msgs.answerFile(file);
    QTest::mouseClick(child<QPushButton>(w.get(), "btn_File"), Qt::LeftButton);
    QVERIFY2(msgs.filters().last().startsWith(QStringLiteral("数据文件 (*.xls *.xlsx *.csv)")), qPrintable(msgs.filters().last()));
    msgs.clear();
    QTest::mouseClick(child<QPushButton>(w.get(), "btn_Check"), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return !w->isRunning(); }, 30000));
    // Four data rows without the header, two of them bad. No question is queued or expected,
    // because a check writes nothing.
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral("检查完成:共检查4行,有2行不能导入(见日志),请修改后再导入。数据库未作任何修改。")});
    const QString log = child<QPlainTextEdit>(w.get(), "edt_log")->toPlainText();
    QVERIFY2(log.contains(QStringLiteral("第〖3〗行不能导入:对不起,第〖3〗行\"金额（数字）\"的值〖-3〗不能为负数!")), qPrintable(log));
    QVERIFY2(log.contains(QStringLiteral("第〖4〗行不能导入:对不起,第〖4〗行\"金额（数字）\"的值〖abc〗不是有效的数字!")), qPrintable(log));
    QVERIFY2(log.contains(QStringLiteral("第〖5〗行加油充电记录〖车牌号：京K4〗可以导入")), qPrintable(log));
    QCOMPARE(child<QLabel>(w.get(), "lbl_Count")->text(), QStringLiteral("检查完成"));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TJYGL")), 0);
    // The vehicle table is looked at too: the check may not leave plates from the file behind
    // there.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TCAR WHERE CODE STARTING WITH '京K'")), 0);
    // the import itself stops at row 3 and says which rows stay
    msgs.clear();
    msgs.answer(true);
    QTest::mouseClick(child<QPushButton>(w.get(), "btn_In"), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return !w->isRunning(); }, 30000));
    // Row 2 was committed before row 3 failed and stays. Row 5 is good but is not reached, unlike
    // in the check.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TJYGL")), 1);
    // Compares the end of the log, so lines written earlier do not matter. The advice to start
    // again at row 3 keeps row 2 from being imported twice.
    QVERIFY2(child<QPlainTextEdit>(w.get(), "edt_log")->toPlainText().endsWith(
                 QStringLiteral("第〖3〗行导入失败\n第〖3〗行之前的1条记录(第〖2〗至第〖2〗行)已经导入并保留;修改文件后请从第〖3〗行开始导入,以免重复。")),
             qPrintable(child<QPlainTextEdit>(w.get(), "edt_log")->toPlainText()));
}

// Supplies main() with the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestImportWindows)
#include "tst_import_windows.moc"
