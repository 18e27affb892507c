/*
 * Drives an import window: the user picks or edits a scheme, maps spreadsheet columns to fields,
 * chooses a file and starts a check or an import. The widgets hold the working scheme;
 * chooseScheme() fills them from the database, and currentScheme() reads them back for both saving
 * and running. startRun() hands a copy to an ImportJob, whose signals feed the log and the
 * progress bar until runFinished() unlocks the window. Meanwhile m_running blocks closing and a
 * second start.
 */
#include "client/imports/Tfm_BaseInport.h"

#include "client/imports/ImportJob.h"
#include "common/Msg.h"
#include "client/framework/Tfm_DM.h"
#include "import/Workbook.h"
#include "common/Log.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString kReadFailed = QStringLiteral("对不起,读取数据表失败\n\n");

enum GridColumn { ColLabel = 0, ColField = 1, ColExpr = 2 };

// The expression column offers the letters A to Z and takes any text.
class ColumnLettersDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* box = new QComboBox(parent);
        box->setEditable(true);
        box->setObjectName(QStringLiteral("cmb_ExcelCol"));
        // The blank entry lets a mapping be cleared from the list.
        box->addItem(QString());
        for (char c = 'A'; c <= 'Z'; ++c)
            box->addItem(QString(QLatin1Char(c)));
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        // setEditText() also shows text that matches no entry, such as "A,C"; selecting by index
        // could not.
        static_cast<QComboBox*>(editor)->setEditText(index.data().toString());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        model->setData(index, static_cast<QComboBox*>(editor)->currentText());
    }
};

QPushButton* button(const QString& text, const QString& name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    // An auto-default button in a dialog can be pressed by Enter from a line edit; switched off,
    // Enter there does not start a deletion or an import.
    b->setAutoDefault(false);
    return b;
}

QLineEdit* lineEdit(const QString& name, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

}  // namespace

Tfm_BaseInport::Tfm_BaseInport(const QString& kindName, QWidget* parent)
    : Tfm_BaseForm(parent), m_kind(*imp::kindByName(kindName)) {
    // Drops the first four characters of the class name: "Tfm_CarInport" would give
    // "fm_CarInport".
    setObjectName(QStringLiteral("fm_") + m_kind.windowClass.mid(4));
    setWindowTitle(m_kind.caption);
    setModal(true);
    // The widgets must exist before the grid and the scheme list are filled. The grid starts with
    // a row per field and blank expressions, since no scheme is selected yet.
    buildUi();
    rebuildGrid(nullptr);
    fillSchemes();
}

Tfm_BaseInport::~Tfm_BaseInport() {
    // Destroying the window during a run blocks until the worker has ended; the import is not cut
    // off.
    waitForRun();
}

