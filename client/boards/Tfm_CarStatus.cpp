#include "client/boards/Tfm_CarStatus.h"

#include "client/framework/DateBox.h"
#include "client/boards/IconListModel.h"
#include "common/IniFile.h"
#include "client/framework/ListModel.h"
#include "common/Msg.h"
#include "client/boards/RefreshTimer.h"
#include "client/framework/DataEvents.h"
#include "client/boards/ScrollingText.h"
#include "client/boards/StatusIcons.h"
#include "client/framework/TRefer.h"
#include "client/framework/Tfm_DM.h"
#include "client/boards/VehicleCommands.h"
#include "client/framework/WindowRegistry.h"
#include "common/Log.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

namespace {
// INI section in which this form keeps the driver panel switch, the refresh interval and the
// splitter sizes.
const QString kSysSet = QStringLiteral("SysSet");
const QString kRefused = QStringLiteral("对不起,您无该项操作权限!");
// Indexed by the id of the checked button in grp_Status, so the order must match the radio texts
// in buildVehicleFilters: id 0 is "全部", id 2 gives "出车".
const QStringList kVehicleStates{QString(), QStringLiteral("可用"), QStringLiteral("出车"), QStringLiteral("维修"),
                                 QStringLiteral("其它")};
// The same for grp_DrvStatus and the radio texts in buildDriverPanel. It is one entry shorter than
// the vehicle list, so "其它" is id 3 here and id 4 there.
const QStringList kDriverStates{QString(), QStringLiteral("空闲"), QStringLiteral("出车"), QStringLiteral("其它")};
// Colours of the system (BGR values of the original palette, as RGB).
const QColor kEditColour(0xFA, 0xFA, 0xFA);   // 16448250
// The old number holds blue in its high byte: 2512602 is 0x2656DA, which read from the low byte up
// gives red DA, green 56, blue 26.
const QColor kDecidedLong(0xDA, 0x56, 0x26);  // 2512602: agreed, leader not yet, long distance
const QColor kTipColour(0x8E, 0xC6, 0xFF);    // 16762766

// Deletes the fleet with Delete or Backspace.
class ClearKeys : public QObject {
public:
    // The box becomes the parent, so it deletes the filter with itself and callers can create one
    // with a bare new and keep no pointer.
    ClearKeys(QLineEdit* box, std::function<void()> cleared) : QObject(box), m_box(box), m_cleared(std::move(cleared)) {
        box->installEventFilter(this);
    }
    // Works as an event filter because a read-only box would not act on these keys itself. One
    // press empties the whole box, not just one character.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::KeyPress)
            return false;
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k != Qt::Key_Delete && k != Qt::Key_Backspace)
            return false;
        // The box is emptied before the callback runs, because the callback reads its text to
        // build the new filter.
        m_box->clear();
        m_cleared();
        // True swallows the key press, so the line edit does not handle it a second time.
        return true;
    }

private:
    QLineEdit* m_box;
    std::function<void()> m_cleared;
};

// Every icon takes its whole grid cell, so a plate is never cut to fit the first one's width.
class CellDelegate : public QStyledItemDelegate {
public:
    // The constant size also makes setUniformItemSizes valid for the lists that use this delegate.
    // It is chosen slightly smaller than the grid: 100 x 80 inside 104 x 84 for vehicles, 72 x 58
    // inside 76 x 62 for drivers.
    CellDelegate(QSize cell, QObject* parent) : QStyledItemDelegate(parent), m_cell(cell) {}
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return m_cell; }

private:
    QSize m_cell;
};

QFrame* card(QWidget* parent, const QString& name) {
    auto* f = new QFrame(parent);
    f->setObjectName(name);
    f->setFrameShape(QFrame::NoFrame);
    // The selector names this one object, since QLabel and other children are QFrames too and a
    // plain QFrame rule would draw the border around each of them.
    f->setStyleSheet(QStringLiteral("QFrame#%1 { background: white; border: 1px solid #dfe3ea; border-radius: 6px; }").arg(name));
    return f;
}

QLabel* heading(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("font-weight: bold; color: #2f3a4f; padding: 2px 0;"));
    return l;
}
}  // namespace

Tfm_CarStatus::Tfm_CarStatus(QWidget* parent)
    : Tfm_BaseForm(parent), m_cars(new IconListModel(this)), m_drivers(new IconListModel(this)), m_requests(new ListModel(this)) {
    setObjectName(QStringLiteral("fm_CarStatus"));
    setWindowTitle(QStringLiteral("车辆状态图"));
    resize(1100, 720);
    m_timer = new RefreshTimer([this] { return tick(); }, this);
    connect(&DataEvents::instance(), &DataEvents::changed, m_timer, &RefreshTimer::changed);

    m_cars->setPictures({StatusIcons::vehicle(0), StatusIcons::vehicle(1), StatusIcons::vehicle(2), StatusIcons::vehicle(3)});
    m_drivers->setPictures({StatusIcons::driver(0), StatusIcons::driver(1), StatusIcons::driver(2)});

    Tfm_DM& dm = Tfm_DM::instance();
    m_showDrivers = IniFile().readBool(kSysSet, QStringLiteral("ShowDRVSTAT"), true);
    m_mayRequest = dm.HasRight(dm.session().UserCode, QStringLiteral("0210"));

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(6, 6, 6, 6);
    root->setSpacing(6);
    root->addWidget(buildVehicleFilters());

    m_main = new QSplitter(Qt::Horizontal, this);
    m_main->setObjectName(QStringLiteral("spl_Main"));
    m_main->setChildrenCollapsible(false);
    root->addWidget(m_main, 1);

    // Left: vehicle types above the drivers.
    m_left = new QSplitter(Qt::Vertical, m_main);
    m_left->setObjectName(QStringLiteral("spl_Left"));
    m_left->setChildrenCollapsible(false);
    tv_Type = new QTreeWidget(m_left);
    tv_Type->setObjectName(QStringLiteral("tv_Type"));
    tv_Type->setHeaderHidden(true);
    tv_Type->setMinimumHeight(80);
    connect(tv_Type, &QTreeWidget::currentItemChanged, this, [this] {
        if (m_shown && !m_updating)
            refreshVehicles();
    });
    m_left->addWidget(tv_Type);
    m_left->addWidget(buildDriverPanel());
    m_left->setMinimumWidth(180);
    m_main->addWidget(m_left);

    // Right: the picture above the requests.
    m_right = new QSplitter(Qt::Vertical, m_main);
    m_right->setObjectName(QStringLiteral("spl_Right"));
    m_right->setChildrenCollapsible(false);
    m_right->addWidget(buildPicture());
    m_right->addWidget(buildRequestPanel());
    m_main->addWidget(m_right);
    m_main->setStretchFactor(1, 1);
    m_right->setStretchFactor(0, 1);

    pnl_Driver->setVisible(m_showDrivers);
    pnl_Request->setVisible(m_mayRequest);

    for (QLineEdit* e : findChildren<QLineEdit*>())
        e->setStyleSheet(QStringLiteral("QLineEdit { background: %1; }").arg(kEditColour.name()));
    restoreSizes();
    for (QSplitter* s : {m_main, m_left, m_driverSplit, m_right})
        if (s)
            connect(s, &QSplitter::splitterMoved, this, [this] { storeSizes(); });
}

