/*
 * Shows the centre's reports in one item model that a tree view and a list view share, together
 * with a single selection, and runs, adds or deletes them from the menus. LoadList refills the
 * model on each show that the program causes and after a report is added or deleted. Mouse presses
 * in either view pass through PressWatcher to pressed(), which enables or disables the commands
 * that need a report. Printing and deleting check the user's right, then take the selected row and
 * work with the code stored on its first cell.
 */
#include "client/boards/Tfm_ReportCenter.h"

#include "common/Msg.h"
#include "report/ReportJob.h"
#include "client/framework/Tfm_DM.h"
#include "client/boards/Tfm_UpReport.h"
#include "common/Log.h"
#include "client/boards/ReportCentreBook.h"

#include <QActionGroup>
#include <QApplication>
#include <QHeaderView>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QShowEvent>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStyle>
#include <QToolBar>
#include <QTreeView>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Shown when HasRight refuses printing, adding or deleting; the command then returns without
// touching anything.
const QString kNoRight = QStringLiteral("对不起,您无该项操作权限!");

// These roles are filled on the first cell of a row only, so keyAt, codeAt and nameAt all read
// column 0. They start above Qt::UserRole to stay clear of the roles Qt uses itself.
enum Role { KeyRole = Qt::UserRole + 1, CodeRole, NameRole };

}  // namespace

// Tells the centre where a mouse press landed in one of its views.
class Tfm_ReportCenter::PressWatcher : public QObject {
public:
    explicit PressWatcher(Tfm_ReportCenter* owner) : QObject(owner), m_owner(owner) {}
    void watch(QAbstractItemView* view) {
        // Mouse events of a scroll area are delivered to its viewport, so the filter sits there
        // and eventFilter compares against the viewport too.
        view->viewport()->installEventFilter(this);
        m_views << view;
    }

protected:
    // The filter runs before the view handles the press, so the selection is still the old one at
    // this point. That is why the position is passed on rather than a row. It is in viewport
    // coordinates, which is what indexAt expects.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress)
            for (QAbstractItemView* v : m_views)
                if (watched == v->viewport())
                    m_owner->pressed(v, static_cast<QMouseEvent*>(event)->position().toPoint());
        // Returning false lets the view go on to select the pressed row.
        return false;
    }

private:
    Tfm_ReportCenter* m_owner;
    QList<QAbstractItemView*> m_views;
};