void Tfm_BaseInport::buildUi() {
    auto* root = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("方  案："), this));
    m_schemes = new QComboBox(this);
    m_schemes->setObjectName(QStringLiteral("cmb_FA"));
    m_schemes->setMinimumWidth(220);
    top->addWidget(m_schemes, 1);
    m_add = button(QStringLiteral("新建方案"), QStringLiteral("btn_Add"), this);
    m_del = button(QStringLiteral("删除方案"), QStringLiteral("btn_Del"), this);
    m_exit = button(QStringLiteral("退出"), QStringLiteral("btn_Exit"), this);
    top->addWidget(m_add);
    top->addWidget(m_del);
    top->addStretch();
    top->addWidget(m_exit);
    root->addLayout(top);

    auto* middle = new QGridLayout;
    middle->addWidget(new QLabel(QStringLiteral("数据源文件："), this), 0, 0);
    auto* fileRow = new QHBoxLayout;
    m_file = lineEdit(QStringLiteral("edt_File"), this);
    m_file->setReadOnly(true);
    auto* browse = button(QStringLiteral("…"), QStringLiteral("btn_File"), this);
    browse->setFixedWidth(32);
    fileRow->addWidget(m_file, 1);
    fileRow->addWidget(browse);
    middle->addLayout(fileRow, 0, 1);
    m_check = button(QStringLiteral("检查"), QStringLiteral("btn_Check"), this);
    m_check->setToolTip(QStringLiteral("检查整个工作表能否导入(不写入数据库),一次列出所有不能导入的行和可能重复的行"));
    m_in = button(QStringLiteral("导入数据"), QStringLiteral("btn_In"), this);
    auto* runButtons = new QHBoxLayout;
    runButtons->addWidget(m_check);
    runButtons->addWidget(m_in);
    middle->addLayout(runButtons, 0, 2);
    middle->addWidget(new QLabel(QStringLiteral("导入状态："), this), 1, 0);
    auto* stateRow = new QHBoxLayout;
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("lbl_Count"));
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("pb_Progress"));
    // A range of 0 to 1 shows an idle bar, while 0 to 0 would show the busy animation.
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    stateRow->addWidget(m_count);
    stateRow->addWidget(m_progress, 1);
    middle->addLayout(stateRow, 1, 1, 1, 2);
    m_log = new QPlainTextEdit(this);
    m_log->setObjectName(QStringLiteral("edt_log"));
    m_log->setReadOnly(true);
    // The view drops its oldest lines past this limit. m_linesShown counts what was appended, so
    // the trimming does not disturb the comparison in runFinished().
    m_log->setMaximumBlockCount(100000);
    middle->addWidget(m_log, 2, 0, 1, 3);
    root->addLayout(middle, 1);

    auto* bottom = new QGroupBox(QStringLiteral("字段映射"), this);
    auto* b = new QHBoxLayout(bottom);
    m_grid = new QTableWidget(0, 3, bottom);
    m_grid->setObjectName(QStringLiteral("grd_Map"));
    m_grid->setHorizontalHeaderLabels({m_kind.gridHeader, QStringLiteral("EnField"), QStringLiteral("EXCEL列")});
    // The hidden column carries the field's column name; currentScheme() reads only the label and
    // the expression.
    m_grid->setColumnHidden(ColField, true);
    m_grid->horizontalHeader()->setSectionResizeMode(ColLabel, QHeaderView::Stretch);
    m_grid->horizontalHeader()->resizeSection(ColExpr, 120);
    m_grid->verticalHeader()->setVisible(false);
    // A view does not take ownership of its delegate, so the grid is made its parent.
    m_grid->setItemDelegateForColumn(ColExpr, new ColumnLettersDelegate(m_grid));
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                            QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    m_grid->verticalHeader()->setDefaultSectionSize(24);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    b->addWidget(m_grid, 3);

    auto* side = new QVBoxLayout;
    m_save = button(QStringLiteral("保存方案"), QStringLiteral("btn_Save"), bottom);
    side->addWidget(m_save);
    auto* settings = new QGridLayout;
    m_sheet = lineEdit(QStringLiteral("edt_sheet"), bottom);
    m_first = lineEdit(QStringLiteral("edt_qsh"), bottom);
    // The validator keeps letters out but lets the box stay empty, which toInt() turns into 0.
    // checkSettings() gets the raw text as well and can tell the two apart.
    m_first->setValidator(new QIntValidator(0, 1048576, m_first));
    m_last = lineEdit(QStringLiteral("edt_jsh"), bottom);
    m_last->setValidator(new QIntValidator(0, 1048576, m_last));
    m_last->setToolTip(QStringLiteral("为0时代表最后一行"));
    m_last->setPlaceholderText(QStringLiteral("为0时代表最后一行"));
    m_end = lineEdit(QStringLiteral("edt_End"), bottom);
    m_end->setToolTip(QStringLiteral("用于检测EXCEL最后数据行，要求该列的每行都必须有值"));
    settings->addWidget(new QLabel(QStringLiteral("EXCEL表名："), bottom), 0, 0);
    settings->addWidget(m_sheet, 0, 1);
    settings->addWidget(new QLabel(QStringLiteral("起始行："), bottom), 1, 0);
    settings->addWidget(m_first, 1, 1);
    settings->addWidget(new QLabel(QStringLiteral("结束行："), bottom), 2, 0);
    settings->addWidget(m_last, 2, 1);
    settings->addWidget(new QLabel(QStringLiteral("结束行检测列："), bottom), 3, 0);
    settings->addWidget(m_end, 3, 1);
    side->addLayout(settings);
    m_auto = new QCheckBox(bottom);
    m_auto->setObjectName(QStringLiteral("chk_Auto"));
    m_cfBox = new QGroupBox(bottom);
    m_cfBox->setObjectName(QStringLiteral("rgp_CF"));
    m_cf = new QButtonGroup(m_cfBox);
    auto* cfLayout = new QVBoxLayout(m_cfBox);
    // For a kind without a key both controls are hidden but still exist, so chooseScheme() and
    // currentScheme() can use them without a test.
    if (m_kind.hasKey) {
        m_auto->setText(m_kind.key.generateCaption);
        m_auto->setVisible(m_kind.key.generateShown);
        m_cfBox->setTitle(m_kind.key.duplicateCaption);
        for (int i = 0; i < m_kind.key.duplicateEntries.size(); ++i) {
            auto* r = new QRadioButton(m_kind.key.duplicateEntries.at(i), m_cfBox);
            r->setObjectName(QStringLiteral("rb_CF%1").arg(i));
            // The button's id is the entry's index, and this number is what a scheme keeps as its
            // duplicate choice; reordering the entries would change the meaning of stored schemes.
            m_cf->addButton(r, i);
            cfLayout->addWidget(r);
        }
    } else {
        m_auto->setVisible(false);
        m_cfBox->setVisible(false);
    }
    side->addWidget(m_auto);
    side->addWidget(m_cfBox);
    auto* note = new QLabel(QStringLiteral("当车辆软件数据项对应多列\n时，列之间用英文逗号隔开\n，如A,C；当数据项需要设\n成固定值时，用[]括起来。"),
                            bottom);
    note->setObjectName(QStringLiteral("lbl_Note"));
    side->addWidget(note);
    side->addStretch();
    b->addLayout(side, 1);
    root->addWidget(bottom, 2);

    // activated fires on the user's choice, not on setCurrentIndex(), so code that changes the
    // selection has to call chooseScheme() itself to load the settings.
    connect(m_schemes, &QComboBox::activated, this, [this] { chooseScheme(); });
    connect(m_add, &QPushButton::clicked, this, [this] { newScheme(); });
    connect(m_del, &QPushButton::clicked, this, [this] { deleteScheme(); });
    connect(m_exit, &QPushButton::clicked, this, [this] { reject(); });
    connect(browse, &QPushButton::clicked, this, [this] { chooseFile(); });
    connect(m_in, &QPushButton::clicked, this, [this] { importData(); });
    connect(m_check, &QPushButton::clicked, this, [this] { checkData(); });
    connect(m_save, &QPushButton::clicked, this, [this] { saveScheme(); });
    resize(860, 640);
}