Tfm_CarStatus::~Tfm_CarStatus() = default;

// Makes a text box with a button that opens a choice list. The callback is run after a choice and
// is also handed to onEnter for the box. The caller has to place both widgets in a layout; the
// button comes back through the last parameter, which may be null.
QLineEdit* Tfm_CarStatus::chooserBox(const QString& name, const QString& listName, const QString& kind, bool stopped,
                                     const std::function<void()>& changed, QWidget* parent, QToolButton** button) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setMinimumWidth(90);
    auto* b = new QToolButton(parent);
    // Drops the four characters of "edt_", so edt_Dept gets btn_Dept. A name without a prefix of
    // that length would lose part of itself.
    b->setObjectName(QStringLiteral("btn_") + name.mid(4));
    b->setText(QStringLiteral("…"));
    // Without focus the button stays out of the Tab order, and a click on it leaves the cursor in
    // the text box.
    b->setFocusPolicy(Qt::NoFocus);
    // Captures by value, because the lambda runs long after the arguments of chooserBox are gone.
    connect(b, &QToolButton::clicked, this, [box, listName, kind, stopped, changed] {
        TRefer refer;
        const bool chosen = refer.Choose(listName, kind, stopped ? QStringLiteral("1") : QString()) == QDialog::Accepted;
        // Stands before the early return so that a cancelled list is released as well.
        TRefer::Release(listName);
        if (!chosen)
            return;
        box->setText(refer.Text);
        // The key travels with the box as a dynamic property. In this form only fleetChosen reads
        // it; the other filters work with the text. It must be set before changed() runs, or
        // fleetChosen would see the previous key.
        box->setProperty("key", refer.Key);
        changed();
    });
    onEnter(box, changed);
    if (button)
        *button = b;
    return box;
}

// Builds the two filter rows. The handlers of the chooser boxes and radio buttons need no m_shown
// check, as they react to the user; those of the sort controls have one, since their signals also
// fire when code changes the value.
QWidget* Tfm_CarStatus::buildVehicleFilters() {
    QFrame* bar = card(this, QStringLiteral("pnl_Filter"));
    auto* v = new QVBoxLayout(bar);
    v->setContentsMargins(8, 6, 8, 6);
    v->setSpacing(4);

    auto* row1 = new QHBoxLayout;
    grp_Status = new QButtonGroup(this);
    const QStringList texts{QStringLiteral(" 全部"), QStringLiteral(" 可用"), QStringLiteral(" 出车"), QStringLiteral(" 维修"),
                            QStringLiteral(" 其它(病事假)")};
    for (int i = 0; i < texts.size(); ++i) {
        auto* r = new QRadioButton(texts[i], bar);
        r->setObjectName(QStringLiteral("rb_Status%1").arg(i));
        // Button 0 stands for all states and has no picture, so the image number is one less than
        // the id: button 3, "维修", shows image 2.
        if (i > 0)
            r->setIcon(QIcon(StatusIcons::vehicle(i - 1, 20)));
        grp_Status->addButton(r, i);
        row1->addWidget(r);
    }
    grp_Status->button(0)->setChecked(true);
    // The leave type matters only for "其它", so box and button start hidden and appear with id 4.
    // The button is a local variable, which is why the click handler captures its pointer.
    QToolButton* leaveButton = nullptr;
    edt_LeaveType = chooserBox(QStringLiteral("edt_LeaveType"), QStringLiteral("fm_Dictionary"), QStringLiteral("015"), true,
                               [this] { refreshVehicles(); }, bar, &leaveButton);
    edt_LeaveType->setPlaceholderText(QStringLiteral("请假类型"));
    row1->addWidget(edt_LeaveType);
    row1->addWidget(leaveButton);
    edt_LeaveType->setVisible(false);
    leaveButton->setVisible(false);
    // idClicked comes from a click and not from setChecked, so the preset in showEvent does not
    // start an extra read.
    connect(grp_Status, &QButtonGroup::idClicked, this, [this, leaveButton](int id) {
        edt_LeaveType->setVisible(id == 4);
        leaveButton->setVisible(id == 4);
        refreshVehicles();
    });
    row1->addStretch(1);
    row1->addWidget(new QLabel(QStringLiteral("排序："), bar));
    cmb_Sort = new QComboBox(bar);
    cmb_Sort->setObjectName(QStringLiteral("cmb_Sort"));
    // vehicleFilter casts the index straight to Board::Sort, so the order of these texts must
    // follow that enumeration. They are added before the signal is connected, because filling an
    // empty combo box changes its index from -1 to 0.
    cmb_Sort->addItems({QString(), QStringLiteral("按车辆类型"), QStringLiteral("按出车状态"), QStringLiteral("按出车次数"),
                        QStringLiteral("按预回日期")});
    cmb_Sort->setMinimumWidth(110);
    connect(cmb_Sort, &QComboBox::currentIndexChanged, this, [this] {
        if (m_shown)
            refreshVehicles();
    });
    row1->addWidget(cmb_Sort);
    chk_Reverse = new QCheckBox(QStringLiteral("反序"), bar);
    chk_Reverse->setObjectName(QStringLiteral("chk_Reverse"));
    connect(chk_Reverse, &QCheckBox::toggled, this, [this] {
        if (m_shown)
            refreshVehicles();
    });
    row1->addWidget(chk_Reverse);
    v->addLayout(row1);

    auto* row2 = new QHBoxLayout;
    auto add = [&](const QString& label, QLineEdit* box, QToolButton* button) {
        row2->addWidget(new QLabel(label, bar));
        row2->addWidget(box, 1);
        row2->addWidget(button);
        row2->addSpacing(8);
    };
    // One variable serves all five boxes in turn, since each button is put into the row before the
    // next call overwrites the pointer.
    QToolButton* b = nullptr;
    edt_Brand = chooserBox(QStringLiteral("edt_Brand"), QStringLiteral("fm_Dictionary"), QStringLiteral("006"), true,
                           [this] { refreshVehicles(); }, bar, &b);
    add(QStringLiteral("品牌："), edt_Brand, b);
    edt_Model = chooserBox(QStringLiteral("edt_Model"), QStringLiteral("fm_Dictionary"), QStringLiteral("007"), true,
                           [this] { refreshVehicles(); }, bar, &b);
    add(QStringLiteral("型号："), edt_Model, b);
    edt_Dept = chooserBox(QStringLiteral("edt_Dept"), QStringLiteral("fm_Department"), QString(), true,
                          [this] { refreshVehicles(); }, bar, &b);
    new ClearKeys(edt_Dept, [this] { refreshVehicles(); });
    add(QStringLiteral("部门："), edt_Dept, b);
    edt_CarNo = chooserBox(QStringLiteral("edt_CarNo"), QStringLiteral("fm_Car"), QString(), false,
                           [this] { refreshVehicles(); }, bar, &b);
    add(QStringLiteral("车牌："), edt_CarNo, b);
    edt_Fleet = chooserBox(QStringLiteral("edt_Fleet"), QStringLiteral("fm_Dictionary"), QStringLiteral("020"), true,
                           [this] { fleetChosen(); }, bar, &b);
    // The fleet is filtered by key, not by name. Keeping the box read-only means text and key come
    // together from the choice list and a typed name without a key cannot arise.
    edt_Fleet->setReadOnly(true);
    // The key has to go along with the text, or the property would still hold the fleet that was
    // just removed.
    new ClearKeys(edt_Fleet, [this] {
        edt_Fleet->setProperty("key", QVariant());
        fleetChosen();
    });
    add(QStringLiteral("车队："), edt_Fleet, b);
    v->addLayout(row2);
    return bar;
}