Tfm_ReportCenter::Tfm_ReportCenter(QWidget* parent) : Tfm_BaseForm(parent), m_dm(Tfm_DM::instance()) {
    setObjectName(QStringLiteral("fm_ReportCenter"));
    setWindowTitle(QStringLiteral(" 报表中心"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(760, 480);

    // Menus and commands.
    mnu_Main = new QMenuBar(this);
    mnu_Main->setObjectName(QStringLiteral("mnu_Main"));
    mnu_File = mnu_Main->addMenu(QStringLiteral("文件"));
    mnu_File->setObjectName(QStringLiteral("mnu_File"));
    act_Print = addAction(mnu_File, "act_Print", QStringLiteral("报表打印"));
    act_Design = addAction(mnu_File, "act_Design", QStringLiteral("报表设计"));
    mnu_File->addSeparator();
    act_Upload = addAction(mnu_File, "act_Upload", QStringLiteral("报表上传"));
    act_Download = addAction(mnu_File, "act_Download", QStringLiteral("报表下载"));
    mnu_File->addSeparator();
    act_Add = addAction(mnu_File, "act_Add", QStringLiteral("新增报表"));
    act_Delete = addAction(mnu_File, "act_Delete", QStringLiteral("删除报表"));
    mnu_File->addSeparator();
    act_Exit = addAction(mnu_File, "act_Exit", QStringLiteral("退出中心"));

    mnu_View = mnu_Main->addMenu(QStringLiteral("查看"));
    mnu_View->setObjectName(QStringLiteral("mnu_View"));
    act_LargeIcon = addAction(mnu_View, "act_LargeIcon", QStringLiteral("大图标"));
    act_SmallIcon = addAction(mnu_View, "act_SmallIcon", QStringLiteral("小图标"));
    act_List = addAction(mnu_View, "act_List", QStringLiteral("列表"));
    act_Details = addAction(mnu_View, "act_Details", QStringLiteral("详细信息"));
    mnu_View->addSeparator();
    act_Refresh = addAction(mnu_View, "act_Refresh", QStringLiteral("刷新列表"));

    mnu_Help = mnu_Main->addMenu(QStringLiteral("帮助"));
    mnu_Help->setObjectName(QStringLiteral("mnu_Help"));
    act_About = addAction(mnu_Help, "act_About", QStringLiteral("关于..."));
    act_About->setEnabled(false);

    // The exclusive group unchecks the previous style by itself, so setViewStyle only has to check
    // the new one.
    m_styles = new QActionGroup(this);
    m_styles->setExclusive(true);
    for (QAction* a : {act_LargeIcon, act_SmallIcon, act_List, act_Details}) {
        a->setCheckable(true);
        m_styles->addAction(a);
    }

    const QIcon fileIcon = style()->standardIcon(QStyle::SP_FileIcon);
    act_LargeIcon->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    act_SmallIcon->setIcon(style()->standardIcon(QStyle::SP_FileDialogListView));
    act_List->setIcon(style()->standardIcon(QStyle::SP_FileDialogListView));
    act_Details->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    act_Refresh->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));

    tb_View = new QToolBar(this);
    tb_View->setObjectName(QStringLiteral("tb_View"));
    tb_View->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tb_View->addActions({act_LargeIcon, act_SmallIcon, act_List, act_Details});
    tb_View->addSeparator();
    tb_View->addAction(act_Refresh);

    // The list: one model, shown either by the icon/list view or by the detail view.
    m_model = new QStandardItemModel(0, 6, this);
    // LoadList appends its cells in this same order, so a column added or moved here must change
    // there as well.
    m_model->setHorizontalHeaderLabels({QStringLiteral("报表名称"), QStringLiteral("报表编码"), QStringLiteral("版本号"),
                                        QStringLiteral("最后更新"), QStringLiteral("上传人"), QStringLiteral("备注")});

    lv_ReportDetail = new QTreeView(this);
    lv_ReportDetail->setObjectName(QStringLiteral("lv_ReportDetail"));
    lv_ReportDetail->setModel(m_model);
    lv_ReportDetail->setRootIsDecorated(false);
    lv_ReportDetail->setUniformRowHeights(true);
    lv_ReportDetail->setAllColumnsShowFocus(true);
    lv_ReportDetail->setSelectionBehavior(QAbstractItemView::SelectRows);
    lv_ReportDetail->setSelectionMode(QAbstractItemView::SingleSelection);
    lv_ReportDetail->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lv_ReportDetail->setIconSize(QSize(16, 16));
    // Five widths serve six columns: the last one, the remarks, takes whatever space is left
    // through setStretchLastSection.
    const int widths[] = {200, 90, 60, 90, 80};
    for (int c = 0; c < 5; ++c)
        lv_ReportDetail->header()->resizeSection(c, widths[c]);
    lv_ReportDetail->header()->setStretchLastSection(true);

    lv_Report = new QListView(this);
    lv_Report->setObjectName(QStringLiteral("lv_Report"));
    lv_Report->setModel(m_model);
    lv_Report->setModelColumn(0);
    // Sharing the selection keeps the chosen report when the style changes and lets selectedRow
    // ask the tree alone. It must follow both setModel calls: setModel gives a view a new
    // selection model, and a shared one must belong to the same model.
    lv_Report->setSelectionModel(lv_ReportDetail->selectionModel());
    lv_Report->setSelectionMode(QAbstractItemView::SingleSelection);
    lv_Report->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lv_Report->setResizeMode(QListView::Adjust);
    lv_Report->setUniformItemSizes(true);

    m_stack = new QStackedWidget(this);
    m_stack->addWidget(lv_Report);
    m_stack->addWidget(lv_ReportDetail);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(mnu_Main);
    layout->addWidget(tb_View);
    // An empty centre says what belongs in it and how a report gets there.
    lbl_Empty = new QLabel(QStringLiteral("报表中心还没有报表。这里存放自行设计的统计报表(.rmf 文件):用“文件”菜单的“新增报表”上传后,"
                                          "双击即可运行。各记录窗口的打印模板不在这里,在其“打印”下拉菜单中。"),
                           this);
    lbl_Empty->setObjectName(QStringLiteral("lbl_Empty"));
    lbl_Empty->setWordWrap(true);
    lbl_Empty->setContentsMargins(12, 10, 12, 10);
    lbl_Empty->setStyleSheet(QStringLiteral("QLabel { background: #fff8dc; color: #5a4a00; border-bottom: 1px solid #e0d49a; }"));
    // Stays hidden until LoadList has read the list and found no rows.
    lbl_Empty->hide();
    layout->addWidget(lbl_Empty);
    layout->addWidget(m_stack, 1);

    m_watcher = new PressWatcher(this);
    for (QAbstractItemView* v : {static_cast<QAbstractItemView*>(lv_Report), static_cast<QAbstractItemView*>(lv_ReportDetail)}) {
        m_watcher->watch(v);
        v->setContextMenuPolicy(Qt::CustomContextMenu);
        // For a scroll area this signal gives the position in viewport coordinates, so
        // showContextMenu can use it for indexAt and for mapping to the screen without conversion.
        connect(v, &QWidget::customContextMenuRequested, this, [this, v](const QPoint& pos) { showContextMenu(v, pos); });
        // The index only proves that a report was hit. printReport works from the selection, which
        // the press before the double click has already moved to that row.
        connect(v, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
            if (index.isValid())
                printReport();
        });
    }

    connect(act_Print, &QAction::triggered, this, &Tfm_ReportCenter::printReport);
    connect(act_Add, &QAction::triggered, this, &Tfm_ReportCenter::addReport);
    connect(act_Delete, &QAction::triggered, this, &Tfm_ReportCenter::deleteReport);
    connect(act_Refresh, &QAction::triggered, this, &Tfm_ReportCenter::LoadList);
    connect(act_Exit, &QAction::triggered, this, &QDialog::reject);
    connect(act_LargeIcon, &QAction::triggered, this, [this] { setViewStyle(LargeIcons); });
    connect(act_SmallIcon, &QAction::triggered, this, [this] { setViewStyle(SmallIcons); });
    connect(act_List, &QAction::triggered, this, [this] { setViewStyle(ListStyle); });
    connect(act_Details, &QAction::triggered, this, [this] { setViewStyle(Details); });
    // "报表设计", "报表上传" and "报表下载" carry no action here.

    m_icon = fileIcon;
    // Nothing has been pressed yet, so the commands that need a report start disabled; adding one
    // needs no report and stays enabled.
    for (QAction* a : {act_Print, act_Design, act_Upload, act_Download, act_Delete})
        a->setEnabled(false);
    // Comes last because it uses the views, the stack and the checkable actions, all of which must
    // exist by now.
    setViewStyle(Details);
}