// Shows the refusal itself, so callers just return on false.
bool Tfm_BaseInport::checkRight(const QString& code) const {
    Tfm_DM& dm = Tfm_DM::instance();
    if (dm.HasRight(dm.session().UserCode, code))
        return true;
    Msg::info(QStringLiteral("对不起,您无该项操作权限!"));
    return false;
}

// Rebuilds the list behind a blank first entry that stands for no scheme. After a failed read that
// entry is the only one left.
void Tfm_BaseInport::fillSchemes(const QString& select) {
    m_schemes->clear();
    m_schemes->addItem(QString());
    try {
        m_schemes->addItems(imp::SchemeStore(Tfm_DM::instance().connection()).names(m_kind.kind));
    } catch (const db::DbError& e) {
        Log::dbFailure(lcImport(), e);
        Msg::info(kReadFailed + e.message());
    }
    const int at = select.isEmpty() ? 0 : m_schemes->findText(select);
    // A name that is not in the list gives -1, and qMax(0, -1) falls back to the blank entry.
    m_schemes->setCurrentIndex(qMax(0, at));
}

// Loads the selected scheme into the widgets. Without a scheme, as with the blank entry, the sheet
// and row settings keep their values and only the grid's expressions are cleared; after a database
// error nothing changes.
void Tfm_BaseInport::chooseScheme() {
    const QString name = m_schemes->currentText();
    std::optional<imp::Scheme> scheme;
    if (!name.isEmpty()) {
        try {
            scheme = imp::SchemeStore(Tfm_DM::instance().connection()).load(name);
        } catch (const db::DbError& e) {
            Log::dbFailure(lcImport(), e);
            Msg::info(kReadFailed + e.message());
            return;
        }
    }
    if (scheme) {
        m_sheet->setText(scheme->sheet);
        m_end->setText(scheme->endColumn);
        m_first->setText(QString::number(scheme->firstRow));
        m_last->setText(QString::number(scheme->lastRow));
        m_auto->setChecked(scheme->generate);
        if (QAbstractButton* r = m_cf->button(scheme->duplicate)) {
            r->setChecked(true);
        } else if (QAbstractButton* c = m_cf->checkedButton()) {
            // The scheme's duplicate value has no button, for example -1 when none was chosen, so
            // the old choice must go. An exclusive group does not let its checked button be
            // unchecked, hence the short switch to non-exclusive.
            m_cf->setExclusive(false);
            c->setChecked(false);
            m_cf->setExclusive(true);
        }
    }
    rebuildGrid(scheme ? &*scheme : nullptr);
}

