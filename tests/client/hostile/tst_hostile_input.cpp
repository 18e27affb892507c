#include "tests/support/CheckedCast.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/ScriptedMessages.h"
#include "client/shell/ShellWindows.h"
#include "tests/support/SignIn.h"
#include "tests/support/TestDb.h"
#include "client/framework/DateBox.h"
#include "client/framework/Tfm_BaseFilter.h"
#include "client/framework/Tfm_BaseList.h"
#include "client/framework/Tfm_BaseOperate.h"
#include "client/framework/Tfm_BaseSingleEdit.h"
#include "client/framework/Tfm_DM.h"
#include "client/framework/WindowRegistry.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <optional>

#include <memory>

namespace {
// The business-record lists (Tfm_BaseOperate) have no registered window yet; this one over the
// fuel records, with a query dialog of every criterion kind, is registered by the test so that
// the family's plate box, date boxes and query dialog are covered too.
class FuelRecords : public Tfm_BaseOperate {
public:
    explicit FuelRecords(QWidget* parent = nullptr) : Tfm_BaseOperate(parent) {
        setObjectName(QStringLiteral("fm_TestFuelRecords"));
        setWindowTitle(QStringLiteral("加油充电"));
        RightCode = QStringLiteral("0202");
    }

protected:
    QString datasetName() const override { return QStringLiteral("dst_JYGL"); }
    QList<ListColumn> listColumns() const override {
        return {{QStringLiteral("CARNO"), QStringLiteral("车牌号"), {}, ListColumn::Count},
                {QStringLiteral("DTDATE"), QStringLiteral("日期")},
                {QStringLiteral("UNITNAME"), QStringLiteral("油气站")},
                {QStringLiteral("HANDLER"), QStringLiteral("经手人")}};
    }
    Tfm_BaseFilter* createQueryDialog() override {
        using C = Tfm_BaseFilter::Criterion;
        return new Tfm_BaseFilter(listCaption(),
                                  {{QStringLiteral("油 气 站："), C::Contains, QStringLiteral("A.UNITNAME"), QStringLiteral("edt_Unit")},
                                   {QStringLiteral("经 手 人："), C::Equals, QStringLiteral("A.HANDLER"), QStringLiteral("edt_Handler")},
                                   {QStringLiteral("车 牌 号："), C::Plate, QString(), QStringLiteral("edt_Plate")},
                                   {QStringLiteral("车    辆："), C::ChooserKey, QStringLiteral("A.CARID"), QStringLiteral("edt_Car"),
                                    QStringLiteral("fm_Car")}},
                                  dateColumn(), this);
    }
};
}  // namespace

// Hostile input in every registered window: each search box of every list window and each
// text field of every record editor gets text that a careless window mishandles (SQL quotes,
// the LIKE wildcards, a backslash, text longer than any column, characters GBK cannot hold).
// A window joins simply by being registered; a registered window that is neither a list nor
// an editor must be excused below with its reason.
//
// Characters outside GBK: the database is UTF8 and stores them unchanged, so they are kept as
// typed, not refused. The width limit of a text field counts GBK bytes; a character that GBK
// cannot hold counts as its GB18030 form, four bytes, so such text is cut by the same rule as
// any other and never miscounted as one '?' byte.
class TestHostileInput : public QObject {
    Q_OBJECT

    struct Hostile {
        const char* tag;
        QString text;
        bool seeded;  // rows holding it are seeded into every list's table
    };
    static const QList<Hostile>& hostileInputs() {
        static const QList<Hostile> inputs = {
            {"sql_injection", QStringLiteral("x' OR '1'='1"), false},
            {"plate_with_quote", QStringLiteral("京A'01"), true},
            {"percent", QStringLiteral("%"), true},
            {"underscore", QStringLiteral("_"), true},
            {"backslash", QStringLiteral("\\"), true},
            {"300_characters", QStringLiteral("车a").repeated(150), false},
            {"outside_gbk", QStringLiteral("𠀀😀"), true},
            {"300_characters_outside_gbk", QStringLiteral("𠀀").repeated(300), false},
        };
        return inputs;
    }

    // Registered windows that are neither list windows nor record editors.
    static const QHash<QString, QString>& excused() {
        static const QHash<QString, QString> reasons = {
            {"Tfm_About", "shows the program's texts; nothing is typed"},
            {"Tfm_ChangePWD", "a password is hashed, never searched or stored as typed"},
            {"Tfm_Company", "one settings row (the organisation's name), not a record register"},
            {"Tfm_ExecSQL", "the administrator's SQL console: its text is SQL by design"},
            {"Tfm_SysSet", "settings dialog: workstation options and the GPS parameters, no record register"},
            {"Tfm_ReportCenter", "runs report templates; it has no search box or record fields"},
            {"Tfm_UpReport", "uploads a report template file; its code and name boxes have fixed maximum lengths"},
            {"Tfm_CarSMS", "a message template sent to ticked rows, not a record"},
            {"Tfm_DriverSMS", "a message template sent to ticked rows, not a record"},
            {"Tfm_ShowPic", "a picture viewer"},
            {"Tfm_Note", "due-date reminders: a days box and a read-only fleet box filled by the chooser; nothing is typed"},
            {"Tfm_DQ_BXSMS", "a message template sent to ticked due items, not a record"},
            {"Tfm_DQ_BYSMS", "a message template sent to ticked due items, not a record"},
            {"Tfm_DQ_GFSMS", "a message template sent to ticked due items, not a record"},
            {"Tfm_DQ_NJSMS", "a message template sent to ticked due items, not a record"},
            {"Tfm_DQ_SRSMS", "a message template sent to ticked due items, not a record"},
            {"Tfm_CCGLFilter", "the query dialog of Tfm_CCGL, covered through that list's query command"},
            {"Tfm_CCSMSYCR", "a message template queued for one saved dispatch, not a record"},
            {"Tfm_CCSMSSJ", "a message template queued for one saved dispatch, not a record"},
            {"Tfm_Navigate", "the home page: counters and charts of the fleet; nothing is typed"},
            {"Tfm_Analytics", "vehicle analysis: two date boxes (typed text tested in analysisRefusesHostileDates) and read-only fleet and department boxes filled by choosers"},
            {"Tfm_CarInport", "spreadsheet import: scheme names and cell texts reach the database as bound values only (tst_import_windows, tst_import_run)"},
            {"Tfm_DriverInport", "spreadsheet import: scheme names and cell texts reach the database as bound values only (tst_import_windows, tst_import_run)"},
            {"Tfm_DicInport", "spreadsheet import: scheme names and cell texts reach the database as bound values only (tst_import_windows, tst_import_run)"},
            {"Tfm_UseInport", "spreadsheet import: scheme names and cell texts reach the database as bound values only (tst_import_windows, tst_import_run)"},
            {"Tfm_JYInport", "spreadsheet import: scheme names and cell texts reach the database as bound values only (tst_import_windows, tst_import_run)"},
            {"Tfm_FeeInport", "spreadsheet import: scheme names and cell texts reach the database as bound values only (tst_import_windows, tst_import_run)"},
            {"Tfm_NJInport", "spreadsheet import: scheme names and cell texts reach the database as bound values only (tst_import_windows, tst_import_run)"},
            {"Tfm_BXInport", "spreadsheet import: scheme names and cell texts reach the database as bound values only (tst_import_windows, tst_import_run)"},
            {"Tfm_WXGLInport", "spreadsheet import: scheme names and cell texts reach the database as bound values only (tst_import_windows, tst_import_run)"},
            {"Tfm_SRInport", "spreadsheet import: scheme names and cell texts reach the database as bound values only (tst_import_windows, tst_import_run)"},
        };
        return reasons;
    }

