/*
 * Builds a record list window from a toolbar, a slot for a search panel, a sortable grid and a
 * footer strip, and runs add, edit, view, delete, print and export on it. Rows go from the
 * database into m_model, and the grid shows them through m_proxy, so a model row and a grid row
 * are different numbers that must be mapped. The first show sets up columns and layout and then
 * loads; later shows only reload when the change count of DataEvents has moved past m_seenChanges.
 * Editors open modally over the list and can step through it by the RecordWalker methods. ListMode
 * decides whether the window browses or serves as a chooser that ends with accept().
 */
#include "client/framework/Tfm_BaseList.h"

#include "client/framework/DataEvents.h"

#include "common/AppIcons.h"
#include "client/framework/GridLayoutStore.h"
#include "client/framework/ListExport.h"
#include "common/Log.h"
#include "common/Msg.h"
#include "client/framework/RecordGrid.h"
#include "client/framework/References.h"
#include "client/framework/Tfm_BaseSingleEdit.h"
#include "client/framework/Tfm_DM.h"
#include "client/framework/WindowRegistry.h"
#include "client/framework/RecordStore.h"
#include "schema/AuditLog.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QCloseEvent>
#include <QScrollBar>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

// Footer texts painted under the grid's columns.
class FooterBar : public QWidget {
public:
    // The footer takes its column positions from the grid's header, so it must repaint when a
    // section is resized or moved or the header's geometry changes; otherwise the sums would stand
    // under the wrong columns.
    FooterBar(QTableView* view, ListModel* model, QWidget* parent) : QWidget(parent), m_view(view), m_model(model) {
        setFixedHeight(24);
        setObjectName(QStringLiteral("pnl_Footer"));
        connect(view->horizontalHeader(), &QHeaderView::sectionResized, this, qOverload<>(&QWidget::update));
        connect(view->horizontalHeader(), &QHeaderView::sectionMoved, this, qOverload<>(&QWidget::update));
        connect(view->horizontalHeader(), &QHeaderView::geometriesChanged, this, qOverload<>(&QWidget::update));
    }
    // The footer texts by model column (tests read them).
    QStringList texts() const {
        // Hidden columns and empty texts keep their place here, so entry c belongs to model column
        // c.
        QStringList t;
        for (int c = 0; c < m_model->columnCount(); ++c)
            t << m_model->footerText(c);
        return t;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(240, 244, 250));
        p.setPen(QColor(200, 208, 220));
        p.drawLine(0, 0, width(), 0);
        p.setPen(Qt::black);
        QHeaderView* h = m_view->horizontalHeader();
        // Section positions are counted from the left edge of the viewport, which starts to the
        // right of the row header, while this widget starts at the row header's own left edge.
        const int offset = m_view->verticalHeader()->isVisible() ? m_view->verticalHeader()->width() : 0;
        for (int c = 0; c < m_model->columnCount(); ++c) {
            const QString t = m_model->footerText(c);
            if (t.isEmpty() || h->isSectionHidden(c))
                continue;
            // With an offset of 25 and a section at 100 that is 80 wide, the text gets x = 127 and
            // a width of 74. It ends at 201, four pixels before the column's edge at 205. The
            // viewport position already includes horizontal scrolling.
            const QRect r(offset + h->sectionViewportPosition(c) + 2, 0, h->sectionSize(c) - 6, height());
            p.drawText(r, Qt::AlignVCenter | (m_model->columns()[c].footer == ListColumn::Sum ? Qt::AlignRight : Qt::AlignLeft), t);
        }
    }

private:
    QTableView* m_view;
    ListModel* m_model;
};