// Expressions are looked up by the row's label, the same key currentScheme() writes, so changing a
// label in a kind separates it from schemes stored under the old one. setItem() deletes the item
// it replaces, so repeated calls do not pile up cells.
void Tfm_BaseInport::rebuildGrid(const imp::Scheme* scheme) {
    const auto rows = m_kind.mappingRows();
    m_grid->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        auto* label = new QTableWidgetItem(rows.at(r)->label);
        label->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        auto* field = new QTableWidgetItem(rows.at(r)->column);
        field->setFlags(Qt::ItemIsEnabled);
        auto* expr = new QTableWidgetItem(scheme ? scheme->expression(rows.at(r)->label) : QString());
        expr->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        m_grid->setItem(r, ColLabel, label);
        m_grid->setItem(r, ColField, field);
        m_grid->setItem(r, ColExpr, expr);
    }
    // With the first expression cell current, a key typed once the grid has focus opens its
    // editor.
    if (!rows.isEmpty())
        m_grid->setCurrentCell(0, ColExpr);
    m_grid->scrollToTop();
}

void Tfm_BaseInport::newScheme() {
    if (!checkRight(m_kind.rightNew))
        return;
    const auto answer = Msg::input(QStringLiteral("新建方案"), QStringLiteral("请录入新方案名称         "));
    // No answer and a name of blanks both become an empty string and end the command quietly.
    const QString name = answer ? answer->trimmed() : QString();
    if (name.isEmpty())
        return;
    if (!Msg::ask(QStringLiteral("请确认是否新建本方案")))
        return;
    imp::SchemeStore store(Tfm_DM::instance().connection());
    try {
        // The lookup has a try block of its own, so its failure is reported as a read error and
        // nothing is written after it.
        if (store.exists(name)) {
            Msg::info(QStringLiteral("对不起,方案名称已存在!"));
            return;
        }
    } catch (const db::DbError& e) {
        Log::dbFailure(lcImport(), e);
        Msg::info(kReadFailed + e.message());
        return;
    }
    try {
        store.create(name, m_kind.kind);
    } catch (const db::DbError& e) {
        Log::dbFailure(lcImport(), e);
        Msg::info(QStringLiteral("对不起,写数据表失败\n\n") + e.message());
        return;
    }
    Msg::info(QStringLiteral("保存成功!"));
    fillSchemes(name);
    // Reads the new scheme back, replacing the settings still shown from the one selected before.
    chooseScheme();
}

void Tfm_BaseInport::deleteScheme() {
    if (!checkRight(m_kind.rightDelete))
        return;
    const QString name = m_schemes->currentText();
    if (name.isEmpty())
        return;
    if (!Msg::ask(QStringLiteral("请确认是否删除本方案")))
        return;
    if (!changeSchemes([&](imp::SchemeStore& store) { store.remove(name); }, QStringLiteral("对不起,删除数据表失败")))
        return;
    Msg::info(QStringLiteral("删除成功!"));
    // No name is passed, so the blank entry is selected; the expressions are then cleared while
    // the sheet and row boxes keep the deleted scheme's values.
    fillSchemes();
    chooseScheme();
}