    // Seed rows per table behind a list window: each holds one of the seeded inputs in its
    // CODE (and its NAME, where the table has one), beside decoys that hold none.
    struct Seed {
        const char* table;
        const char* namePrefix;  // nullptr: the table has no NAME
        QVariantMap fixed;       // the other columns the row needs
    };
    QList<Seed> seeds() const {
        const QDate today = m_today.date();
        return {
            {"TDEPARTMENT", "部门", {{"STOP", 0}}},
            {"TDICTIONARY", "民族", {{"CCODE", "001"}, {"STOP", 0}}},
            {"TUNIT", "单位", {{"CCODE", 0}, {"STOP", 0}}},
            {"TROLE", "角色", {{"STOP", 0}}},
            {"TUSER", nullptr, {{"ADMIN", 0}, {"STOP", 0}}},
            {"TGBXX", "贵宾", {{"STOP", 0}, {"DEPTID", -1}}},
            {"TPJ", "配件", {{"STOP", 0}}},
            {"TDRIVER", "职员", {{"STOP", 0}, {"DEPTID", -1}, {"SJFLAG", 0}}},
            {"TYCARD", nullptr, {{"STOP", 0}, {"DTDATE", today}, {"YDFLAG", 0}}},
            {"TETC", nullptr, {{"STOP", 0}, {"DTDATE", today}}},
            {"TCAR", nullptr, {{"STOP", 0}}},
            // Top-ups of the seeded cards (same codes), dated today.
            {"TCZJL", nullptr, {{"OPTDATE", today}, {"FSE", 1}, {"FKFS", QStringLiteral("现金")}}},
            {"TETCCZJL", nullptr, {{"OPTDATE", today}, {"FSE", 1}}},
        };
    }
    static QStringList seedCodes() {
        QStringList codes;
        for (const Hostile& h : hostileInputs())
            if (h.seeded)
                codes << QStringLiteral("H") + h.text + QStringLiteral("1");
        return codes + QStringList{"HA01", "HAB1", "H5001", "HAX1"};  // decoys
    }

    // Fields that turn typed letters to upper case.
    static bool upperCased(const QString& editor, const QString& column) {
        static const QSet<QString> fields = {"Tfm_CarEdit.SYXZ", "Tfm_DriversEdit.ZJCX"};
        return fields.contains(editor + u'.' + column);
    }
    // Check boxes an editor needs ticked so that all its fields are open (besides the
    // generic preparation: required text gets a fresh value, a required fixed list its first
    // entry, a required chooser its first row).
    static QStringList ticks(const QString& editor) {
        static const QHash<QString, QStringList> t = {
            {"Tfm_DriversEdit", {"chk_Driver"}},  // the licence fields are open for drivers only
            {"Tfm_JYGLEdit", {"rg_Flag0"}},       // a fuel record: the kind is chosen first
        };
        return t.value(editor);
    }

    // Values an editor needs before it saves at all, typed into the named fields (amounts that
    // must not be 0; a violation needs a fine or points).
    static QList<QPair<QString, QString>> values(const QString& editor) {
        static const QHash<QString, QList<QPair<QString, QString>>> v = {
            {"Tfm_FeeEdit", {{"edt_MONEY", "10"}}},
            {"Tfm_SRGLEdit", {{"edt_MONEY", "10"}}},
            {"Tfm_BXGLEdit", {{"edt_MONEY", "10"}}},
            {"Tfm_WZGLEdit", {{"edt_KF", "2"}}},
        };
        return v.value(editor);
    }

    // Required fields whose value must name an existing record (a push receiver must be a staff
    // member with a device): the valid value the preparation types, and the clear refusal a
    // typed name that names no such record gets ("%1": the typed text).
    struct NamedField {
        QString valid;
        QString refusal;
    };
    static std::optional<NamedField> namedField(const QString& editor, const QString& column) {
        if (editor == QLatin1String("Tfm_TSGLEdit") && column == QLatin1String("JSR"))
            return NamedField{QStringLiteral("推送测试员"), QStringLiteral("对不起,接收人〖%1〗未登记手机设备,无法推送!")};
        return std::nullopt;
    }