// Builds the legend, the icon list with its context menu, and the foot line for the counts. The
// legend uses the same image numbers as the list, so its names must stay in the order 0 "可用" to 3
// "其它".
QWidget* Tfm_CarStatus::buildPicture() {
    QFrame* box = card(this, QStringLiteral("pnl_Car"));
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(8, 6, 8, 6);
    v->setSpacing(4);

    auto* legend = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral(" 车辆图标说明："), box);
    title->setObjectName(QStringLiteral("lbl_Legend"));
    title->setStyleSheet(QStringLiteral("color: #2f3a4f; font-weight: bold;"));
    legend->addWidget(title);
    const QStringList names{QStringLiteral("可用"), QStringLiteral("出车"), QStringLiteral("维修"), QStringLiteral("其它")};
    for (int i = 0; i < names.size(); ++i) {
        auto* pic = new QLabel(box);
        pic->setPixmap(StatusIcons::vehicle(i, 22));
        legend->addWidget(pic);
        auto* t = new QLabel(names[i], box);
        t->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(StatusIcons::vehicleColour(i).darker(120).name()));
        legend->addWidget(t);
        legend->addSpacing(10);
    }
    legend->addStretch(1);
    auto* hint = new QLabel(QStringLiteral("注：可在车牌号上右键操作"), box);
    hint->setStyleSheet(QStringLiteral("color: #8a93a6;"));
    legend->addWidget(hint);
    v->addLayout(legend);

    lv_Car = new QListView(box);
    lv_Car->setObjectName(QStringLiteral("lv_Car"));
    lv_Car->setModel(m_cars);
    lv_Car->setViewMode(QListView::IconMode);
    lv_Car->setMovement(QListView::Static);
    lv_Car->setResizeMode(QListView::Adjust);
    lv_Car->setWrapping(true);
    lv_Car->setUniformItemSizes(true);
    lv_Car->setIconSize(QSize(52, 52));
    lv_Car->setGridSize(QSize(104, 84));
    lv_Car->setItemDelegate(new CellDelegate(QSize(100, 80), lv_Car));
    lv_Car->setSpacing(2);
    lv_Car->setWordWrap(false);
    lv_Car->setTextElideMode(Qt::ElideMiddle);
    lv_Car->setSelectionMode(QAbstractItemView::SingleSelection);
    lv_Car->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lv_Car->setContextMenuPolicy(Qt::CustomContextMenu);
    lv_Car->setStyleSheet(QStringLiteral(
        "QListView { background: #f7f9fc; border: none; }"
        "QListView::item { border-radius: 6px; padding: 2px; color: #243047; }"
        "QListView::item:hover { background: #e8effd; }"
        "QListView::item:selected { background: #d3e1fd; color: #13203a; }"
        "QToolTip { background-color: %1; color: #13203a; font-size: 9pt; border: 1px solid #6f9bd8; }")
                              .arg(kTipColour.name()));
    // Must come after setModel, which gives the view its selection model. Tips cost a database
    // read, so one is built when a vehicle becomes current and not for the whole list. During a
    // refresh this is skipped and refreshVehicles checks the tip itself at the end.
    connect(lv_Car->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& at) {
        if (!m_updating && at.isValid())
            buildTip(at.row());
    });
    mnu_Car = new QMenu(this);
    mnu_Car->setObjectName(QStringLiteral("mnu_Car"));
    // The command id doubles as the object name of the action; prepareMenu uses it to find the
    // command again. The id is copied into the lambda, while the row is read from m_menuRow only
    // when the entry is triggered.
    for (const Board::VehicleCommand& c : Board::vehicleCommands()) {
        QAction* a = mnu_Car->addAction(c.caption);
        a->setObjectName(c.id);
        const QString id = c.id;
        connect(a, &QAction::triggered, this, [this, id] { runVehicleCommand(id, m_menuRow); });
    }
    // The position is in viewport coordinates, which is what indexAt expects and why mapToGlobal
    // is called on the viewport. Making the vehicle current first lets the selection show which
    // one the menu acts on; a click on empty space opens no menu.
    connect(lv_Car, &QListView::customContextMenuRequested, this, [this](const QPoint& pos) {
        const QModelIndex at = lv_Car->indexAt(pos);
        if (!at.isValid())
            return;
        lv_Car->setCurrentIndex(at);
        prepareMenu(at.row());
        mnu_Car->exec(lv_Car->viewport()->mapToGlobal(pos));
    });
    v->addWidget(lv_Car, 1);

    auto* foot = new QHBoxLayout;
    lbl_Count = new QLabel(box);
    lbl_Count->setObjectName(QStringLiteral("lbl_Count"));
    lbl_Count->setStyleSheet(QStringLiteral("color: #2f3a4f; font-weight: bold;"));
    foot->addWidget(lbl_Count);
    foot->addSpacing(16);
    lbl_Dept = new ScrollingText(box);
    lbl_Dept->setObjectName(QStringLiteral("lbl_Dept"));
    lbl_Dept->setStyleSheet(QStringLiteral("color: #c0392b;"));
    foot->addWidget(lbl_Dept, 1);
    v->addLayout(foot);
    return box;
}