// Runs one change on the scheme store and returns whether it went through, so callers show their
// success message only on true. Database errors are logged and shown under the caller's failure
// text; an open transaction gives false without a message.
bool Tfm_BaseInport::changeSchemes(const std::function<void(imp::SchemeStore&)>& change, const QString& failure) {
    // Nothing is changed while another transaction of the connection is open.
    db::Connection& con = Tfm_DM::instance().connection();
    if (con.inTransaction())
        return false;
    try {
        imp::SchemeStore store(con);
        change(store);
    } catch (const db::DbError& e) {
        Log::dbFailure(lcImport(), e);
        Msg::info(failure + QStringLiteral("\n\n") + e.message());
        return false;
    }
    return true;
}

// Fills *s from the widgets and returns the reason it is refused, or an empty string when it
// passes. *s is filled in both cases, so callers must test the text before using it. The call also
// touches the window: it ends an open grid edit and resets the duplicate choice.
QString Tfm_BaseInport::currentScheme(imp::Scheme* s) {
    s->name = m_schemes->currentText();
    s->kind = m_kind.kind;
    s->sheet = m_sheet->text().trimmed();
    s->firstRow = m_first->text().toInt();
    // An empty box becomes 0, which for this setting stands for the last row of the sheet.
    s->lastRow = m_last->text().toInt();
    s->endColumn = m_end->text().trimmed();
    s->generate = m_auto->isChecked();
    s->duplicate = m_cf->checkedId();
    // an open edit of the grid is posted first
    const QModelIndex current = m_grid->currentIndex();
    // Dropping the current index makes the view commit its editor, so an expression still being
    // typed reaches its item before the loop below reads it; the old position is then restored.
    m_grid->setCurrentIndex(QModelIndex());
    m_grid->setCurrentIndex(current);
    s->mappings.clear();
    for (int r = 0; r < m_grid->rowCount(); ++r)
        s->mappings.emplaceBack(m_grid->item(r, ColLabel)->text(), m_grid->item(r, ColExpr)->text());
    const QString message = imp::checkSettings(m_kind, *s, m_first->text(), m_last->text());
    // the duplicate choice the check settled
    if (QAbstractButton* r = m_cf->button(s->duplicate))
        r->setChecked(true);
    else if (QAbstractButton* c = m_cf->checkedButton()) {
        // As in chooseScheme(), the group must be non-exclusive for a moment to end with no button
        // checked.
        m_cf->setExclusive(false);
        c->setChecked(false);
        m_cf->setExclusive(true);
    }
    return message;
}

void Tfm_BaseInport::saveScheme() {
    if (!checkRight(m_kind.rightSave))
        return;
    imp::Scheme s;
    const QString refused = currentScheme(&s);
    if (!refused.isEmpty()) {
        Msg::info(refused);
        return;
    }
    if (!Msg::ask(QStringLiteral("请确认是否保存方案〖") + s.name + QStringLiteral("〗")))
        return;
    if (!changeSchemes([&](imp::SchemeStore& store) { store.save(s); }, QStringLiteral("对不起,保存失败")))
        return;
    Msg::info(QStringLiteral("保存成功!"));
    // Loads the scheme again, so the window shows what the store returns for it.
    chooseScheme();
}

void Tfm_BaseInport::chooseFile() {
    const QString file = Msg::openFile(QStringLiteral("选择数据源文件"), QString(),
                                       QStringLiteral("数据文件 (*.xls *.xlsx *.csv);;Excel 文件 (*.xls *.xlsx);;CSV 文件 (*.csv);;所有文件 (*)"));
    // An empty answer keeps the file chosen before.
    if (!file.isEmpty())
        m_file->setText(file);
}

void Tfm_BaseInport::importData() {
    startRun(false);
}

void Tfm_BaseInport::checkData() {
    startRun(true);
}