    // Record editors that work on a record that exists (opened in edit mode, never for a new
    // record): the statement that makes such a record and the one that gives its key, run
    // before each use.
    static QStringList existingRecord(const QString& editor) {
        static const QHash<QString, QStringList> records = {
            // The return of a trip still out: a vehicle that is available dispatched the day
            // before the test's fixed today.
            {"Tfm_CCGLEditSC",
             {"INSERT INTO TCCGL (CARID,DTDATE,CCLC) SELECT FIRST 1 AUTOID,TIMESTAMP '2024-05-14 08:00:00',0 FROM TCAR "
              "WHERE STATUS='可用' ORDER BY AUTOID",
              "SELECT MAX(AUTOID) FROM TCCGL WHERE SCDATE IS NULL"}},
            // The collection of a visit still at the workshop: an available vehicle handed to
            // a workshop the day before the test's fixed today.
            {"Tfm_WXGLEditQC",
             {"INSERT INTO TWXGL (CARID,DTDATE,UNITNAME,PCODE) SELECT FIRST 1 AUTOID,DATE '2024-05-14','修理厂','{HOSTILE}' "
              "FROM TCAR WHERE STATUS='可用' ORDER BY AUTOID",
              "SELECT MAX(AUTOID) FROM TWXGL WHERE QCDATE IS NULL"}},
        };
        return records.value(editor);
    }
    // What puts the database back before each use of an editor whose save changes what the
    // next save may do (a dispatched vehicle cannot be dispatched again).
    static QString resetBefore(const QString& editor) {
        static const QHash<QString, QString> resets = {
            {"Tfm_CCGLEdit", "DELETE FROM TCCGL WHERE SCDATE IS NULL"},
            {"Tfm_CCGLEditSC", "DELETE FROM TCCGL WHERE SCDATE IS NULL"},
            // A registered vehicle is at the workshop until its visit is gone.
            {"Tfm_WXGLEdit", "DELETE FROM TWXGL WHERE QCDATE IS NULL"},
            {"Tfm_WXGLEditQC", "DELETE FROM TWXGL WHERE QCDATE IS NULL"},
        };
        return resets.value(editor);
    }
    // Record editors that only show a record: nothing is typed into them.
    static const QHash<QString, QString>& readOnlyEditors() {
        static const QHash<QString, QString> reasons = {
            {"Tfm_CCGLView", "shows one trip read-only"},
            {"Tfm_WXGLView", "shows one workshop visit read-only"},
        };
        return reasons;
    }

    // Entry forms that save typed text but are not record editors of the framework: the
    // fields to fill before saving (line edit: text, combo box: index), the free-text boxes
    // under test (the column is the box name after "edt_"), and the table a save writes.
    struct EntryForm {
        const char* form;
        const char* table;
        QList<QPair<const char*, QVariant>> fill;
        QStringList boxes;
    };
    static const QList<EntryForm>& entryForms() {
        static const QList<EntryForm> forms = {
            {"Tfm_CZJLEdit", "TCZJL", {{"edt_Code", "HA01"}, {"cmb_CZFS", 2}, {"edt_FSE", "1"}}, {"edt_MEMO"}},
            {"Tfm_ETCCZJLEdit", "TETCCZJL", {{"edt_Code", "HA01"}, {"edt_FSE", "1"}}, {"edt_MEMO"}},
        };
        return forms;
    }
    // Windows that show records filtered by typed text without being list windows (the status
    // board): the boxes whose text filters what they show when Enter is pressed.
    static const QHash<QString, QStringList>& filterForms() {
        static const QHash<QString, QStringList> forms = {
            {"Tfm_CarStatus", {"edt_Brand", "edt_Model", "edt_Dept", "edt_CarNo", "edt_LeaveType", "edt_Driver", "edt_DrvLeaveType"}},
        };
        return forms;
    }

    static const EntryForm* entryForm(const QString& cls) {
        for (const EntryForm& f : entryForms())
            if (cls == QLatin1String(f.form))
                return &f;
        return nullptr;
    }

    // The longest prefix of `text` within `limit` GBK bytes, each character counted as the
    // system counts it: 1 for ASCII, 2 for a Chinese character of GBK, 4 for a character GBK
    // cannot hold. The inputs use no other characters.
    static QString within(const QString& text, int limit) {
        int used = 0;
        QString out;
        for (const char32_t c : text.toUcs4()) {
            const int w = c < 0x80 ? 1 : c > 0xFFFF ? 4 : 2;
            if (used + w > limit)
                break;
            used += w;
            out += QString::fromUcs4(&c, 1);
        }
        return out;
    }
    // Read and write failures ("对不起,读取数据表失败!", "写数据表失败,…", "对不起,充值失败!").
    static bool isFailureText(const QString& t) { return t.contains(QStringLiteral("失败")); }

    TestDb m_db;
    QTemporaryDir m_dir;
    std::unique_ptr<Tfm_DM> m_dm;
    QDateTime m_today{QDate(2024, 5, 15), QTime(10, 0)};
    QHash<QString, QString> m_listOf;  // editor or entry form → the list whose add opens it
    QMap<QString, int> m_kinds;         // registered class → Kind
    int m_serial = 0;

    db::Connection& con() { return m_dm->connection(); }
    QString fresh() { return QStringLiteral("HV%1").arg(++m_serial); }

    enum class Kind { List, Editor, Entry, Filter, Other };
    static Kind kindOf(const QString& cls) {
        std::unique_ptr<Tfm_BaseForm> f(Windows::create(cls));
        if (qobject_cast<Tfm_BaseList*>(f.get()))
            return Kind::List;
        if (qobject_cast<Tfm_BaseSingleEdit*>(f.get()))
            return Kind::Editor;
        if (entryForm(cls))
            return Kind::Entry;
        if (filterForms().contains(cls))
            return Kind::Filter;
        return Kind::Other;
    }
    QStringList classesOf(Kind kind) const {
        QStringList out;
        for (auto it = m_kinds.begin(); it != m_kinds.end(); ++it)
            if (it.value() == int(kind))
                out << it.key();
        return out;
    }

    // ---- list windows

    // Each criterion of the query dialog in turn, with the dialog's default dates: no database
    // error, the list is read again, and a text criterion lists only rows holding the text (a
    // chooser criterion takes a chosen key, so typed text alone adds no condition).
    void queryDialogIsLiteral(Tfm_BaseOperate* list, const QString& input, ScriptedMessages& msgs, QSignalSpy& reloads,
                              int& literalChecks) {
        int count = -1;
        for (int i = 0; count < 0 || i < count; ++i) {
            bool literal = false;
            QString where = QStringLiteral("query dialog");
            const qsizetype before = reloads.size();
            bool isFilter = false;
            DialogWatch watch(list, [&](QDialog* d) {
                auto* f = qobject_cast<Tfm_BaseFilter*>(d);
                if (!f)
                    return;
                isFilter = true;
                count = int(f->criteria().size());
                if (i >= count)
                    return;
                const Tfm_BaseFilter::Criterion& c = f->criteria()[i];
                where += u'/' + c.label;
                literal = c.kind != Tfm_BaseFilter::Criterion::ChooserKey;
                type(f->criterionField(i), input);
                f->btn_OK->click();
            });
            list->openQueryDialog();
            // The family's dialog or a window's own dialog derived from it.
            QVERIFY2(watch.seen().size() == 1 && isFilter, qPrintable(watch.seen().join(u',')));
            if (count == 0)
                return;
            QVERIFY2(msgs.texts().isEmpty(), qPrintable(where + ": " + msgs.texts().join(" | ")));
            QVERIFY2(reloads.size() > before, qPrintable(where + ": the list was not read again"));
            if (!literal)
                continue;
            const db::RowSet& rows = list->model()->rows();
            for (int r = 0; r < rows.rowCount(); ++r)
                QVERIFY2(rowHolds(rows, r, input),
                         qPrintable(where + ": lists a row that does not hold the text: key " + list->keyOf(r).toString()));
            ++literalChecks;
        }
    }