Tfm_BaseList::Tfm_BaseList(QWidget* parent) : Tfm_BaseForm(parent) {
    resize(900, 560);
    m_model = new ListModel(this);
    m_proxy = new ListSortProxy(this);
    // The proxy sorts for display only; the rows in m_model keep the order in which they were
    // read.
    m_proxy->setSourceModel(m_model);

    // toolButton() adds to tb_List, so the toolbar has to exist before the first button is made,
    // and the order of these calls is the order on screen.
    tb_List = new QToolBar(this);
    tb_List->setObjectName(QStringLiteral("tb_List"));
    tb_List->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btn_Add = toolButton(QStringLiteral("btn_Add"), QStringLiteral("添加"));
    btn_Edit = toolButton(QStringLiteral("btn_Edit"), QStringLiteral("编辑"));
    btn_Delete = toolButton(QStringLiteral("btn_Delete"), QStringLiteral("删除"));
    tb_List->addSeparator();
    btn_View = toolButton(QStringLiteral("btn_View"), QStringLiteral("查看"));
    btn_Query = toolButton(QStringLiteral("btn_Query"), QStringLiteral("查询"));
    btn_Show = toolButton(QStringLiteral("btn_Show"), QStringLiteral("显示"));
    btn_Print = toolButton(QStringLiteral("btn_Print"), QStringLiteral("打印"));
    tb_List->addSeparator();
    btn_Select = toolButton(QStringLiteral("btn_Select"), QStringLiteral("选择"));
    btn_Exit = toolButton(QStringLiteral("btn_Exit"), QStringLiteral("退出"));
    showButton(btn_Query, false);
    showButton(btn_Exit, false);

    auto* showMenu = new QMenu(this);
    showMenu->addAction(QStringLiteral("刷新"), this, &Tfm_BaseList::refresh)->setObjectName(QStringLiteral("act_Refresh"));
    showMenu->addAction(QStringLiteral("取消排序"), this, &Tfm_BaseList::unsort)->setObjectName(QStringLiteral("act_UnSort"));
    btn_Show->setMenu(showMenu);
    btn_Show->setPopupMode(QToolButton::InstantPopup);
    auto* printMenu = new QMenu(this);
    printMenu->addAction(QStringLiteral("报表打印"), this, &Tfm_BaseList::printList)->setObjectName(QStringLiteral("act_ReportPrint"));
    QAction* exportAction = printMenu->addAction(QStringLiteral("数据导出"), this, [this] { exportData(); });
    exportAction->setObjectName(QStringLiteral("act_Export"));
    // The preview's Excel export keeps the printed pages; this one writes the data.
    exportAction->setToolTip(QStringLiteral("列表数据导出为一个Excel工作表(一行表头,日期、数字保持其类型)"));
    exportAction->setStatusTip(exportAction->toolTip());
    printMenu->setToolTipsVisible(true);
    printMenu->addAction(QStringLiteral("报表设计"))->setObjectName(QStringLiteral("act_Design"));
    printMenu->addSeparator();
    printMenu->addAction(QStringLiteral("报表上传"))->setObjectName(QStringLiteral("act_Upload"));
    printMenu->addAction(QStringLiteral("报表下载"), this, &Tfm_BaseList::downloadReport)->setObjectName(QStringLiteral("act_Download"));
    for (QAction* a : printMenu->actions())
        if (a->objectName() == QStringLiteral("act_Design") || a->objectName() == QStringLiteral("act_Upload"))
            a->setVisible(false);  // no behaviour in this family
    // The icons are looked up by object name, so this loop has to run after the names are set.
    for (QMenu* m : {showMenu, printMenu})
        for (QAction* a : m->actions())
            if (!a->isSeparator())
                a->setIcon(AppIcons::command(a->objectName()));
    btn_Print->setMenu(printMenu);
    // Clicking the button itself prints at once and its arrow opens the menu, unlike btn_Show,
    // where a click opens the menu.
    btn_Print->setPopupMode(QToolButton::MenuButtonPopup);

    connect(btn_Add, &QToolButton::clicked, this, &Tfm_BaseList::addRecord);
    connect(btn_Edit, &QToolButton::clicked, this, &Tfm_BaseList::editRecord);
    connect(btn_Delete, &QToolButton::clicked, this, &Tfm_BaseList::deleteRecords);
    connect(btn_View, &QToolButton::clicked, this, &Tfm_BaseList::viewRecord);
    connect(btn_Print, &QToolButton::clicked, this, &Tfm_BaseList::printList);
    connect(btn_Select, &QToolButton::clicked, this, &Tfm_BaseList::choose);
    connect(btn_Exit, &QToolButton::clicked, this, &QWidget::close);

    gd_List = new RecordGrid(this);
    gd_List->setObjectName(QStringLiteral("gd_List"));
    gd_List->setModel(m_proxy);
    gd_List->setSelectionBehavior(QAbstractItemView::SelectRows);
    gd_List->setSelectionMode(QAbstractItemView::ExtendedSelection);
    gd_List->setSortingEnabled(true);
    // Switching sorting on makes the view sort by the header's current section straight away;
    // column -1 returns it to the order of the source rows.
    gd_List->sortByColumn(-1, Qt::AscendingOrder);
    gd_List->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gd_List->setAlternatingRowColors(true);
    gd_List->verticalHeader()->setDefaultSectionSize(25);
    gd_List->verticalHeader()->setFixedWidth(25);
    gd_List->horizontalHeader()->setFixedHeight(25);
    gd_List->horizontalHeader()->setSectionsMovable(true);
    gd_List->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // eventFilter() of this class looks for this very grid, so keys typed into it can choose a
    // row.
    gd_List->installEventFilter(this);
    gd_List->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(gd_List, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // The menu has this window as its parent, so without the unique_ptr each right click would
        // leave another menu alive until the window is destroyed.
        std::unique_ptr<QMenu> menu(makeListMenu());
        if (!menu->isEmpty())
            menu->exec(gd_List->viewport()->mapToGlobal(pos));
    });
    connect(gd_List, &QTableView::doubleClicked, this, [this] {
        if (ListMode == ChooseInUse || ListMode == ChooseAll)
            choose();
        else
            viewRecord();
    });
    connect(gd_List->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        // The first show also resizes and moves sections, from the column defaults and the stored
        // layout. Only changes after it count as the user's, and only those make saveState() write
        // the layout; the same holds for moved sections below.
        if (m_shownOnce)
            LayoutChanged = true;
    });
    connect(gd_List->horizontalHeader(), &QHeaderView::sectionMoved, this, [this] {
        if (m_shownOnce)
            LayoutChanged = true;
    });

    // Must follow the creation of the grid and the model, because the footer connects to the
    // grid's header in its constructor.
    m_footer = new FooterBar(gd_List, m_model, this);
    m_searchHolder = new QWidget(this);
    auto* sh = new QVBoxLayout(m_searchHolder);
    sh->setContentsMargins(0, 0, 0, 0);

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(2, 2, 2, 2);
    v->setSpacing(2);
    v->addWidget(tb_List);
    v->addWidget(m_searchHolder);
    v->addWidget(gd_List, 1);
    v->addWidget(m_footer);
}