// Builds the filters above the driver list. Their splitter is kept in m_driverSplit, because its
// position is saved and restored with the others.
QWidget* Tfm_CarStatus::buildDriverPanel() {
    pnl_Driver = new QWidget(this);
    pnl_Driver->setObjectName(QStringLiteral("pnl_Driver"));
    auto* v = new QVBoxLayout(pnl_Driver);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    v->addWidget(heading(QStringLiteral("驾驶员状态"), pnl_Driver));

    m_driverSplit = new QSplitter(Qt::Vertical, pnl_Driver);
    m_driverSplit->setObjectName(QStringLiteral("spl_Driver"));
    m_driverSplit->setChildrenCollapsible(false);
    m_driverFilters = new QWidget(m_driverSplit);
    m_driverFilters->setObjectName(QStringLiteral("pnl_DriverFilter"));
    auto* f = new QVBoxLayout(m_driverFilters);
    f->setContentsMargins(0, 0, 0, 0);
    f->setSpacing(2);
    grp_DrvStatus = new QButtonGroup(this);
    auto* radios = new QGridLayout;
    const QStringList texts{QStringLiteral("全部"), QStringLiteral("空闲"), QStringLiteral("出车"), QStringLiteral("其它(病事假)")};
    for (int i = 0; i < texts.size(); ++i) {
        auto* r = new QRadioButton(texts[i], m_driverFilters);
        r->setObjectName(QStringLiteral("rb_DrvStatus%1").arg(i));
        grp_DrvStatus->addButton(r, i);
        // Two buttons to a row: id 2 goes to row 1, column 0 and id 3 to row 1, column 1.
        radios->addWidget(r, i / 2, i % 2);
    }
    grp_DrvStatus->button(0)->setChecked(true);
    f->addLayout(radios);
    auto* leave = new QHBoxLayout;
    QToolButton* lb = nullptr;
    edt_DrvLeaveType = chooserBox(QStringLiteral("edt_DrvLeaveType"), QStringLiteral("fm_Dictionary"), QStringLiteral("015"), true,
                                  [this] { refreshDrivers(); }, m_driverFilters, &lb);
    edt_DrvLeaveType->setPlaceholderText(QStringLiteral("请假类型"));
    leave->addWidget(edt_DrvLeaveType, 1);
    leave->addWidget(lb);
    f->addLayout(leave);
    edt_DrvLeaveType->setVisible(false);
    lb->setVisible(false);
    // Shows the leave type only for id 3, "其它"; driverFilter likewise ignores the box for the
    // other states.
    connect(grp_DrvStatus, &QButtonGroup::idClicked, this, [this, lb](int id) {
        edt_DrvLeaveType->setVisible(id == 3);
        lb->setVisible(id == 3);
        refreshDrivers();
    });
    auto* name = new QHBoxLayout;
    name->addWidget(new QLabel(QStringLiteral("驾驶员："), m_driverFilters));
    QToolButton* nb = nullptr;
    edt_Driver = chooserBox(QStringLiteral("edt_Driver"), QStringLiteral("fm_Driver"), QStringLiteral("驾驶员"), true,
                            [this] { refreshDrivers(); }, m_driverFilters, &nb);
    name->addWidget(edt_Driver, 1);
    name->addWidget(nb);
    f->addLayout(name);
    f->addStretch(1);
    m_driverSplit->addWidget(m_driverFilters);

    lv_Driver = new QListView(m_driverSplit);
    lv_Driver->setObjectName(QStringLiteral("lv_Driver"));
    lv_Driver->setModel(m_drivers);
    lv_Driver->setViewMode(QListView::IconMode);
    lv_Driver->setMovement(QListView::Static);
    lv_Driver->setResizeMode(QListView::Adjust);
    lv_Driver->setWrapping(true);
    lv_Driver->setUniformItemSizes(true);
    lv_Driver->setIconSize(QSize(36, 36));
    lv_Driver->setGridSize(QSize(76, 62));
    lv_Driver->setItemDelegate(new CellDelegate(QSize(72, 58), lv_Driver));
    lv_Driver->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lv_Driver->setStyleSheet(QStringLiteral("QListView { background: #f7f9fc; border: 1px solid #dfe3ea; border-radius: 4px; }"
                                            "QListView::item { color: #243047; }"
                                            "QListView::item:selected { background: #d3e1fd; color: #13203a; }"));
    m_driverSplit->addWidget(lv_Driver);
    m_driverSplit->setStretchFactor(1, 1);
    v->addWidget(m_driverSplit, 1);
    return pnl_Driver;
}