    // The boxes a user types a search into: line edits of the search panel.
    static QList<QLineEdit*> searchBoxes(Tfm_BaseList* list) {
        QList<QLineEdit*> boxes;
        for (QLineEdit* e : list->findChildren<QLineEdit*>()) {
            bool inPanel = false;
            for (QWidget* p = e->parentWidget(); p && p != list; p = p->parentWidget())
                inPanel = inPanel || p->objectName() == QStringLiteral("pnl_Search");
            if (inPanel && e->isVisibleTo(list) && e->isEnabled() && !e->isReadOnly())
                boxes << e;
        }
        return boxes;
    }
    static bool isDateBox(QLineEdit* e) { return e->parentWidget() && e->parentWidget()->inherits("DateBox"); }
    // Whether some text of the row holds `text` literally (containing ignores case).
    static bool rowHolds(const db::RowSet& rows, int r, const QString& text) {
        for (int c = 0; c < rows.columnCount(); ++c) {
            const db::ColumnType t = rows.columns()[c].type;
            if ((t == db::ColumnType::Text || t == db::ColumnType::TextBlob) &&
                rows.value(r, c).toString().contains(text, Qt::CaseInsensitive))
                return true;
        }
        return false;
    }
    // The column that the first search item of a box always searches, among others.
    static QString firstItemColumn(const QString& box) {
        static const QHash<QString, QString> c = {{"edt_Value", "CODE"}, {"edt_CarNo", "CARNO"}};
        return c.value(box);
    }

    // ---- editors

    struct Outcome {
        bool saved = false;
        QVariant key;
        DatasetDef def;
        QString shown;  // the field's text when the save was asked for
        QStringList choosers;  // chooser windows the typed text opened
        QStringList messages;
        QString detail;  // what went wrong before the save
    };

    // Opens `cls` for a new record as the user does (its list's add command; on its own when
    // no list offers it) and runs `work` on it; the window is closed afterwards.
    void withNewRecord(const QString& cls, const std::function<void(Tfm_BaseForm*)>& work) {
        if (const QString reset = resetBefore(cls); !reset.isEmpty())
            con().execute(reset);
        if (const QStringList make = existingRecord(cls); !make.isEmpty()) {
            con().execute(make[0]);
            const QVariant key = con().scalar(make[1]);
            std::unique_ptr<Tfm_BaseForm> form(Windows::create(cls));
            auto* e = checkedCast<Tfm_BaseSingleEdit>(form.get());
            e->EditMode = Tfm_BaseSingleEdit::Edit;
            e->RecordKey = key.toString();
            form->show();
            work(form.get());
            form->close();
            return;
        }
        const QString listClass = m_listOf.value(cls);
        if (!listClass.isEmpty()) {
            std::unique_ptr<Tfm_BaseForm> form(Windows::create(listClass));
            auto* list = checkedCast<Tfm_BaseList>(form.get());
            bool reached = false;
            DialogWatch watch(list, [&](QDialog* d) {
                if (QString::fromLatin1(d->metaObject()->className()) == cls) {
                    reached = true;
                    work(static_cast<Tfm_BaseForm*>(d));
                }
            });
            list->addRecord();
            QVERIFY2(reached, qPrintable(listClass + " did not open " + cls));
            return;
        }
        std::unique_ptr<Tfm_BaseForm> form(Windows::create(cls));
        if (auto* e = qobject_cast<Tfm_BaseSingleEdit*>(form.get()))
            e->EditMode = Tfm_BaseSingleEdit::Add;
        form->show();
        work(form.get());
        form->close();
    }

    // Chooser windows opened from an editor: the first row is picked while preparing, and
    // they are cancelled while hostile text is looked up.
    static void pickFirst(QDialog* d) {
        auto* list = qobject_cast<Tfm_BaseList*>(d);
        if (list && list->rowCount() > 0) {
            list->selectModelRow(0);
            list->choose();
        }
    }