QToolButton* Tfm_BaseList::toolButton(const QString& name, const QString& text) {
    QToolButton* b = makeToolButton(name, text);
    tb_List->addWidget(b);
    return b;
}

QToolButton* Tfm_BaseList::insertToolButton(const QString& name, const QString& text, int before) {
    QToolButton* b = makeToolButton(name, text);
    // The position counts toolbar actions, separators included: after the constructor, 3 is the
    // first separator and 4 is btn_View. For a position past the end, value() gives a null action
    // and the button is appended.
    tb_List->insertWidget(tb_List->actions().value(before), b);
    return b;
}

QToolButton* Tfm_BaseList::makeToolButton(const QString& name, const QString& text) {
    auto* b = new QToolButton(this);
    b->setObjectName(name);
    b->setText(text);
    b->setAutoRaise(true);
    b->setMinimumWidth(56);
    // The caption always stays; the theme's icon stands beside it where the command has one.
    const QIcon icon = AppIcons::command(name);
    if (!icon.isNull()) {
        b->setIcon(icon);
        b->setIconSize(QSize(18, 18));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    } else {
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    }
    return b;
}

// A widget placed in a toolbar is shown and hidden through the action that QToolBar made for it;
// calling setVisible() on the button itself does not hold. Buttons that stand elsewhere, such as
// in the search panel, have no such action and are switched directly.
void Tfm_BaseList::showButton(QWidget* button, bool visible) {
    for (QAction* a : tb_List->actions())
        if (tb_List->widgetForAction(a) == button) {
            a->setVisible(visible);
            return;
        }
    button->setVisible(visible);
}

bool Tfm_BaseList::isButtonShown(QWidget* button) const {
    // The action's flag answers even while the window is not on screen, when isVisible() of the
    // button would be false.
    for (QAction* a : tb_List->actions())
        if (tb_List->widgetForAction(a) == button)
            return a->isVisible();
    return button->isVisible();
}

QMenu* Tfm_BaseList::addMenu() {
    // The menu is made on first use, so btn_Add stays a plain button in lists that add no
    // commands. With the menu attached, a click on the button still adds a record and only the
    // arrow opens the menu.
    if (!m_addMenu) {
        m_addMenu = new QMenu(this);
        btn_Add->setMenu(m_addMenu);
        btn_Add->setPopupMode(QToolButton::MenuButtonPopup);
    }
    return m_addMenu;
}

void Tfm_BaseList::addImportCommand(const QString& importClass) {
    addMenu()
        ->addAction(QStringLiteral("批量导入"), this,
                    [this, importClass] {
                        // The class name is captured by value because the command runs long after
                        // this method has returned. The form is modal and is deleted as soon as
                        // exec() ends.
                        if (Tfm_BaseForm* f = Windows::create(importClass, this)) {
                            f->exec();
                            delete f;
                        } else {
                            Msg::info(QStringLiteral("对不起,批量导入功能暂不可用!"));
                        }
                    })
        ->setObjectName(QStringLiteral("act_Import"));
}

void Tfm_BaseList::setSearchPanel(QWidget* panel) {
    m_searchHolder->layout()->addWidget(panel);
}

namespace {

// Whether the signed-in user holds the right; says so when not.
bool holdsRight(const QString& code) {
    Tfm_DM& dm = Tfm_DM::instance();
    if (dm.HasRight(dm.session().UserCode, code))
        return true;
    Msg::info(QStringLiteral("对不起,您无该项操作权限!"));
    return false;
}

}  // namespace

bool Tfm_BaseList::checkRight(const QString& suffix) const {
    // The full code is the list's own code followed by the suffix: RightCode "12" with "03" checks
    // "1203". The suffixes used here are 01 add, 02 edit, 03 delete, 04 view and 05 print or
    // export.
    return holdsRight(RightCode + suffix);
}

void Tfm_BaseList::applyListMode() {
    // A value other than the two choosing modes becomes Browse, so later code may test just for
    // Browse or not Browse.
    if (ListMode != ChooseInUse && ListMode != ChooseAll)
        ListMode = Browse;
    const bool choosing = ListMode != Browse;
    // btn_Add is not in this list, so the mode leaves it as it was and records can be added while
    // choosing.
    for (QToolButton* b : {btn_Edit, btn_Delete, btn_View, btn_Show, btn_Print})
        showButton(b, !choosing);
    showButton(btn_Select, choosing);
    for (QWidget* b : m_chooserButtons)
        showButton(b, choosing);
}