// Builds the request list with its own filters. The dates start as the range that Tfm_DM gives for
// today, and are set before their signals are connected.
QWidget* Tfm_CarStatus::buildRequestPanel() {
    QFrame* box = card(this, QStringLiteral("pnl_Request"));
    pnl_Request = box;
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(8, 6, 8, 6);
    v->setSpacing(4);
    auto* bar = new QHBoxLayout;
    bar->addWidget(heading(QStringLiteral("用车申请单列表"), box));
    bar->addSpacing(12);
    bar->addWidget(new QLabel(QStringLiteral("申请日期："), box));
    Tfm_DM& dm = Tfm_DM::instance();
    dt_Begin = new DateBox(box);
    dt_Begin->setObjectName(QStringLiteral("dt_Begin"));
    dt_Begin->setDate(dm.DefaultStartDate(dm.today()));
    bar->addWidget(dt_Begin);
    bar->addWidget(new QLabel(QStringLiteral("至"), box));
    dt_End = new DateBox(box);
    dt_End->setObjectName(QStringLiteral("dt_End"));
    dt_End->setDate(dm.today());
    bar->addWidget(dt_End);
    // editingFinished comes on Enter or when the field loses focus, so a half-typed date does not
    // start a read.
    for (DateBox* d : {dt_Begin, dt_End})
        connect(d->lineEdit(), &QLineEdit::editingFinished, this, [this] {
            if (m_shown)
                refreshRequests();
        });
    cmb_State = new QComboBox(box);
    cmb_State->setObjectName(QStringLiteral("cmb_State"));
    // The index is passed on as RequestFilter::state, so the order of these texts is part of the
    // query. As with the sort box, they are added before the signal is connected.
    cmb_State->addItems({QStringLiteral("新申请单"), QStringLiteral("领导审批"), QStringLiteral("已经出车")});
    connect(cmb_State, &QComboBox::currentIndexChanged, this, [this] {
        if (m_shown)
            refreshRequests();
    });
    bar->addWidget(cmb_State);
    chk_ShowClosed = new QCheckBox(QStringLiteral(" 显示关闭"), box);
    chk_ShowClosed->setObjectName(QStringLiteral("chk_ShowClosed"));
    connect(chk_ShowClosed, &QCheckBox::toggled, this, [this] {
        if (m_shown)
            refreshRequests();
    });
    bar->addWidget(chk_ShowClosed);
    btn_Refresh = new QPushButton(QStringLiteral("刷新"), box);
    btn_Refresh->setObjectName(QStringLiteral("btn_Refresh"));
    connect(btn_Refresh, &QPushButton::clicked, this, [this] { refreshRequests(); });
    bar->addWidget(btn_Refresh);
    bar->addStretch(1);
    btn_Add = new QPushButton(QStringLiteral("申请录入"), box);
    btn_Add->setObjectName(QStringLiteral("btn_Add"));
    connect(btn_Add, &QPushButton::clicked, this, &Tfm_CarStatus::addRequest);
    bar->addWidget(btn_Add);
    btn_Manage = new QPushButton(QStringLiteral("申请管理"), box);
    btn_Manage->setObjectName(QStringLiteral("btn_Manage"));
    connect(btn_Manage, &QPushButton::clicked, this, &Tfm_CarStatus::manageRequests);
    bar->addWidget(btn_Manage);
    v->addLayout(bar);

    using C = ListColumn;
    // The first argument of each column is the field name in the rows of Board::readRequests. The
    // rows must also carry AUTOID, STATUS and CTFLAG, which are not displayed but are read for the
    // selection, the row colour and openRequest.
    m_requests->setColumns({
        C::text(QStringLiteral("BILLNO"), QStringLiteral("编号")).width(70).align(Qt::AlignHCenter),
        C::text(QStringLiteral("DEPTNAME"), QStringLiteral("用车部门")).width(100),
        C::text(QStringLiteral("USENAME"), QStringLiteral("用车人")).width(70),
        C::text(QStringLiteral("DTDATE"), QStringLiteral("用车时间")).width(140),
        C::text(QStringLiteral("USELEN"), QStringLiteral("估计用时")).width(70),
        C::text(QStringLiteral("CAUSE"), QStringLiteral("用车事由")).width(140),
        C::text(QStringLiteral("PCOUNT"), QStringLiteral("随行人数")).width(60),
        C::text(QStringLiteral("DESTINATION"), QStringLiteral("目的地")).width(120),
        C::text(QStringLiteral("STATUSNAME"), QStringLiteral("当前状态")).width(70),
        C::text(QStringLiteral("CMEMO"), QStringLiteral("用车备注")).width(120),
        C::text(QStringLiteral("OPTNAME"), QStringLiteral("制单人")).width(70),
        C::text(QStringLiteral("MKDATE"), QStringLiteral("申请时间")).width(140),
        C::text(QStringLiteral("DDCHECK"), QStringLiteral("领导同意")).width(60).check(),
        C::text(QStringLiteral("DDNAME"), QStringLiteral("领导姓名")).width(70),
        C::text(QStringLiteral("DDMEMO"), QStringLiteral("领导备注")).width(120),
        C::text(QStringLiteral("STOP"), QStringLiteral("是否关闭")).width(60).check(),
    });
    m_requests->setStopColumn(QStringLiteral("STOP"));
    // Colours a row only if all three hold: STATUS 1, DDCHECK 0 and CTFLAG 1. An empty DDCHECK
    // also converts to 0 and so counts as not agreed. For example 1/0/1 is coloured, while 1/1/1
    // and 2/0/1 are not.
    m_requests->setRowColour([](const ListModel& m, int row) {
        const bool decided = m.value(row, QStringLiteral("STATUS")).toInt() == 1;
        const bool leaderNo = m.value(row, QStringLiteral("DDCHECK")).toInt() == 0;
        const bool longTrip = m.value(row, QStringLiteral("CTFLAG")).toInt() == 1;
        return decided && leaderNo && longTrip ? kDecidedLong : QColor();
    });
    gd_Request = new QTableView(box);
    gd_Request->setObjectName(QStringLiteral("gd_Request"));
    gd_Request->setModel(m_requests);
    gd_Request->setSelectionBehavior(QAbstractItemView::SelectRows);
    gd_Request->setSelectionMode(QAbstractItemView::SingleSelection);
    gd_Request->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gd_Request->setAlternatingRowColors(true);
    gd_Request->verticalHeader()->setDefaultSectionSize(24);
    gd_Request->verticalHeader()->hide();
    for (int c = 0; c < m_requests->columns().size(); ++c)
        gd_Request->setColumnWidth(c, m_requests->columns()[c].width);
    connect(gd_Request, &QTableView::doubleClicked, this, [this](const QModelIndex& at) { openRequest(at.row()); });
    v->addWidget(gd_Request, 1);
    box->setMinimumHeight(120);
    return box;
}