    static void type(QWidget* w, const QString& text) {
        w->setFocus();
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            e->selectAll();
            e->insert(text);  // as typed: textEdited, the modified flag, the validator
        } else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
            m->selectAll();
            m->insertPlainText(text);
        }
    }
    static QString textOf(QWidget* w) {
        if (auto* e = qobject_cast<QLineEdit*>(w))
            return e->text();
        if (auto* m = qobject_cast<QPlainTextEdit*>(w))
            return m->toPlainText();
        return QString();
    }
    static bool typeable(Tfm_BaseSingleEdit* e, const FieldDef& f) {
        if (f.column.isEmpty() || f.hidden)
            return false;
        if (f.kind != FieldDef::Text && f.kind != FieldDef::Memo && f.kind != FieldDef::Chooser &&
            f.kind != FieldDef::Password)
            return false;
        QWidget* w = e->field(f.objectName());
        if (!w || !w->isVisibleTo(e) || !w->isEnabled())
            return false;
        if (auto* l = qobject_cast<QLineEdit*>(w))
            return !l->isReadOnly();
        if (auto* m = qobject_cast<QPlainTextEdit*>(w))
            return !m->isReadOnly();
        return false;
    }

    // Required fields get valid values, except `skip` (the field under test).
    void prepare(Tfm_BaseSingleEdit* e, const QString& skip, DialogWatch& choosers) {
        const QString cls = QString::fromLatin1(e->metaObject()->className());
        for (const QString& name : ticks(cls))
            if (auto* c = e->findChild<QAbstractButton*>(name); c && !c->isChecked())
                c->click();
        for (const auto& [name, value] : values(cls))
            if (name != skip)
                type(e->field(name), value);
        choosers.setAction(&pickFirst);
        for (const FieldDef& f : e->fieldDefs()) {
            if (!f.required || f.objectName() == skip)
                continue;
            QWidget* w = e->field(f.objectName());
            if (const auto named = namedField(cls, f.column)) {
                type(w, named->valid);
            } else if (f.kind == FieldDef::Text && !checkedCast<QLineEdit>(w)->isReadOnly()) {
                type(w, fresh());
            } else if (f.kind == FieldDef::Memo) {
                type(w, fresh());
            } else if (f.kind == FieldDef::FixedList) {
                auto* c = qobject_cast<QComboBox*>(w);
                if (c->currentIndex() < 0 || c->currentText().isEmpty())
                    for (int i = 0; i < c->count(); ++i)
                        if (!c->itemText(i).isEmpty()) {
                            c->setCurrentIndex(i);
                            break;
                        }
            } else if (f.kind == FieldDef::Chooser && !f.mustPick && textOf(w).trimmed().isEmpty()) {
                type(w, fresh());  // free text is taken as typed
            } else if (f.kind == FieldDef::Chooser && textOf(w).trimmed().isEmpty()) {
                if (auto* b = e->findChild<QAbstractButton*>(QStringLiteral("btn_") + f.objectName().section(u'_', 1)))
                    b->click();
            }
        }
        choosers.setAction([](QDialog*) {});  // cancelled
    }

    // The field's testable fields, in declaration order.
    QStringList testableFields(const QString& cls) {
        static QHash<QString, QStringList> cache;
        if (cache.contains(cls))
            return cache.value(cls);
        QStringList names;
        withNewRecord(cls, [&](Tfm_BaseForm* form) {
            auto* e = checkedCast<Tfm_BaseSingleEdit>(form);
            DialogWatch choosers(e, {});
            prepare(e, QString(), choosers);
            for (const FieldDef& f : e->fieldDefs())
                if (typeable(e, f))
                    names << f.objectName();
            e->reject();
        });
        cache.insert(cls, names);
        return names;
    }

    void seed() {
        // A staff member with a device, to receive hand-written push notices.
        con().execute("INSERT INTO TDRIVER (CODE,NAME,STOP) VALUES ('HPUSH',?,0)", {QStringLiteral("推送测试员")});
        con().execute("INSERT INTO TUSER (CODE,CID) VALUES ('HPUSH','device-hostile')");
        for (const Seed& s : seeds())
            for (const QString& code : seedCodes()) {
                QVariantMap values = s.fixed;
                values.insert("CODE", code);
                if (s.namePrefix)
                    values.insert("NAME", QString::fromUtf8(s.namePrefix) + code.mid(1));
                con().execute(QStringLiteral("INSERT INTO ") + QLatin1String(s.table) + " (\"" + values.keys().join("\",\"") + "\"" +
                                  ") VALUES (" + db::SqlWhere::placeholders(values.size()) + ")",
                              values.values());
            }
        // A driver for the choosers of drivers, and an entry of each dictionary category the
        // operating records choose from.
        con().execute("INSERT INTO TDRIVER (CODE,NAME,STOP,SJFLAG,DEPTID) VALUES ('HDRV',?,0,1,-1)", {QStringLiteral("驾驶测试员")});
        for (const char* category : {"009", "011", "013", "014", "015", "016"})
            con().execute("INSERT INTO TDICTIONARY (CCODE,CODE,NAME,STOP) VALUES (?,?,?,0)",
                          {QLatin1String(category), QStringLiteral("HK") + QLatin1String(category), QStringLiteral("项目") + QLatin1String(category)});
        // Operating records of every seeded vehicle, dated today: their texts hold its plate.
        const QString driver = QStringLiteral("(SELECT AUTOID FROM TDRIVER WHERE CODE='HDRV')");
        const QString entry = QStringLiteral("(SELECT FIRST 1 AUTOID FROM TDICTIONARY WHERE CCODE='%1')");
        con().execute("INSERT INTO TFEE (CARID,DTDATE,TYPEID,MODE,MONEY,UNITNAME,HANDLER) SELECT AUTOID,?," + entry.arg("011") +
                          ",'一次付',1,'单位'||CODE,CODE FROM TCAR",
                      {m_today.date()});
        con().execute("INSERT INTO TSRGL (CARID,DTDATE,TYPEID,MODE,MONEY,FKR,HANDLER) SELECT AUTOID,?," + entry.arg("016") +
                          ",'一次收',1,'付款'||CODE,CODE FROM TCAR",
                      {m_today.date()});
        con().execute("INSERT INTO TWZGL (CARID,DTDATE,DRIVERID,TYPENAME,KF) SELECT AUTOID,?," + driver + ",'违章'||CODE,1 FROM TCAR",
                      {m_today.date()});
        con().execute("INSERT INTO TSGCL (CARID,DTDATE,DRIVERID,ZCODE,FCODE,DESCRIPTION) SELECT AUTOID,?," + driver +
                          ",CODE,CODE,'事故'||CODE FROM TCAR",
                      {m_today.date()});
        con().execute("INSERT INTO TNJGL (CARID,DTDATE,YXQX,NJZH,UNITNAME,HANDLER) SELECT AUTOID,?,?,CODE,'车管所'||CODE,CODE FROM TCAR",
                      {m_today.date(), m_today.date().addYears(1)});
        con().execute("INSERT INTO TBXGL (CARID,DTDATE,YXQX,TBH,XZNAME,UNITNAME,HANDLER,MONEY) "
                      "SELECT AUTOID,?,?,CODE,'险种'||CODE,'保险'||CODE,CODE,1 FROM TCAR",
                      {m_today.date(), m_today.date().addYears(1)});
        // Leave of each seeded driver with the vehicle of the same code.
        con().execute("INSERT INTO TBSJ (DRIVERID,CARID,DTDATE,TYPENAME) SELECT D.AUTOID,C.AUTOID,?,'假'||C.CODE "
                      "FROM TCAR C JOIN TDRIVER D ON D.CODE=C.CODE",
                      {m_today});
        // A fuel record of every seeded vehicle: station and handler hold its plate.
        con().execute(QStringLiteral("INSERT INTO TJYGL (CARID,DTDATE,UNITNAME,HANDLER,YDFLAG) "
                                     "SELECT AUTOID,?,'站'||CODE,CODE,0 FROM TCAR"),
                      {m_today.date()});
        // A collected workshop visit of every seeded vehicle (the vehicle stays available):
        // workshop and handler hold its plate.
        con().execute(QStringLiteral("INSERT INTO TWXGL (CARID,DTDATE,QCDATE,UNITNAME,HANDLER,PCODE) "
                                     "SELECT AUTOID,?,?,'厂'||CODE,CODE,CODE FROM TCAR"),
                      {m_today.date(), m_today.date()});
        // A returned trip of every seeded vehicle (the vehicle stays available).
        con().execute(QStringLiteral("INSERT INTO TCCGL (CARID,DTDATE,SCDATE,CCLC,SCLC,USENAME,DESTINATION) "
                                     "SELECT AUTOID,?,?,0,0,CODE,CODE FROM TCAR"),
                      {m_today, m_today.addSecs(3600)});
    }