Tfm_ReportCenter::~Tfm_ReportCenter() = default;

QAction* Tfm_ReportCenter::addAction(QMenu* menu, const char* name, const QString& text) {
    QAction* a = menu->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

void Tfm_ReportCenter::showEvent(QShowEvent* event) {
    Tfm_BaseForm::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Skipping them keeps the selection and avoids another database read.
    if (!event->spontaneous())
        LoadList();
}

QAbstractItemView* Tfm_ReportCenter::currentView() const {
    return m_style == Details ? static_cast<QAbstractItemView*>(lv_ReportDetail) : static_cast<QAbstractItemView*>(lv_Report);
}

// The three icon and list styles are settings of the same list view, while the details style only
// brings the tree to the front. Each case must set every property that another style changes,
// since values set explicitly stay on the list view from one style to the next.
void Tfm_ReportCenter::setViewStyle(ViewStyle style) {
    m_style = style;
    switch (style) {
    case LargeIcons:
        lv_Report->setViewMode(QListView::IconMode);
        lv_Report->setIconSize(QSize(32, 32));
        lv_Report->setFlow(QListView::LeftToRight);
        lv_Report->setGridSize(QSize(110, 76));
        lv_Report->setWordWrap(true);
        // Needed for calls that don't come from a click, such as the constructor's. setChecked
        // doesn't emit triggered, so it can't call back into this method.
        act_LargeIcon->setChecked(true);
        break;
    case SmallIcons:
        lv_Report->setViewMode(QListView::ListMode);
        lv_Report->setIconSize(QSize(16, 16));
        lv_Report->setFlow(QListView::LeftToRight);
        lv_Report->setGridSize(QSize(180, 22));
        lv_Report->setWordWrap(false);
        act_SmallIcon->setChecked(true);
        break;
    case ListStyle:
        lv_Report->setViewMode(QListView::ListMode);
        lv_Report->setIconSize(QSize(16, 16));
        lv_Report->setFlow(QListView::TopToBottom);
        // An empty size switches the grid off; otherwise the 180 by 22 cells of the small icons,
        // say, would remain.
        lv_Report->setGridSize(QSize());
        lv_Report->setWordWrap(false);
        act_List->setChecked(true);
        break;
    case Details:
        act_Details->setChecked(true);
        break;
    }
    if (style != Details) {
        // Icon mode would by default let the user drag items about; Static keeps them in place.
        lv_Report->setMovement(QListView::Static);
        // With wrapping, small icons fill a row and continue on the next one, while the list style
        // fills a column from top to bottom and continues to its right.
        lv_Report->setWrapping(true);
        lv_Report->setResizeMode(QListView::Adjust);
    }
    // currentView decides by m_style, so the style has to be stored before this call.
    m_stack->setCurrentWidget(currentView());
}

int Tfm_ReportCenter::reportCount() const {
    return m_model->rowCount();
}

// A row outside the model gives an invalid index and so 0; codeAt and nameAt give an empty string
// in the same case.
qint64 Tfm_ReportCenter::keyAt(int row) const {
    return m_model->index(row, 0).data(KeyRole).toLongLong();
}

QString Tfm_ReportCenter::codeAt(int row) const {
    return m_model->index(row, 0).data(CodeRole).toString();
}

QString Tfm_ReportCenter::nameAt(int row) const {
    return m_model->index(row, 0).data(NameRole).toString();
}

QString Tfm_ReportCenter::cellText(int row, int column) const {
    return m_model->index(row, column).data().toString();
}

// Returns -1 when nothing is selected. A click in the tree selects every cell of the row and one
// in the list view only the first cell, but any of these indexes gives the same row number.
int Tfm_ReportCenter::selectedRow() const {
    const QModelIndexList rows = lv_ReportDetail->selectionModel()->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.first().row();
}

// Clearing the rows also drops the selection, so selectedRow returns -1 until a report is chosen
// again.
void Tfm_ReportCenter::LoadList() {
    m_model->setRowCount(0);
    // Every command that needs a report waits for a report to be pressed again.
    for (QAction* a : {act_Print, act_Design, act_Upload, act_Download, act_Delete})
        a->setEnabled(false);
    db::RowSet rows;
    try {
        rows = ReportCentre::list(m_dm.connection(), Tfm_UpReport::CentreFlag);
    } catch (const db::DbError& e) {
        // The old rows are already gone, so after a failed read the list stays empty, and the hint
        // label keeps the state it had.
        Msg::failed(QStringLiteral("对不起,读取数据表失败!"), e, lcUi());
        return;
    }
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QDate date = rows.value(r, QStringLiteral("DTDATE")).toDate();
        QList<QStandardItem*> items;
        auto* caption = new QStandardItem(m_icon, rows.text(r, QStringLiteral("NAME")));
        caption->setData(rows.value(r, QStringLiteral("AUTOID")).toLongLong(), KeyRole);
        caption->setData(rows.text(r, QStringLiteral("CODE")), CodeRole);
        caption->setData(rows.text(r, QStringLiteral("NAME")), NameRole);
        caption->setToolTip(rows.text(r, QStringLiteral("NAME")));
        // A null version is shown as a blank cell, which keeps it apart from a real version 0; an
        // invalid date is left blank in the same way.
        items << caption << new QStandardItem(rows.text(r, QStringLiteral("CODE")))
              << new QStandardItem(rows.isNull(r, rows.indexOf(QStringLiteral("VER")))
                                       ? QString()
                                       : QString::number(rows.value(r, QStringLiteral("VER")).toInt()))
              << new QStandardItem(date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString())
              << new QStandardItem(rows.text(r, QStringLiteral("UPNAME")))
              << new QStandardItem(rows.text(r, QStringLiteral("MEMO")));
        for (QStandardItem* it : items)
            it->setEditable(false);
        // The model takes ownership of the items here, so nothing else has to delete them.
        m_model->appendRow(items);
    }
    lbl_Empty->setVisible(rows.rowCount() == 0);
}