// Gives each splitter one stored size and one fixed partner. QSplitter spreads the real space in
// proportion to these numbers, so only their ratio has to be sensible. With nothing stored, the
// left side gets 180 + 60 = 240 against 900.
void Tfm_CarStatus::restoreSizes() {
    const IniFile ini;
    auto size = [&ini](const char* key, int def) {
        const int v = ini.readInteger(kSysSet, QLatin1String(key), def);
        // A hidden panel has size 0 in its splitter and storeSizes writes that down. Falling back
        // to the default keeps the panel from coming up with no height once it is shown again.
        return v > 0 ? v : def;
    };
    m_main->setSizes({size("STS1", m_left->minimumWidth() + 60), 900});
    m_left->setSizes({120, size("STS2", 320)});
    m_driverSplit->setSizes({size("STS3", m_driverFilters->minimumSizeHint().height()), 240});
    m_right->setSizes({480, size("STS4", pnl_Request->minimumHeight() + 80)});
}

// Each key must take the same side that restoreSizes fills: the first part for STS1 and STS3, the
// second for STS2 and STS4. Runs on each movement of a handle, so there is nothing left to save on
// closing.
void Tfm_CarStatus::storeSizes() {
    IniFile ini;
    ini.writeInteger(kSysSet, QStringLiteral("STS1"), m_main->sizes().value(0));
    ini.writeInteger(kSysSet, QStringLiteral("STS2"), m_left->sizes().value(1));
    ini.writeInteger(kSysSet, QStringLiteral("STS3"), m_driverSplit->sizes().value(0));
    ini.writeInteger(kSysSet, QStringLiteral("STS4"), m_right->sizes().value(1));
}

void Tfm_CarStatus::rebuildTypeTree() {
    m_updating = true;
    tv_Type->clear();
    auto* root = new QTreeWidgetItem(tv_Type, {QStringLiteral("车辆类型(全部)")});
    try {
        for (const Board::VehicleType& t : Board::vehicleTypes(Tfm_DM::instance().connection())) {
            auto* node = new QTreeWidgetItem(root, {t.name});
            node->setData(0, Qt::UserRole, t.key);
        }
    } catch (const db::DbError& e) {
        Msg::failed(QStringLiteral("对不起,读取字典表失败!"), e, lcUi());
    }
    tv_Type->expandAll();
    tv_Type->setCurrentItem(root);
    m_updating = false;
}

// Does its work on the first show only; later shows leave filters and data as they are. The tree
// is filled before m_shown is set, so its signals cannot start a read ahead of the refreshes
// below.
void Tfm_CarStatus::showEvent(QShowEvent* e) {
    Tfm_BaseForm::showEvent(e);
    if (m_shown)
        return;
    // The interval is read here once, so a changed setting does not reach a form that has already
    // been shown.
    m_timer->setSeconds(RefreshTimer::secondsFor(IniFile().readString(kSysSet, QStringLiteral("RefreshFrequency"), QStringLiteral("20")), 10));
    grp_Status->button(0)->setChecked(true);
    rebuildTypeTree();
    m_shown = true;
    refreshVehicles();
    refreshDrivers();
    refreshRequests();
    m_timer->start();
}

// The timer stops first, so that no tick fills the models again after they have been emptied.
void Tfm_CarStatus::closeEvent(QCloseEvent* e) {
    m_timer->stop();
    m_cars->clear();
    m_drivers->clear();
    m_requests->clear();
    tv_Type->clear();
    Tfm_BaseForm::closeEvent(e);
}

// A QDialog turns Esc into reject(). Ignoring it while embedded keeps the key from closing the
// board inside its tab.
void Tfm_CarStatus::reject() {
    if (!isEmbedded())
        Tfm_BaseForm::reject();
}

// Before the first show the timer has no interval yet, so it is left alone until showEvent has set
// it up.
void Tfm_CarStatus::tabActivated() {
    if (m_shown)
        m_timer->shown();
}

void Tfm_CarStatus::tabDeactivated() {
    m_timer->hidden();
}

// Collects the current state of the controls; refreshVehicles and refreshFigures both use it, so
// picture and counts follow the same conditions.
Board::VehicleFilter Tfm_CarStatus::vehicleFilter() const {
    Board::VehicleFilter f;
    f.status = kVehicleStates.value(grp_Status->checkedId());
    // The hidden box may still contain a leave type from earlier. Taking it only for "其它" keeps
    // that leftover from narrowing the other states.
    if (f.status == QStringLiteral("其它"))
        f.leaveType = edt_LeaveType->text();
    f.brand = edt_Brand->text();
    f.model = edt_Model->text();
    f.department = edt_Dept->text();
    f.plate = edt_CarNo->text();
    f.fleet = m_fleet;
    // The root has no parent and so sets no vehicle type, which means all types. Only the nodes
    // below it carry a key.
    if (QTreeWidgetItem* at = tv_Type->currentItem(); at && at->parent())
        f.vehicleType = at->data(0, Qt::UserRole).toLongLong();
    // A combo box without a selection reports -1, which is raised to 0 before the cast.
    f.sort = Board::Sort(std::max(0, cmb_Sort->currentIndex()));
    f.reverse = chk_Reverse->isChecked();
    return f;
}

Board::DriverFilter Tfm_CarStatus::driverFilter() const {
    Board::DriverFilter f;
    f.status = kDriverStates.value(grp_DrvStatus->checkedId());
    if (f.status == QStringLiteral("其它"))
        f.leaveType = edt_DrvLeaveType->text();
    f.name = edt_Driver->text();
    f.fleet = m_fleet;
    return f;
}

Board::RequestFilter Tfm_CarStatus::requestFilter() const {
    Board::RequestFilter f;
    f.from = dt_Begin->date();
    f.to = dt_End->date();
    f.state = std::max(0, cmb_State->currentIndex());
    f.showClosed = chk_ShowClosed->isChecked();
    f.fleet = m_fleet;
    return f;
}