private slots:
    void initTestCase() {
        if (!m_db.makeCopy())
            QSKIP("no template database");
        qputenv("JY_PROGRAM_DIR", m_dir.path().toUtf8());
        registerClientWindows();
        Windows::registerWindow(QStringLiteral("Tfm_TestFuelRecords"), [](QWidget* p) -> Tfm_BaseForm* { return new FuelRecords(p); });
        m_dm = signInAdmin(m_db.params());
        m_dm->clock().fix(m_today);
        seed();
        ScriptedMessages msgs;
        for (const QString& cls : Windows::registeredClasses())
            m_kinds.insert(cls, int(kindOf(cls)));
        // Which list's add command opens which editor or entry form.
        for (const QString& cls : classesOf(Kind::List)) {
            std::unique_ptr<Tfm_BaseForm> form(Windows::create(cls));
            auto* list = checkedCast<Tfm_BaseList>(form.get());
            DialogWatch watch(list, [](QDialog*) {});
            list->addRecord();
            for (const QString& opened : watch.seen())
                if (!m_listOf.contains(opened))
                    m_listOf.insert(opened, cls);
        }
    }

    // Every registered window is tested here or excused with its reason.
    void everyRegisteredWindowIsCovered() {
        const QStringList all = Windows::registeredClasses();
        QVERIFY(all.contains("Tfm_Department"));
        QVERIFY(all.contains("Tfm_CarEdit"));
        for (const QString& cls : all) {
            const Kind k = Kind(m_kinds.value(cls, int(Kind::Other)));
            if (k == Kind::Other)
                QVERIFY2(excused().contains(cls),
                         qPrintable(cls + " is neither a list window nor an editor: test it here or excuse it"));
            else
                QVERIFY2(!excused().contains(cls), qPrintable(cls + " is tested here and need not be excused"));
        }
        for (auto it = excused().begin(); it != excused().end(); ++it)
            QVERIFY2(all.contains(it.key()), qPrintable(it.key() + " is excused but not registered"));
        for (const EntryForm& f : entryForms())
            QVERIFY2(all.contains(QLatin1String(f.form)), f.form);
    }

    void searchIsLiteral_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("seeded");
        for (const QString& cls : classesOf(Kind::List))
            for (const Hostile& h : hostileInputs())
                QTest::newRow(qPrintable(cls + u'/' + QLatin1String(h.tag))) << cls << h.text << h.seeded;
    }

    // Every search item of every search box: no database error, the list reloads, and it
    // lists only rows that hold the text literally; the first item finds every row whose code
    // holds it.
    void searchIsLiteral() {
        QFETCH(QString, window);
        QFETCH(QString, input);
        QFETCH(bool, seeded);
        ScriptedMessages msgs;
        std::unique_ptr<Tfm_BaseForm> form(Windows::create(window));
        auto* list = checkedCast<Tfm_BaseList>(form.get());
        list->show();
        list->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(list));
        QVERIFY2(msgs.texts().isEmpty(), qPrintable(msgs.texts().join(" | ")));
        const db::RowSet baseline = list->model()->rows();
        const QList<QLineEdit*> boxes = searchBoxes(list);
        QVERIFY2(!boxes.isEmpty(), "a list window without a search box");
        QHash<QLineEdit*, QString> initial;
        for (QLineEdit* b : boxes)
            initial.insert(b, b->text());
        auto* items = list->findChild<QComboBox*>(QStringLiteral("cmb_Query"));
        QSignalSpy reloads(list->model(), &QAbstractItemModel::modelReset);
        int literalChecks = 0;
        for (QLineEdit* box : boxes) {
            const bool itemsApply = box->objectName() == QStringLiteral("edt_Value") && items && items->isVisibleTo(list);
            for (int item = 0; item < (itemsApply ? items->count() : 1); ++item) {
                const QString where = box->objectName() + (itemsApply ? u'/' + items->itemText(item) : QString());
                for (QLineEdit* b : boxes)
                    b->setText(initial.value(b));
                if (itemsApply)
                    items->setCurrentIndex(item);
                const qsizetype before = reloads.size();
                type(box, input);
                if (isDateBox(box)) {
                    list->refresh();  // a date box searches with the next reload
                } else {
                    QCOMPARE(box->text(), input);
                    QTest::keyClick(box, Qt::Key_Return);
                }
                QVERIFY2(msgs.texts().isEmpty(), qPrintable(where + ": " + msgs.texts().join(" | ")));
                QVERIFY2(reloads.size() > before, qPrintable(where + ": the list was not read again"));
                QVERIFY2(list->isOpen(), qPrintable(where));
                if (isDateBox(box))
                    continue;
                const db::RowSet& rows = list->model()->rows();
                for (int r = 0; r < rows.rowCount(); ++r)
                    QVERIFY2(rowHolds(rows, r, input),
                             qPrintable(where + ": lists a row that does not hold the text: key " + list->keyOf(r).toString()));
                ++literalChecks;
                const QString column = firstItemColumn(box->objectName());
                if (item != 0 || column.isEmpty() || baseline.indexOf(column) < 0)
                    continue;
                QSet<QString> listed;
                for (int r = 0; r < rows.rowCount(); ++r)
                    listed.insert(list->keyOf(r).toString());
                int expected = 0;
                for (int r = 0; r < baseline.rowCount(); ++r)
                    if (baseline.value(r, column).toString().contains(input, Qt::CaseInsensitive)) {
                        ++expected;
                        QVERIFY2(listed.contains(baseline.value(r, QStringLiteral("AUTOID")).toString()),
                                 qPrintable(where + ": misses " + baseline.value(r, column).toString()));
                    }
                if (seeded)
                    QVERIFY2(expected > 0, qPrintable(window + ": no seeded row holds the text in " + column +
                                                      "; add its table to the seeds"));
            }
        }
        if (auto* operate = qobject_cast<Tfm_BaseOperate*>(list); operate && list->isButtonShown(list->btn_Query))
            queryDialogIsLiteral(operate, input, msgs, reloads, literalChecks);
        // A list searched by dates and choices only has no text to look for.
        const bool textSearch = std::any_of(boxes.begin(), boxes.end(), [](QLineEdit* b) { return !isDateBox(b); });
        QVERIFY(literalChecks > 0 || !textSearch);
        list->close();
    }

    void filterTextIsHarmless_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("input");
        for (const QString& cls : classesOf(Kind::Filter))
            for (const Hostile& h : hostileInputs())
                QTest::newRow(qPrintable(cls + u'/' + QLatin1String(h.tag))) << cls << h.text;
    }

    // Each filter box of a filtering window, in turn: the window reads its records again with
    // the typed text and no database error, and keeps the text as typed.
    void filterTextIsHarmless() {
        QFETCH(QString, window);
        QFETCH(QString, input);
        ScriptedMessages msgs;
        std::unique_ptr<Tfm_BaseForm> form(Windows::create(window));
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QVERIFY2(msgs.texts().isEmpty(), qPrintable(msgs.texts().join(" | ")));
        for (const QString& name : filterForms().value(window)) {
            auto* box = form->findChild<QLineEdit*>(name);
            QVERIFY2(box, qPrintable(window + ": no box " + name));
            box->setVisible(true);
            type(box, input);
            QTest::keyClick(box, Qt::Key_Return);
            QCOMPARE(box->text(), input);
            QVERIFY2(msgs.texts().isEmpty(), qPrintable(name + ": " + msgs.texts().join(" | ")));
            box->clear();
        }
        QVERIFY(msgs.unexpected().isEmpty());
    }

    void analysisRefusesHostileDates_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("typed");  // the box takes digits and '-' only: anything else is not typed at all
        for (const Hostile& h : hostileInputs())
            QTest::newRow(h.tag) << h.text << false;
        QTest::newRow("February 30th") << QStringLiteral("2024-02-30") << true;
        QTest::newRow("year 0") << QStringLiteral("0000-01-01") << true;
        QTest::newRow("dashes") << QStringLiteral("----------") << true;
    }

    // "车辆分析": whatever is typed in a date box, "查询" either refuses the date with its
    // message or reads with the date the box kept; no read fails.
    void analysisRefusesHostileDates() {
        QFETCH(QString, input);
        QFETCH(bool, typed);
        ScriptedMessages msgs;
        std::unique_ptr<Tfm_BaseForm> form(Windows::create(QStringLiteral("Tfm_Analytics")));
        QVERIFY(form);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QVERIFY2(msgs.texts().isEmpty(), qPrintable(msgs.texts().join(" | ")));
        auto* from = form->findChild<QWidget*>(QStringLiteral("edt_From"));
        QVERIFY(from);
        auto* box = from->findChild<QLineEdit*>();
        QVERIFY(box);
        const QString before = box->text();
        type(box, input);
        QCOMPARE(box->text(), typed ? input : before);
        auto* query = form->findChild<QPushButton*>(QStringLiteral("btn_Query"));
        QVERIFY(query);
        query->click();
        if (typed)
            QCOMPARE(msgs.texts(), QStringList{QStringLiteral("对不起,请输入正确的开始日期和结束日期!")});
        else
            QVERIFY2(msgs.texts().isEmpty(), qPrintable(msgs.texts().join(" | ")));
        QVERIFY(msgs.unexpected().isEmpty());
        // A usable date again: the pages read without a failure.
        msgs.clear();
        type(box, QStringLiteral("2024-01-01"));
        query->click();
        QVERIFY2(msgs.texts().isEmpty(), qPrintable(msgs.texts().join(" | ")));
    }

    void operLogSearchIsLiteral_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("seeded");
        for (const auto& [box, column] : {std::pair{"edt_CarNo", "IDENT"}, std::pair{"edt_User", "USERCODE"}})
            for (const Hostile& h : hostileInputs())
                QTest::newRow(qPrintable(QLatin1String(box) + u'/' + QLatin1String(h.tag)))
                    << QString::fromLatin1(box) << QString::fromLatin1(column) << h.text
                    << (h.seeded && QLatin1String(column) == QLatin1String("IDENT"));
    }

    // "操作日志" over every date (the seeds were logged at the server's time, not at the
    // list's fixed today): the record's or the user's text lists only entries that hold it
    // literally in that column, and the entries of the seeded records are found.
    void operLogSearchIsLiteral() {
        QFETCH(QString, box);
        QFETCH(QString, column);
        QFETCH(QString, input);
        QFETCH(bool, seeded);
        ScriptedMessages msgs;
        std::unique_ptr<Tfm_BaseForm> form(Windows::create(QStringLiteral("Tfm_OperLog")));
        auto* list = checkedCast<Tfm_BaseOperate>(form.get());
        list->dt_Begin->clear();
        list->dt_End->clear();
        list->show();
        list->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(list));
        auto* edit = list->findChild<QLineEdit*>(box);
        QVERIFY(edit);
        type(edit, input);
        QCOMPARE(edit->text(), input);
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY2(msgs.texts().isEmpty(), qPrintable(msgs.texts().join(" | ")));
        QVERIFY(list->isOpen());
        const db::RowSet& rows = list->model()->rows();
        for (int r = 0; r < rows.rowCount(); ++r)
            QVERIFY2(rows.value(r, column).toString().contains(input, Qt::CaseInsensitive),
                     qPrintable(column + ": lists an entry that does not hold the text: " + rows.value(r, column).toString()));
        if (seeded)
            QVERIFY2(rows.rowCount() > 0, "the seeded records' entries are not found");
    }

    void editorKeepsText_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("input");
        QStringList windows = classesOf(Kind::Editor) + classesOf(Kind::Entry);
        for (const QString& cls : windows) {
            if (readOnlyEditors().contains(cls))
                continue;
            for (const Hostile& h : hostileInputs())
                QTest::newRow(qPrintable(cls + u'/' + QLatin1String(h.tag))) << cls << h.text;
        }
    }

    // Every text field of every editor, one save each: the stored text is what was typed, cut
    // to the column's width in GBK bytes (a character outside GBK counting four), and the field
    // showed the cut text before the save. A chooser field may instead take a record that holds
    // the text literally, or stay empty when the chooser that opened was cancelled (or refuse
    // the save with its message). Never a database error.
    void editorKeepsText() {
        QFETCH(QString, window);
        QFETCH(QString, input);
        if (const EntryForm* entry = entryForm(window)) {
            entryKeepsText(*entry, input);
            return;
        }
        const QStringList names = testableFields(window);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(!names.isEmpty(), qPrintable(window + " has no field to type into"));
        for (const QString& name : names) {
            ScriptedMessages msgs;
            Outcome out;
            FieldDef def;
            withNewRecord(window, [&](Tfm_BaseForm* form) {
                auto* e = checkedCast<Tfm_BaseSingleEdit>(form);
                DialogWatch choosers(e, {});
                prepare(e, name, choosers);
                for (const FieldDef& f : e->fieldDefs())
                    if (f.objectName() == name)
                        def = f;
                QWidget* w = e->field(name);
                const qsizetype prepared = choosers.seen().size();  // choosers of required fields
                const QStringList before = msgs.texts();
                if (!before.isEmpty())
                    out.detail = "while preparing: " + before.join(" | ");
                type(w, input);
                // A chooser settles typed text when the field is left or the record saved.
                out.shown = textOf(w);
                e->btn_Save->click();
                out.saved = e->result() == QDialog::Accepted && !e->isVisible();
                out.key = e->record().key();
                out.def = e->record().definition();
                out.choosers = choosers.seen().mid(prepared);
            });
            if (QTest::currentTestFailed())
                return;
            out.messages = msgs.texts();
            const QString where = name + ": ";
            QVERIFY2(out.detail.isEmpty(), qPrintable(where + out.detail));
            for (const QString& t : out.messages)
                QVERIFY2(!isFailureText(t), qPrintable(where + t));
            if (const auto named = namedField(window, def.column); named && !out.saved) {
                // A name of nobody is refused with its own message, and nothing is written.
                QCOMPARE(out.messages, QStringList{named->refusal.arg(out.shown.trimmed())});
                continue;
            }
            if (def.kind != FieldDef::Chooser)
                QVERIFY2(out.saved && out.messages == QStringList{QStringLiteral("操作成功!")},
                         qPrintable(where + "not saved: " + out.messages.join(" | ")));
            if (!out.saved) {
                QVERIFY2(!out.messages.isEmpty() || !out.choosers.isEmpty(), qPrintable(where + "refused without a word"));
                continue;
            }
            const db::SqlWhere sql = out.def.editStatement(out.key);
            const db::RowSet row = con().select(sql.text, sql.params);
            QCOMPARE(row.rowCount(), 1);
            const int c = row.indexOf(def.column);
            QVERIFY(c >= 0);
            const QString stored = row.value(0, c).toString();
            const int width = row.columns()[c].length;
            const QString typed = upperCased(window, def.column) ? input.toUpper() : input;
            const QString expected = width > 0 ? within(typed, width) : typed;  // a text blob has no width
            if (def.kind == FieldDef::Chooser) {
                QVERIFY2(within(stored, width) == stored, qPrintable(where + "stored text wider than its column"));
                const bool asTyped = stored == expected;
                const bool literalPick = !stored.isEmpty() && stored.contains(input.trimmed(), Qt::CaseInsensitive);
                const bool cancelled = stored.isEmpty() && !out.choosers.isEmpty();
                QVERIFY2(asTyped || literalPick || cancelled,
                         qPrintable(where + "stored \"" + stored.left(40) + "\" (" + QString::number(stored.toUcs4().size()) +
                                    " characters) for \"" + input.left(40) + "\""));
                continue;
            }
            QVERIFY2(stored == expected, qPrintable(where + "stored " + QString::number(stored.toUcs4().size()) + " characters \"" +
                                                    stored.left(40) + "\", expected " + QString::number(expected.toUcs4().size()) +
                                                    " \"" + expected.left(40) + "\""));
            QVERIFY2(out.shown == expected, qPrintable(where + "the field showed other text than was saved: \"" +
                                                       out.shown.left(40) + "\""));
        }
    }