// Any mouse button counts. A right press on a report therefore enables the commands before the
// File menu pops up at that spot, and a press on blank space disables them.
void Tfm_ReportCenter::pressed(QAbstractItemView* view, const QPoint& pos) {
    const bool onReport = view->indexAt(pos).isValid();
    act_Print->setEnabled(onReport);
    act_Download->setEnabled(onReport);
    act_Delete->setEnabled(onReport);
    if (!onReport) {
        act_Design->setEnabled(false);
        act_Upload->setEnabled(false);
    }
}

// A report under the pointer brings up the File menu with its commands, blank space the View menu.
// Both are the menu bar's own menus, so their enabled and checked states are the same in both
// places.
QMenu* Tfm_ReportCenter::contextMenuAt(const QPoint& pos) const {
    return currentView()->indexAt(pos).isValid() ? mnu_File : mnu_View;
}

void Tfm_ReportCenter::showContextMenu(QAbstractItemView* view, const QPoint& pos) {
    // Both views are connected to this method, but contextMenuAt looks only into the one on show,
    // so a position from the other would be tested against the wrong view.
    if (view != currentView())
        return;
    contextMenuAt(pos)->popup(view->viewport()->mapToGlobal(pos));
}

// Reached from the menu and from a double click, which doesn't go through the action's enabled
// state, so the right and the selection are both checked here.
void Tfm_ReportCenter::printReport() {
    if (!m_dm.HasRight(m_dm.session().UserCode, QStringLiteral("0405"))) {
        Msg::info(kNoRight);
        return;
    }
    const int row = selectedRow();
    if (row < 0)
        return;
    report::ReportJob job(codeAt(row), &m_dm.connection());
    job.setScope(report::TemplateStore::CentreReport);
    // Every value goes to the report's queries as a bound parameter.
    job.setVariable(QStringLiteral("单位名称"), m_dm.session().CompanyName);
    job.setVariable(QStringLiteral("操作员"), m_dm.session().UserName);
    job.setVariable(QStringLiteral("测试"), m_dm.session().FleetFilter);
    job.setVariable(QStringLiteral("起始日期"),
                    m_dm.DefaultStartDate(m_dm.today()).toString(QStringLiteral("yyyy-MM-dd")));
    // The fleet filter as values a query can use: "B.SSCD IN (:车队)" stands for one parameter
    // per fleet key; "全部车队" is 1 when the user sees every fleet.
    QVariantList fleets;
    // Each key becomes its own list entry: keys 3 and 7 give a list of two values, not one text
    // "3,7".
    for (qint64 k : m_dm.FleetKeys())
        fleets << k;
    job.setVariable(QStringLiteral("车队"), fleets);
    // Surrounding blanks and letter case don't matter: " all " gives 1, while "3,7" or an empty
    // filter gives 0.
    job.setVariable(QStringLiteral("全部车队"),
                    m_dm.session().FleetFilter.trimmed().compare(QStringLiteral("ALL"), Qt::CaseInsensitive) == 0 ? 1 : 0);
    job.setClock(m_dm.now());
    job.preview(this);
}