// A read started by the user ends in a message. One started by the timer is passed to Tfm_DM
// instead, since otherwise a lost connection would open another message box at each tick.
void Tfm_CarStatus::readFailed(const QString& text, bool byTimer) {
    if (byTimer)
        Tfm_DM::instance().timerReadFailed();
    else
        Msg::info(text);
}

bool Tfm_CarStatus::refreshVehicles(bool byTimer) {
    Tfm_DM& dm = Tfm_DM::instance();
    db::RowSet rows;
    try {
        rows = Board::readVehicles(dm.connection(), vehicleFilter(), dm.FleetCondition(QStringLiteral("A.SSCD")));
    } catch (const db::DbError& e) {
        Log::dbFailure(lcUi(), e);
        readFailed(QStringLiteral("对不起,读取车辆档案表失败!"), byTimer);
        return false;
    }
    QVector<IconListModel::Item> items;
    items.reserve(rows.rowCount());
    const int key = rows.indexOf(QStringLiteral("AUTOID"));
    const int code = rows.indexOf(QStringLiteral("CODE"));
    const int status = rows.indexOf(QStringLiteral("STATUS"));
    for (int r = 0; r < rows.rowCount(); ++r) {
        IconListModel::Item it;
        it.key = rows.value(r, key).toLongLong();
        it.caption = rows.value(r, code).toString().trimmed();
        it.status = rows.value(r, status).toString().trimmed();
        it.image = StatusIcons::vehicleImage(it.status);
        items << it;
    }
    // The selected vehicle stays selected where it is now; selection events wait.
    const QModelIndex current = lv_Car->currentIndex();
    const qint64 selected = current.isValid() ? m_cars->item(current.row()).key : 0;
    m_updating = true;
    m_cars->update(items);
    if (selected) {
        const int row = m_cars->rowOf(selected);
        if (row < 0)
            lv_Car->selectionModel()->clear();
        else if (row != lv_Car->currentIndex().row())
            lv_Car->setCurrentIndex(m_cars->index(row));
    }
    m_updating = false;
    const QModelIndex now = lv_Car->currentIndex();
    if (now.isValid() && m_cars->data(now, Qt::ToolTipRole).isNull())
        buildTip(now.row());
    refreshFigures(byTimer, rows);
    if (byTimer)
        dm.timerReadSucceeded();
    return true;
}

void Tfm_CarStatus::refreshFigures(bool byTimer, const db::RowSet& picture) {
    Tfm_DM& dm = Tfm_DM::instance();
    const Board::VehicleFilter f = vehicleFilter();
    const bool ownRows = Board::countsFromPicture(f);
    try {
        const Board::Figures figures =
            Board::readFigures(dm.connection(), f, dm.FleetCondition(QStringLiteral("B.SSCD")), ownRows ? &picture : nullptr);
        lbl_Count->setText(Board::countText(figures));
        lbl_Dept->setText(Board::departmentText(figures));
    } catch (const db::DbError& e) {
        Log::dbFailure(lcUi(), e);
        readFailed(QStringLiteral("对不起,读取字典表失败!"), byTimer);
    }
}

bool Tfm_CarStatus::refreshDrivers(bool byTimer) {
    if (!m_showDrivers)
        return true;
    Tfm_DM& dm = Tfm_DM::instance();
    db::RowSet rows;
    try {
        rows = Board::readDrivers(dm.connection(), driverFilter(), dm.FleetCondition(QStringLiteral("A.SSCD")));
    } catch (const db::DbError& e) {
        Log::dbFailure(lcUi(), e);
        readFailed(QStringLiteral("对不起,读取驾驶员档案表失败!"), byTimer);
        return false;
    }
    QVector<IconListModel::Item> items;
    items.reserve(rows.rowCount());
    for (int r = 0; r < rows.rowCount(); ++r) {
        IconListModel::Item it;
        it.key = rows.int64(r, QStringLiteral("AUTOID"));
        it.caption = rows.text(r, QStringLiteral("NAME")).trimmed();
        it.status = rows.text(r, QStringLiteral("STATUS")).trimmed();
        it.image = StatusIcons::driverImage(it.status);
        items << it;
    }
    m_updating = true;
    m_drivers->update(items);
    m_updating = false;
    return true;
}