void Tfm_BaseList::showWhileChoosing(QWidget* button) {
    m_chooserButtons << button;
}

db::SqlWhere Tfm_BaseList::listStatement(const db::SqlWhere& conditions) const {
    return Datasets::get(datasetName()).listStatement(conditions);
}

void Tfm_BaseList::showEvent(QShowEvent* e) {
    Tfm_BaseForm::showEvent(e);
    // Everything below this block runs once per window; a second pass would connect to DataEvents
    // again and lose the user's column widths.
    if (m_shownOnce) {
        // back in view (its tab chosen again): rows changed elsewhere meanwhile are read again
        reloadIfStale();
        return;
    }
    connect(&DataEvents::instance(), &DataEvents::changed, this, [this] {
            // Seen now: read at once, unless a dialog is open over it (the window that saved
            // reads its list itself when it closes); otherwise when it is next shown.
            if (isVisible() && !QApplication::activeModalWidget())
                QMetaObject::invokeMethod(this, &Tfm_BaseList::reloadIfStale, Qt::QueuedConnection);
        });
    applyListMode();
    // Columns come first because the widths, the hidden flags and the restored layout all refer to
    // sections that exist only once the model has its columns.
    m_model->setColumns(listColumns());
    QStringList names;
    for (const ListColumn& c : m_model->columns())
        names << c.field;
    for (int i = 0; i < names.size(); ++i) {
        gd_List->setColumnWidth(i, m_model->columns()[i].width);
        gd_List->setColumnHidden(i, !m_model->columns()[i].visible);
    }
    if (m_model->rows().indexOf(QStringLiteral("STOP")) >= 0 || names.contains(QStringLiteral("STOP")))
        m_model->setStopColumn(QStringLiteral("STOP"));
    // Comes after the default widths so that a stored layout overrides them. The field names are
    // handed over in model order, the same list that saveState() passes when saving.
    GridLayoutStore::restore(gd_List, objectName(), QStringLiteral("gd_List"), names);
    // The hook sits between the column setup and the first read, so a window can prepare what
    // conditions() returns before LoadList() asks for it.
    beforeFirstLoad();
    LoadList();
    // Set only now, so that the section signals raised by the steps above are not taken for
    // changes by the user.
    m_shownOnce = true;
    LayoutChanged = false;
}

bool Tfm_BaseList::isStale() const {
    // A list that has not yet loaded successfully is not stale. With 7 changes seen and a count of
    // 9 it is, and a single reload covers both changes.
    return m_open && m_seenChanges != DataEvents::count();
}

void Tfm_BaseList::reloadIfStale() {
    if (!isStale())
        return;
    reloadKeepingPlace();
}

void Tfm_BaseList::reloadKeepingPlace() {
    // The key is remembered instead of the row number, because after the read the same record may
    // stand in another row. An empty list gives an invalid key, which selectKey() ignores.
    const QVariant key = m_model->rowCount() > 0 ? keyOf(currentRow()) : QVariant();
    const int scroll = gd_List->verticalScrollBar()->value();
    const int hscroll = gd_List->horizontalScrollBar()->value();
    LoadList();
    selectKey(key);
    // The scroll positions go back last, since selectKey() scrolls to the row it selects and would
    // otherwise decide the view.
    gd_List->verticalScrollBar()->setValue(scroll);
    gd_List->horizontalScrollBar()->setValue(hscroll);
}

void Tfm_BaseList::LoadList() {
    // The count is taken before the read, so a change announced after this point leaves the list
    // stale instead of passing unnoticed. After a failed read the old rows stay, and
    // reloadIfStale() does not try again until another change is announced.
    m_seenChanges = DataEvents::count();
    gd_List->setUpdatesEnabled(false);
    try {
        const db::RowSet rows = RecordStore::rows(Tfm_DM::instance().connection(), listStatement(conditions()));
        m_model->setKeyField(keyField());
        m_model->setRows(rows);
        m_open = true;
    } catch (const db::DbError& e) {
        Msg::failed(QStringLiteral("对不起,读取数据表失败!"), e, lcUi());
    }
    gd_List->setUpdatesEnabled(true);
    // Picks the first row as the grid shows it, not model row 0, so that commands have a current
    // record after the load.
    if (m_model->rowCount() > 0 && !gd_List->currentIndex().isValid())
        gd_List->setCurrentIndex(m_proxy->index(0, 0));
    updateFooter();
}

void Tfm_BaseList::updateFooter() {
    m_footer->update();
}

int Tfm_BaseList::rowCount() const {
    return m_model->rowCount();
}