void Tfm_ReportCenter::addReport() {
    if (!m_dm.HasRight(m_dm.session().UserCode, QStringLiteral("0401"))) {
        Msg::info(kNoRight);
        return;
    }
    Tfm_UpReport dlg(this);
    // Cancelling the dialog skips the reload, so the list and its selection stay as they were.
    if (dlg.exec() == QDialog::Accepted)
        LoadList();
}

// The right, the selection and the user's confirmation must all be there before the database is
// touched.
void Tfm_ReportCenter::deleteReport() {
    if (!m_dm.HasRight(m_dm.session().UserCode, QStringLiteral("0403"))) {
        Msg::info(kNoRight);
        return;
    }
    const int row = selectedRow();
    if (row < 0)
        return;
    if (!Msg::ask(QStringLiteral("请确认是否删除『") + nameAt(row) + QStringLiteral("』")))
        return;
    try {
        // The report is removed by the same flag LoadList reads with, plus its code; the key held
        // in KeyRole isn't used.
        ReportCentre::remove(m_dm.connection(), Tfm_UpReport::CentreFlag, codeAt(row));
    } catch (const db::DbError& e) {
        Msg::failed(QStringLiteral("对不起,删除报表失败!"), e, lcUi());
        // After a failure the list is left alone, so the report is still shown and selected.
        return;
    }
    Msg::info(QStringLiteral("删除报表成功!"));
    // Reading the list again removes the row, disables the report commands and brings up the hint
    // if this was the last report.
    LoadList();
}