bool Tfm_CarStatus::refreshRequests(bool byTimer) {
    if (!m_mayRequest)
        return true;
    Tfm_DM& dm = Tfm_DM::instance();
    try {
        const db::RowSet rows = Board::readRequests(dm.connection(), requestFilter(), dm.FleetCondition(QStringLiteral("C.SSCD")));
        // The selected request stays selected.
        const QModelIndex at = gd_Request->currentIndex();
        const QVariant key = at.isValid() ? m_requests->value(at.row(), QStringLiteral("AUTOID")) : QVariant();
        const int scrolled = gd_Request->verticalScrollBar()->value();
        m_requests->setRows(rows);
        gd_Request->verticalScrollBar()->setValue(scrolled);
        if (key.isValid())
            for (int r = 0; r < rows.rowCount(); ++r)
                if (rows.value(r, QStringLiteral("AUTOID")) == key)
                    gd_Request->selectionModel()->setCurrentIndex(m_requests->index(r, std::max(0, at.column())),
                                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    } catch (const db::DbError& e) {
        Log::dbFailure(lcUi(), e);
        readFailed(QStringLiteral("对不起,读取数据表失败!"), byTimer);
        return false;
    }
    return true;
}

bool Tfm_CarStatus::tick() {
    Tfm_DM& dm = Tfm_DM::instance();
    if (!dm.connection().isOpen())
        return true;
    bool ok = refreshVehicles(true);
    ok = refreshDrivers(true) && ok;
    ok = refreshRequests(true) && ok;
    return ok;
}

// Turns the text and key of the fleet box into m_fleet. An empty text or a key that is not a
// number means no fleet: key "12" gives 12, while the cleared property becomes an empty string,
// fails to convert and gives nullopt.
void Tfm_CarStatus::fleetChosen() {
    const QVariant key = edt_Fleet->property("key");
    bool ok = false;
    const qint64 k = key.toString().toLongLong(&ok);
    m_fleet = edt_Fleet->text().trimmed().isEmpty() || !ok ? std::nullopt : std::optional<qint64>(k);
    refreshVehicles();
    refreshDrivers();
    refreshRequests();
}

void Tfm_CarStatus::buildTip(int row) {
    if (row < 0 || row >= m_cars->rowCount())
        return;
    const IconListModel::Item it = m_cars->item(row);
    const QString state = StatusIcons::vehicleState(it.status);
    if (Board::tipStatement(state, it.key).isEmpty()) {  // a state without more to tell
        m_cars->setTip(row, QStringLiteral("  ") + it.caption + QStringLiteral("，") + it.status);
        return;
    }
    Tfm_DM& dm = Tfm_DM::instance();
    QDateTime now;
    if (state != QStringLiteral("可用")) {
        try {
            now = dm.serverNow();
        } catch (const db::DbError& e) {
            Msg::failed(QStringLiteral("对不起,读取系统日期失败!"), e, lcUi());
            return;
        }
    }
    try {
        const db::RowSet rows = Board::readTip(dm.connection(), state, it.key);
        m_cars->setTip(row, Board::tipText(state, rows, now));
    } catch (const db::DbError& e) {
        Msg::failed(QStringLiteral("对不起,读取数据表失败!"), e, lcUi());
    }
}

// Returns what buildTip stored for the row and does not build a tip itself.
QString Tfm_CarStatus::tipOf(int row) const {
    return m_cars->data(m_cars->index(row), Qt::ToolTipRole).toString();
}

// Goes through the view, so the selection handler runs as for a click and builds the tip.
void Tfm_CarStatus::selectVehicle(int row) {
    lv_Car->setCurrentIndex(m_cars->index(row));
}

// Has to run before the menu opens: it notes the row the entries will act on and enables those
// that suit the vehicle's status. A negative row disables all commands. Rights are not considered
// here; runVehicleCommand checks them.
void Tfm_CarStatus::prepareMenu(int row) {
    m_menuRow = row;
    const QString status = row >= 0 && row < m_cars->rowCount() ? m_cars->item(row).status : QString();
    for (QAction* a : mnu_Car->actions())
        if (const Board::VehicleCommand* c = Board::vehicleCommand(a->objectName()))
            a->setEnabled(row >= 0 && c->enabledFor(status));
}

void Tfm_CarStatus::runVehicleCommand(const QString& id, int row) {
    const Board::VehicleCommand* c = Board::vehicleCommand(id);
    if (!c || row < 0 || row >= m_cars->rowCount())
        return;
    const IconListModel::Item vehicle = m_cars->item(row);
    if (!c->enabledFor(vehicle.status))
        return;
    Tfm_DM& dm = Tfm_DM::instance();
    if (!dm.HasRight(dm.session().UserCode, c->right)) {
        Msg::info(kRefused);
        return;
    }
    int mode = 1;  // add
    QString key = QString::number(vehicle.key);
    if (c->opens == Board::VehicleCommand::OpenTrip || c->opens == Board::VehicleCommand::OpenVisit) {
        QVariant found;
        try {
            found = Board::openRecordOf(dm.connection(), c->opens == Board::VehicleCommand::OpenTrip, vehicle.key);
        } catch (const db::DbError& e) {
            Msg::failed(QStringLiteral("对不起,读取数据表失败!"), e, lcUi());
            return;
        }
        if (found.isNull() || !found.isValid()) {
            Msg::info(c->notFound);
            return;
        }
        key = found.toString();
        mode = 2;  // edit
    } else if (c->opens == Board::VehicleCommand::VehicleRecord) {
        mode = 0;  // view
    }
    std::unique_ptr<Tfm_BaseForm> w(Windows::create(c->windowClass, this));
    if (!w) {
        Msg::info(QStringLiteral("对不起,〖") + c->caption.trimmed() + QStringLiteral("〗功能暂不可用!"));
        return;
    }
    EditorOptions options{.mode = mode, .recordKey = key};
    if (c->opens == Board::VehicleCommand::NewForVehicle) {
        options.forVehicle = true;
        options.vehiclePlate = vehicle.caption;
    }
    w->applyOptions(options);
    if (c->opens == Board::VehicleCommand::OpenTrip)
        w->setWindowTitle(QStringLiteral("回车登记"));
    m_timer->stop();
    w->exec();
    w.reset();
    if (m_shown)
        m_timer->start();  // refreshes at once when the window saved something
}

void Tfm_CarStatus::openRequest(int row) {
    if (row < 0 || row >= m_requests->rowCount())
        return;
    Tfm_DM& dm = Tfm_DM::instance();
    const QString key = m_requests->value(row, QStringLiteral("AUTOID")).toString();
    const bool dispatched = m_requests->value(row, QStringLiteral("STATUS")).toInt() == 2;
    const bool decides = !dispatched && dm.HasRight(dm.session().UserCode, QStringLiteral("021010"));
    std::unique_ptr<Tfm_BaseForm> w(Windows::create(QStringLiteral("Tfm_UseDJ"), this));
    if (!w) {
        Msg::info(QStringLiteral("对不起,〖用车申请〗功能暂不可用!"));
        return;
    }
    w->applyOptions({.mode = decides ? EditorOptions::Edit : EditorOptions::View,
                     .recordKey = key,
                     .forVehicle = false,
                     .approval = decides ? 1 : 10});
    w->exec();
}

void Tfm_CarStatus::addRequest() {
    Tfm_DM& dm = Tfm_DM::instance();
    if (!dm.HasRight(dm.session().UserCode, QStringLiteral("021001"))) {
        Msg::info(kRefused);
        return;
    }
    std::unique_ptr<Tfm_BaseForm> w(Windows::create(QStringLiteral("Tfm_UseDJ"), this));
    if (!w) {
        Msg::info(QStringLiteral("对不起,〖用车申请〗功能暂不可用!"));
        return;
    }
    w->exec();
}

// The management list belongs to the host window, which runs the command. Without a host the
// button does nothing.
void Tfm_CarStatus::manageRequests() {
    if (Windows::Host* host = Windows::host())
        host->runCommand(QStringLiteral("act_UseDJList"));
}