// Both commands come here and need the import right, settings that pass and a file name; only the
// import asks for confirmation. The run uses the settings on screen, so a scheme need not be saved
// before it is tried.
void Tfm_BaseInport::startRun(bool check) {
    if (isRunning() || !checkRight(m_kind.rightImport))
        return;
    imp::Scheme s;
    const QString refused = currentScheme(&s);
    if (!refused.isEmpty()) {
        Msg::info(refused);
        return;
    }
    // Only an empty name is caught here; a file that cannot be opened comes back from the worker
    // as a Failed result.
    if (m_file->text().trimmed().isEmpty()) {
        Msg::info(QStringLiteral("对不起,请先选择数据源文件!"));
        return;
    }
    if (!check && !Msg::ask(QStringLiteral("请确认是否导入数据")))
        return;
    m_checking = check;
    m_log->clear();
    m_count->clear();
    Tfm_DM& dm = Tfm_DM::instance();
    imp::RunOptions options;
    // Date, time and user name are taken here, in the window's thread, so the worker has no need
    // to reach into Tfm_DM.
    options.today = dm.today();
    options.now = dm.now();
    options.operatorName = dm.session().UserName;
    options.checkOnly = check;
    // Assigning destroys the previous job, whose destructor waits for its thread. That thread has
    // already ended, because runFinished() waits for it before m_running is cleared.
    m_job = std::make_unique<ImportJob>(dm.connection().params(), m_kind, s, options, m_file->text());
    m_linesShown = 0;
    // With this as the context object the lambda runs in the window's thread, so it may touch
    // widgets although the worker emits the signal.
    connect(m_job.get(), &ImportJob::logLines, this, [this](const QStringList& lines, int imported) {
        m_log->appendPlainText(lines.join(u'\n'));
        // If 120 lines were appended and the final log holds 100, runFinished() sees the
        // difference and rewrites the view with those 100.
        m_linesShown += lines.size();
        if (!m_checking)
            m_count->setText(QStringLiteral("共导入") + QString::number(imported) + QStringLiteral("条"));
    });
    connect(m_job.get(), &ImportJob::progress, this, [this](int row, int last) {
        // The maximum is kept at 1 or more, so a last row of 0 does not turn the bar into a busy
        // indicator.
        m_progress->setRange(0, qMax(1, last));
        m_progress->setValue(row);
    });
    connect(m_job.get(), &ImportJob::finished, this, [this](const imp::RunResult& r) { runFinished(r); });
    // The connections and the lock come before start(), since a signal emitted before it is
    // connected would be lost.
    setRunning(true);
    m_job->start();
}

void Tfm_BaseInport::runFinished(const imp::RunResult& result) {
    // finished is emitted from inside work(), so the thread may still be winding up when this
    // runs.
    if (m_job)
        m_job->wait();
    // Lines shown of a batch whose commit failed are taken back: the log is what was kept.
    if (result.outcome != imp::RunResult::Completed || m_linesShown != result.log.size())
        m_log->setPlainText(result.log.join(u'\n'));
    m_count->setText(m_checking ? QStringLiteral("检查完成") : QStringLiteral("共导入") + QString::number(result.imported) + QStringLiteral("条"));
    m_progress->setValue(m_progress->maximum());
    // Unlocked before the message, so the window does not count as running while the text is on
    // screen.
    setRunning(false);
    Msg::info(result.message);
}

// The flag is what holds back reject(), closeEvent() and a second start; the disabled buttons make
// it visible. The scheme list, the file button and the grid stay usable, which does not alter the
// run because the job has its own copy of the scheme and the file name.
void Tfm_BaseInport::setRunning(bool running) {
    m_running = running;
    for (QWidget* w : {static_cast<QWidget*>(m_add), static_cast<QWidget*>(m_del), static_cast<QWidget*>(m_in), static_cast<QWidget*>(m_check),
                       static_cast<QWidget*>(m_save), static_cast<QWidget*>(m_exit)})
        w->setEnabled(!running);
}

bool Tfm_BaseInport::isRunning() const {
    return m_running;
}

// Returns once the thread has ended, but m_running stays true until the event loop delivers the
// queued finished signal.
void Tfm_BaseInport::waitForRun() {
    if (m_job)
        m_job->wait();
}

void Tfm_BaseInport::reject() {
    if (isRunning())
        return;  // a run cannot be left half-way
    Tfm_BaseForm::reject();
}

void Tfm_BaseInport::closeEvent(QCloseEvent* event) {
    if (isRunning()) {
        // An ignored close event keeps the window open, so the title bar's close button has no
        // effect during a run.
        event->ignore();
        return;
    }
    Tfm_BaseForm::closeEvent(event);
}