// Returns a model row. With no current index it falls back to the first row shown, and it gives -1
// only for an empty list. If sorting puts model row 7 on top, the fallback is 7.
int Tfm_BaseList::currentRow() const {
    const QModelIndex i = gd_List->currentIndex();
    if (!i.isValid())
        return m_model->rowCount() > 0 ? m_proxy->mapToSource(m_proxy->index(0, 0)).row() : -1;
    return m_proxy->mapToSource(i).row();
}

QVariant Tfm_BaseList::keyOf(int row) const {
    return m_model->value(row, keyField());
}

QVariant Tfm_BaseList::currentValue(const QString& field) const {
    const int r = currentRow();
    return r < 0 ? QVariant() : m_model->value(r, field);
}

void Tfm_BaseList::selectModelRow(int row) {
    // Takes a model row; a number outside the list leaves the selection as it is.
    if (row < 0 || row >= m_model->rowCount())
        return;
    const QModelIndex i = m_proxy->mapFromSource(m_model->index(row, 0));
    // Only that row ends up selected.
    gd_List->clearSelection();
    gd_List->setCurrentIndex(i);
    gd_List->selectionModel()->select(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    gd_List->scrollTo(i);
}

bool Tfm_BaseList::selectKey(const QVariant& key) {
    if (!key.isValid())
        return false;
    // A false result means the record is not in the list, for instance after someone deleted it,
    // and the selection has not been touched.
    const int r = m_model->rowOfKey(key);
    if (r < 0)
        return false;
    selectModelRow(r);
    return true;
}

QList<int> Tfm_BaseList::selectedRows() const {
    QList<int> rows;
    for (const QModelIndex& i : gd_List->selectionModel()->selectedRows())
        rows << m_proxy->mapToSource(i).row();
    // Without a selected row the current one counts, so commands on the selection still have a
    // target when only the focus is set.
    if (rows.isEmpty() && currentRow() >= 0)
        rows << currentRow();
    // Selection order and sort order are dropped here: grid rows that map to model rows 7 and 2
    // come back as 2, 7.
    std::sort(rows.begin(), rows.end());
    return rows;
}

db::RowSet Tfm_BaseList::rowsInGridOrder() const {
    db::RowSet out(m_model->rows().columns());
    const db::RowSet& in = m_model->rows();
    // Walks the proxy from top to bottom and copies each row with all columns of the row set,
    // hidden ones too. If the grid shows model rows 2, 0, 1, the result holds them in that order.
    for (int p = 0; p < m_proxy->rowCount(); ++p) {
        const int r = m_proxy->mapToSource(m_proxy->index(p, 0)).row();
        QVariantList values;
        for (int c = 0; c < in.columnCount(); ++c)
            values << in.value(r, c);
        out.appendRow(values);
    }
    return out;
}

// The modes passed by this class are 0 to view, 1 to add with the key "-1", and 2 to edit. The
// outcome is left in EditResult, which is also set to Rejected when no editor could be opened.
void Tfm_BaseList::OpenEditor(int mode, const QString& key) {
    const QString cls = editorClass();
    Tfm_BaseForm* form = cls.isEmpty() ? nullptr : Windows::create(cls, this);
    // The registry returns a general form. If it is not a record editor the cast gives null, and
    // the form is deleted here because nobody else would do it before this list goes.
    auto* editor = qobject_cast<Tfm_BaseSingleEdit*>(form);
    if (!editor) {
        delete form;
        Msg::info(QStringLiteral("对不起,该功能暂不可用!"));
        EditResult = QDialog::Rejected;
        return;
    }
    editor->EditMode = mode;
    editor->RecordKey = key;
    // Lets the editor move through this list by step() and currentKey(), so the list's current row
    // may have changed by the time exec() returns.
    editor->setWalker(this);
    prepareEditor(editor);
    EditResult = editor->exec();
    delete editor;
}

bool Tfm_BaseList::CheckBeforeDelete(const QList<int>&) {
    // True means the deletion is refused; without an override there is no objection and the user
    // is asked next.
    return false;
}

bool Tfm_BaseList::refuseIfUsed(const QList<int>& rows, const QString& prefix, const QList<Usage>& uses) {
    for (int r : rows) {
        const QString code = m_model->value(r, QStringLiteral("CODE")).toString();
        // Stops at the first use found, so the user gets one message even if several rows are in
        // use. byCode decides whether the other table is searched for the CODE value or for the
        // record's key. Since true means refused, the result can serve directly as that of
        // CheckBeforeDelete().
        for (const Usage& u : uses)
            if (IsReferenced(u.table, u.column, QString(), u.byCode ? QVariant(code) : keyOf(r))) {
                Msg::info(prefix + code + u.text);
                return true;
            }
    }
    return false;
}

void Tfm_BaseList::SetReportVariables(QMap<QString, QString>& variables) {
    Tfm_DM& dm = Tfm_DM::instance();
    variables.insert(QStringLiteral("单位名称"), dm.session().CompanyName);
    variables.insert(QStringLiteral("操作员"), dm.session().UserName);
}

void Tfm_BaseList::addRecord() {
    if (!checkRight(QStringLiteral("01")) || !beforeAdd())
        return;
    OpenEditor(1, QStringLiteral("-1"));
    // The list is read again only if a change was announced while the editor was open; a cancelled
    // entry normally costs no read and leaves the current row alone.
    if (isStale()) {
        LoadList();
        // The newest row: the list is ordered by key, so the last one.
        if (m_model->rowCount() > 0) {
            // The highest key is searched for by number, whatever the order of the rows: keys 3,
            // 12, 7 give row 1, where comparing them as text would pick 7. A key that is not a
            // number counts as 0.
            int best = 0;
            for (int r = 1; r < m_model->rowCount(); ++r)
                if (keyOf(r).toLongLong() > keyOf(best).toLongLong())
                    best = r;
            selectModelRow(best);
        }
    }
}

void Tfm_BaseList::editRecord() {
    if (!checkRight(QStringLiteral("02")))
        return;
    if (!m_open)
        return;
    if (m_model->rowCount() == 0) {
        Msg::info(QStringLiteral("对不起,当前无数据!"));
        return;
    }
    if (!beforeEdit())
        return;
    // Kept by value because the reload can renumber the rows and the editor may have moved the
    // current one; after a reload the list returns to the record that was opened.
    const QVariant key = keyOf(currentRow());
    OpenEditor(2, key.toString());
    if (isStale()) {
        LoadList();
        selectKey(key);
    }
}

void Tfm_BaseList::viewRecord() {
    if (!checkRight(QStringLiteral("04")))
        return;
    if (m_model->rowCount() == 0) {
        Msg::info(QStringLiteral("对不起,当前无数据!"));
        return;
    }
    OpenEditor(0, keyOf(currentRow()).toString());
}

void Tfm_BaseList::deleteRecords() {
    if (!checkRight(QStringLiteral("03")))
        return;
    if (m_model->rowCount() == 0) {
        Msg::info(QStringLiteral("对不起,当前无数据!"));
        return;
    }
    // These are model rows and stay valid through the loop below, because the model is only
    // changed after it, in one call.
    const QList<int> rows = selectedRows();
    const QVariant current = keyOf(currentRow());
    if (CheckBeforeDelete(rows))
        return;
    if (!Msg::ask(deleteQuestion(rows)))
        return;
    const DatasetDef& def = Datasets::get(datasetName());
    db::Connection& con = Tfm_DM::instance().connection();
    QList<int> deleted;
    QString error;
    // Each record is deleted on its own and a failure does not stop the rest. If rows 2, 5 and 8
    // are chosen and 5 fails, 2 and 8 leave the list, 5 stays, and the failure message shows the
    // error. With several failures each is logged but only the first is shown.
    for (int r : rows) {
        try {
            RecordStore::removeByKey(con, def.table, keyField(), keyOf(r));
            deleted << r;
        } catch (const db::DbError& e) {
            Log::dbFailure(lcUi(), e);
            if (error.isEmpty())
                error = e.message();
        }
    }
    // One announcement for the deletion: the row's key, or none for several rows.
    const QVariant announced = deleted.size() == 1 ? keyOf(deleted.first()) : QVariant();
    // Has to come after the announced key is read: once row 2 is removed, the former row 3 answers
    // to number 2.
    m_model->removeRowsAt(deleted);
    updateFooter();
    if (!deleted.isEmpty()) {
        DataEvents::announce(def.table, announced);
        // The reload that the announcement may queue for this window runs later from the event
        // loop, finds the counts equal and does nothing.
        m_seenChanges = DataEvents::count();  // this list already shows it
    }
    if (error.isEmpty()) {
        Msg::info(QStringLiteral("删除记录成功!"));
    } else {
        Msg::info(QStringLiteral("删除记录失败,\r") + error);
        // Goes back to the record that was current before; if that one was deleted, the key is not
        // found and the selection stays.
        selectKey(current);
    }
}

QString Tfm_BaseList::identityOf(int row) const {
    // The first few texts the row shows, in the grid's column order.
    const QHeaderView* header = gd_List->horizontalHeader();
    // The parameter is a model row, while the texts are read through the proxy, which may hold
    // that record at another position.
    const int viewRow = m_proxy->mapFromSource(m_model->index(row, 0)).row();
    QStringList texts;
    // Hidden columns and empty texts do not use up one of the three places, so the loop goes on to
    // later columns until it has three texts or runs out.
    for (int v = 0; v < header->count() && texts.size() < 3; ++v) {
        const int logical = header->logicalIndex(v);
        if (header->isSectionHidden(logical))
            continue;
        // The display text is what the user sees in the cell; simplified() turns line breaks and
        // runs of spaces into single spaces, so each record stays on one line.
        QString t = m_proxy->index(viewRow, logical).data(Qt::DisplayRole).toString().simplified();
        // A long text (a remark, an address) is cut, so the question stays a few short lines.
        constexpr int kLongest = 24;
        // A text of 30 characters becomes its first 23 and the ellipsis, 24 in all; one of exactly
        // 24 is left whole.
        if (t.size() > kLongest)
            t = t.left(kLongest - 1) + u'…';
        if (!t.isEmpty())
            texts << t;
    }
    return texts.join(QStringLiteral("  "));
}

QString Tfm_BaseList::deleteQuestion(const QList<int>& rows) const {
    QString text = QStringLiteral("请确认是否删除当前选中的［") + QString::number(rows.size()) + QStringLiteral("］条记录");
    QStringList named;
    // At most three records are named, though the count above is the full one: for 5 rows the
    // question says 5, lists three and adds a line of dots. If none of those three has a text to
    // show, only the sentence with the count remains.
    for (int i = 0; i < rows.size() && i < 3; ++i) {
        const QString identity = identityOf(rows.at(i));
        if (!identity.isEmpty())
            named << identity;
    }
    if (named.isEmpty())
        return text;
    if (rows.size() > 3)
        named << QStringLiteral("……");
    return text + QStringLiteral("：\n") + named.join(u'\n');
}

bool Tfm_BaseList::offersHistory() const {
    // History is offered just for tables that the audit definitions know, and not while choosing.
    return ListMode == Browse && schema::audit::find(Datasets::get(datasetName()).table) != nullptr;
}

QMenu* Tfm_BaseList::makeListMenu() {
    // The caller owns the menu and has to delete it. It can come back empty, which is why the
    // caller checks before opening it.
    auto* menu = new QMenu(this);
    if (offersHistory()) {
        QAction* history = menu->addAction(QStringLiteral("历史"), this, &Tfm_BaseList::showHistory);
        history->setObjectName(QStringLiteral("act_History"));
        history->setEnabled(m_open && currentRow() >= 0);
    }
    return menu;
}

void Tfm_BaseList::showHistory() {
    const int row = currentRow();
    // Tested again here because the menu entry is not the only possible way to call this method.
    if (!offersHistory() || row < 0)
        return;
    // Uses holdsRight() directly, since checkRight() would put this list's RightCode in front.
    if (!holdsRight(QStringLiteral("0605")))  // the operation log's own right
        return;
    Tfm_BaseForm* f = Windows::create(QStringLiteral("Tfm_OperLog"), this);
    if (!f) {
        Msg::info(QStringLiteral("对不起,〖操作日志〗功能暂不可用!"));
        return;
    }
    f->showRecordHistory(Datasets::get(datasetName()).table, keyOf(row).toString(), identityOf(row));
    f->exec();
    delete f;
}

void Tfm_BaseList::printList() {
    printWith(ReportCode);
}

void Tfm_BaseList::printWith(const QString& reportCode) {
    if (!checkRight(QStringLiteral("05")))
        return;
    if (!m_open)
        return;
    if (m_model->rowCount() == 0) {
        Msg::info(QStringLiteral("对不起,当前无数据!"));
        return;
    }
    ListPrintJob job;
    job.action = ListPrintJob::Print;
    job.reportCode = reportCode;
    const QModelIndex focused = gd_List->currentIndex();
    // The position handed over is the grid row, which fits rowsInGridOrder(). For model row 7
    // shown second it is 1; passing 7 would point to another record.
    job.fieldSets << ListPrintJob::FieldSet{QStringLiteral("报表字段"), rowsInGridOrder(), m_model->columns(),
                                            focused.isValid() ? focused.row() : 0};
    addExtraFieldSets(job.fieldSets);
    SetReportVariables(job.variables);
    gd_List->setSelectionMode(QAbstractItemView::SingleSelection);
    ListPrinting::run(job, this);
    // Extended selection must be back after printing, because deleting several records at once
    // depends on it.
    gd_List->setSelectionMode(QAbstractItemView::ExtendedSelection);
}

bool Tfm_BaseList::exportData(QString path) {
    if (!checkRight(QStringLiteral("05")) || !m_open)
        return false;
    if (m_model->rowCount() == 0) {
        Msg::info(QStringLiteral("对不起,当前无数据!"));
        return false;
    }
    // An empty path asks the user for a file, and cancelling returns false without a message; a
    // given path skips the dialog.
    if (path.isEmpty()) {
        QString name = windowTitle().isEmpty() ? QStringLiteral("数据") : windowTitle();
        // Characters that Windows does not accept in file names are replaced in the suggestion: a
        // title "A/B:C" is offered as "A_B_C.xlsx".
        for (const QChar c : QStringLiteral("\\/:*?\"<>|"))
            name.replace(c, u'_');
        path = Msg::saveFile(QStringLiteral("数据导出"), name + QStringLiteral(".xlsx"), QStringLiteral("Excel文件 (*.xlsx)"));
        if (path.isEmpty())
            return false;
        if (QFileInfo(path).suffix().isEmpty())
            path += QStringLiteral(".xlsx");
    }
    // The visible columns in the order the user arranged them.
    QList<ListColumn> shown;
    const QHeaderView* header = gd_List->horizontalHeader();
    // Goes by visual position and translates to the logical one, because moving a section on
    // screen does not change the model's column numbers.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical >= 0 && logical < m_model->columns().size() && !header->isSectionHidden(logical))
            shown << m_model->columns().at(logical);
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    const bool ok = ListExport::writeXlsx(path, windowTitle(), shown, rowsInGridOrder(), &error);
    // Each override needs one restore, and it happens before the messages so that they do not
    // appear under the wait cursor.
    QApplication::restoreOverrideCursor();
    if (!ok) {
        Msg::info(QStringLiteral("对不起,导出Excel文件失败,\r") + error);
        return false;
    }
    Msg::info(QStringLiteral("数据已导出到Excel文件:\r") + QDir::toNativeSeparators(path));
    return true;
}

void Tfm_BaseList::downloadReport() {
    // Unlike printing, this needs no loaded rows; the job carries just the action and the report
    // code.
    ListPrintJob job;
    job.action = ListPrintJob::Download;
    job.reportCode = ReportCode;
    ListPrinting::run(job, this);
}

void Tfm_BaseList::refresh() {
    m_proxy->sort(-1);
    // Sorting the proxy directly does not clear the arrow in the header, so the indicator is reset
    // as well.
    gd_List->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    reloadKeepingPlace();  // the same record stays current, the view where it was
}

void Tfm_BaseList::unsort() {
    // Restores the order of the last read without going to the database, which is the difference
    // from refresh().
    m_proxy->sort(-1);
    gd_List->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
}

void Tfm_BaseList::choose() {
    if (ListMode == Browse)
        return;
    // Accepts only with a loaded, non-empty list, so the opener then finds a current row to read.
    if (m_open && m_model->rowCount() > 0)
        accept();
}

RecordWalker::Outcome Tfm_BaseList::step(Step s) {
    static_assert(int(First) == int(RecordWalker::First) && int(Prior) == int(RecordWalker::Previous) &&
                  int(Next) == int(RecordWalker::Next) && int(Last) == int(RecordWalker::Last));
    // Has to be tested here, because walk() returns 0 both for an empty list and for a successful
    // move.
    if (rowCount() == 0)
        return Empty;
    // The cast relies on the equal enum values asserted above. The results translate as -1 to
    // AtFirst, 1 to AtLast and 0 to Moved.
    const int r = walk(static_cast<Walk>(s));
    return r < 0 ? AtFirst : r > 0 ? AtLast : Moved;
}

QString Tfm_BaseList::currentKey() const {
    return keyOf(currentRow()).toString();
}

// Moves by grid rows, so it follows the current sorting, and it does not wrap round. In a list of
// 5 with row 4 current, Next returns 1 and changes nothing. Without a current index it starts from
// row 0, so Next goes to row 1 and Prior returns -1.
int Tfm_BaseList::walk(Walk w) {
    const int n = m_proxy->rowCount();
    if (n == 0)
        return 0;
    const QModelIndex cur = gd_List->currentIndex();
    int p = cur.isValid() ? cur.row() : 0;
    switch (w) {
    case First:
        p = 0;
        break;
    case Last:
        p = n - 1;
        break;
    case Prior:
        if (p == 0)
            return -1;
        --p;
        break;
    case Next:
        if (p >= n - 1)
            return 1;
        ++p;
        break;
    }
    selectModelRow(m_proxy->mapToSource(m_proxy->index(p, 0)).row());
    return 0;
}

bool Tfm_BaseList::eventFilter(QObject* watched, QEvent* event) {
    // The base class also filters the whole application through this method, hence the test for
    // the grid.
    if (watched == gd_List && event->type() == QEvent::KeyPress && ListMode != Browse) {
        auto* k = static_cast<QKeyEvent*>(event);
        // While choosing, a printable character, a space included, picks the current row. Arrows
        // carry no text and Enter carries a control character, so both go on to the base class and
        // its navigation.
        if (!k->text().isEmpty() && k->text().at(0).isPrint()) {
            choose();
            return true;
        }
    }
    return Tfm_BaseForm::eventFilter(watched, event);
}

void Tfm_BaseList::saveState() {
    // Closing can pass through both closeEvent() and done(), since QDialog turns a close into a
    // reject; the flag keeps it to one save. A window that was never shown has no columns yet and
    // nothing worth storing.
    if (m_stateSaved || !m_shownOnce)
        return;
    m_stateSaved = true;
    saveWindowSettings();
    // An untouched layout is not written, so later changes to the default widths still reach users
    // who never adjusted the grid.
    if (LayoutChanged) {
        QStringList names;
        for (const ListColumn& c : m_model->columns())
            names << c.field;
        GridLayoutStore::save(gd_List, objectName(), QStringLiteral("gd_List"), names);
    }
}

void Tfm_BaseList::closeEvent(QCloseEvent* e) {
    saveState();
    Tfm_BaseForm::closeEvent(e);
}

void Tfm_BaseList::done(int r) {
    // accept() and reject() end here, so a choice made by double click or key also keeps the
    // layout.
    saveState();
    Tfm_BaseForm::done(r);
}