private:
    void entryKeepsText(const EntryForm& entry, const QString& input) {
        for (const QString& box : entry.boxes) {
            ScriptedMessages msgs;
            msgs.answer(true);  // the save asks for confirmation
            QString shown;
            const QVariant last = con().scalar(QStringLiteral("SELECT MAX(AUTOID) FROM ") + QLatin1String(entry.table));
            withNewRecord(QLatin1String(entry.form), [&](Tfm_BaseForm* form) {
                for (const auto& [name, value] : entry.fill) {
                    QWidget* w = form->findChild<QWidget*>(QLatin1String(name));
                    if (auto* c = qobject_cast<QComboBox*>(w))
                        c->setCurrentIndex(value.toInt());
                    else
                        type(w, value.toString());
                }
                QWidget* w = form->findChild<QWidget*>(box);
                type(w, input);
                shown = textOf(w);
                form->findChild<QPushButton*>(QStringLiteral("btn_Save"))->click();
                form->reject();
            });
            if (QTest::currentTestFailed())
                return;
            const QString where = box + ": ";
            for (const QString& t : msgs.texts())
                QVERIFY2(!isFailureText(t), qPrintable(where + t));
            const QString column = box.section(u'_', 1).toUpper();
            const db::RowSet row =
                con().select(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM ") + QLatin1String(entry.table) +
                             QStringLiteral(" WHERE AUTOID>? ORDER BY AUTOID"),
                             {last.isNull() ? QVariant(qint64(0)) : last});
            QVERIFY2(row.rowCount() == 1, qPrintable(where + "not saved: " + msgs.texts().join(" | ")));
            const QString stored = row.value(0, 0).toString();
            const QString expected = within(input, row.columns()[0].length);
            QVERIFY2(stored == expected, qPrintable(where + "stored " + QString::number(stored.toUcs4().size()) + " characters, expected " +
                                                    QString::number(expected.toUcs4().size())));
            QVERIFY2(shown == expected, qPrintable(where + "the box showed " + QString::number(shown.toUcs4().size()) + " characters"));
        }
    }
};

QTEST_MAIN(TestHostileInput)
#include "tst_hostile_input.moc"
