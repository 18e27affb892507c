/*
 * Builds and runs the home tab: a board of counter tiles, three charts and a list of the vehicles
 * that are out, or just a picture when the user lacks the right for the board. The first showEvent
 * loads the settings, does the first reads and starts the timers. After that m_stats drives
 * statisticsTick, while m_scroll drives scrollTick, which moves through the list and reloads it
 * after a pass. The read methods keep their results in m_counts, m_series and m_figures, and the
 * show methods paint from these. Tiles are found in m_tiles by their Chinese caption, so captions
 * and keys have to agree across the methods.
 */
#include "client/boards/Tfm_Navigate.h"
#include "client/boards/DueSets.h"

#include "client/boards/ChartPages.h"
#include "client/boards/ChartView.h"
#include "client/framework/LocalSettings.h"
#include "client/framework/DatasetDef.h"
#include "common/IniFile.h"
#include "common/Msg.h"
#include "client/boards/RefreshTimer.h"
#include "client/framework/DataEvents.h"
#include "client/boards/StatTile.h"
#include "client/boards/StatusIcons.h"
#include "client/framework/Tfm_DM.h"
#include "client/framework/WindowRegistry.h"
#include "common/Log.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
const QString kSysSet = QStringLiteral("SysSet");
const QColor kBlue(91, 143, 250);
const QColor kRed(251, 99, 139);
const QColor kYellow(240, 168, 0);
const QColor kSlate(80, 84, 114);
const QColor kTeal(38, 166, 154);
const QColor kSky(69, 183, 253);
// The number is the same colour with blue in the high byte: 15759360 is 0xF07800, so blue 240,
// green 120, red 0.
const QColor kChosen(0, 120, 240);  // 15759360
// Each text serves as tile caption, as key in m_tiles and as the value compared with DQTYPE in
// readDue. A changed text no longer matches its rows, and a further entry needs a further accent
// colour in dueCard.
const QStringList kDueTypes{QStringLiteral("年检到期"), QStringLiteral("保险到期"), QStringLiteral("驾照到期"),
                            QStringLiteral("收入到期"), QStringLiteral("费用到期"), QStringLiteral("保养到期")};

// Makes a white frame with a vertical layout and hands that layout back through body, so the
// caller can fill it. An empty title adds no label; dueCard and usageCard use that to build a
// header row of their own.
QFrame* card(QWidget* parent, const QString& name, const QString& title, QVBoxLayout** body) {
    auto* f = new QFrame(parent);
    f->setObjectName(name);
    // The selector carries the object name, so border and background apply to this frame and are
    // not inherited by the labels and frames inside it.
    f->setStyleSheet(QStringLiteral("QFrame#%1 { background: white; border: 1px solid #e3e7ee; border-radius: 8px; }").arg(name));
    auto* v = new QVBoxLayout(f);
    v->setContentsMargins(14, 10, 14, 12);
    v->setSpacing(8);
    if (!title.isEmpty()) {
        auto* t = new QLabel(title, f);
        t->setObjectName(name + QStringLiteral("_Title"));
        t->setStyleSheet(QStringLiteral("color: #1f2a3d; font-size: 11pt; font-weight: bold;"));
        v->addWidget(t);
    }
    *body = v;
    return f;
}

// Joins number and unit with one blank, as in "12 辆". The zero texts written as literals have the
// same form, and the click handler in dueCard compares against one of them.
QString count(qint64 n, const QString& unit) {
    return QString::number(n) + QStringLiteral(" ") + unit;
}
}  // namespace

// Both faces of the tab, picture and board, are built whatever the right is, and just one is made
// visible. The widget pointers are therefore set in either case; the statistics wait for
// showEvent.
Tfm_Navigate::Tfm_Navigate(QWidget* parent) : Tfm_BaseForm(parent) {
    setObjectName(QStringLiteral("fm_Navigate"));
    setWindowTitle(QStringLiteral("主窗体"));
    resize(1200, 760);
    m_stats = new RefreshTimer([this] { return statisticsTick(true); }, this);
    connect(&DataEvents::instance(), &DataEvents::changed, m_stats, &RefreshTimer::changed);
    connect(&m_scroll, &QTimer::timeout, this, &Tfm_Navigate::scrollTick);

    Tfm_DM& dm = Tfm_DM::instance();
    // The right is looked up once here and kept, so a change of rights has no effect on a window
    // that already exists.
    m_allowed = dm.HasRight(dm.session().UserCode, QStringLiteral("0604"));

    setStyleSheet(QStringLiteral("Tfm_Navigate { background: #f1f4f9; }"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    pnl_Picture = new QLabel(this);
    pnl_Picture->setObjectName(QStringLiteral("pnl_Picture"));
    pnl_Picture->setAlignment(Qt::AlignCenter);
    // A label with a pixmap otherwise asks for at least the size of that pixmap, and the window
    // could not be made smaller than the picture last drawn.
    pnl_Picture->setMinimumSize(1, 1);
    root->addWidget(pnl_Picture, 1);
    pnl_Board = buildBoard();
    root->addWidget(pnl_Board, 1);
    pnl_Board->setVisible(m_allowed);
    pnl_Picture->setVisible(!m_allowed);
}

Tfm_Navigate::~Tfm_Navigate() {
    m_scroll.stop();
    m_stats->stop();
    // m_period gets its stored value in showEvent. Without this check, a window that was never
    // shown would overwrite the user's choice with the initial value.
    if (m_shown)
        IniFile().writeInteger(kSysSet, QStringLiteral("ycsqtj"), int(m_period));
}

QWidget* Tfm_Navigate::buildBoard() {
    auto* board = new QWidget(this);
    board->setObjectName(QStringLiteral("pnl_Board"));
    board->setStyleSheet(QStringLiteral("QWidget#pnl_Board { background: #f1f4f9; }"));
    auto* grid = new QGridLayout(board);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(12);
    grid->addWidget(vehicleCard(), 0, 0);
    grid->addWidget(driverCard(), 0, 1);
    grid->addWidget(dueCard(), 0, 2);
    // Has to come after vehicleCard and driverCard, because chartCard connects to web_Car and
    // web_Drv, which those two create.
    grid->addWidget(chartCard(), 1, 0, 1, 2);
    auto* right = new QVBoxLayout;
    right->setSpacing(12);
    right->addWidget(usageCard());
    right->addWidget(outCard(), 1);
    grid->addLayout(right, 1, 2);
    grid->setColumnStretch(0, 5);
    grid->setColumnStretch(1, 5);
    grid->setColumnStretch(2, 4);
    grid->setRowStretch(0, 4);
    grid->setRowStretch(1, 5);
    return board;
}

QWidget* Tfm_Navigate::vehicleCard() {
    QVBoxLayout* v = nullptr;
    QFrame* f = card(this, QStringLiteral("pnl_Car"), QStringLiteral("车辆状态"), &v);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    auto* tiles = new QGridLayout;
    tiles->setSpacing(6);
    const QList<QPair<QString, QColor>> t{{QStringLiteral("车辆总数"), kTeal},
                                          {QStringLiteral("可用"), kBlue},
                                          {QStringLiteral("出车中"), kRed},
                                          {QStringLiteral("维保中"), kYellow},
                                          {QStringLiteral("其它"), kSlate}};
    for (int i = 0; i < t.size(); ++i) {
        auto* tile = new StatTile(QStringLiteral("lbl_Car%1").arg(i), t[i].first, t[i].second, f);
        tile->setValue(QStringLiteral("0 辆"));
        // The prefix keeps the two cards apart in the map: "出车中" and "其它" occur as captions for
        // vehicles and for drivers, and without it the later insert would replace the earlier
        // tile.
        m_tiles.insert(QStringLiteral("车辆:") + t[i].first, tile);
        // The total takes the whole first row and the others follow two to a row: i = 3 gives row
        // 1 + 2 / 2 = 2 and column 2 % 2 = 0.
        if (i == 0)
            tiles->addWidget(tile, 0, 0, 1, 2);
        else
            tiles->addWidget(tile, 1 + (i - 1) / 2, (i - 1) % 2);
    }
    row->addLayout(tiles, 2);
    web_Car = new ChartView(QStringLiteral("car"), f);
    web_Car->setMinimumSize(220, 170);
    row->addWidget(web_Car, 4);
    v->addLayout(row, 1);
    return f;
}

QWidget* Tfm_Navigate::driverCard() {
    QVBoxLayout* v = nullptr;
    QFrame* f = card(this, QStringLiteral("pnl_Drv"), QStringLiteral("司机状态"), &v);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    auto* tiles = new QGridLayout;
    tiles->setSpacing(6);
    const QList<QPair<QString, QColor>> t{{QStringLiteral("司机总数"), kTeal},
                                          {QStringLiteral("空闲"), kBlue},
                                          {QStringLiteral("出车中"), kRed},
                                          {QStringLiteral("其它"), kSlate}};
    for (int i = 0; i < t.size(); ++i) {
        auto* tile = new StatTile(QStringLiteral("lbl_Drv%1").arg(i), t[i].first, t[i].second, f);
        tile->setValue(QStringLiteral("0 人"));
        m_tiles.insert(QStringLiteral("司机:") + t[i].first, tile);
        // Same placing as for the vehicles, but with three tiles below the total, so the last one
        // (i = 3) stands alone in row 2.
        if (i == 0)
            tiles->addWidget(tile, 0, 0, 1, 2);
        else
            tiles->addWidget(tile, 1 + (i - 1) / 2, (i - 1) % 2);
    }
    row->addLayout(tiles, 2);
    web_Drv = new ChartView(QStringLiteral("drv"), f);
    web_Drv->setMinimumSize(220, 170);
    row->addWidget(web_Drv, 4);
    v->addLayout(row, 1);
    return f;
}

QWidget* Tfm_Navigate::dueCard() {
    QVBoxLayout* v = nullptr;
    QFrame* f = card(this, QStringLiteral("pnl_Due"), QString(), &v);
    auto* head = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("到期提醒"), f);
    title->setStyleSheet(QStringLiteral("color: #1f2a3d; font-size: 11pt; font-weight: bold;"));
    head->addWidget(title);
    // The 7 is just a first text; showEvent replaces it with the number of days from the settings.
    lbl_NoteDays = new QLabel(QStringLiteral("提前7天提醒"), f);
    lbl_NoteDays->setObjectName(QStringLiteral("lbl_NoteDays"));
    lbl_NoteDays->setStyleSheet(QStringLiteral("color: #8a93a6;"));
    head->addWidget(lbl_NoteDays);
    head->addStretch(1);
    btn_RefreshAll = new QPushButton(QStringLiteral("全屏数据刷新"), f);
    btn_RefreshAll->setObjectName(QStringLiteral("btn_RefreshAll"));
    btn_RefreshAll->setCursor(Qt::PointingHandCursor);
    btn_RefreshAll->setStyleSheet(QStringLiteral(
        "QPushButton { color: white; background: #3b7ddd; border: none; border-radius: 4px; padding: 4px 10px; }"
        "QPushButton:hover { background: #2f6bc4; }"));
    connect(btn_RefreshAll, &QPushButton::clicked, this, &Tfm_Navigate::refreshAll);
    head->addWidget(btn_RefreshAll);
    v->addLayout(head);
    auto* tiles = new QGridLayout;
    tiles->setSpacing(6);
    const QList<QColor> accents{kBlue, kSky, kTeal, kYellow, kRed, kSlate};
    for (int i = 0; i < kDueTypes.size(); ++i) {
        auto* tile = new StatTile(QStringLiteral("lbl_Due%1").arg(i), kDueTypes[i], accents[i], f);
        tile->setValue(QStringLiteral("0 条"));
        tile->setToolTip(QStringLiteral("点击打开到期提醒"));
        // A click is judged by the text on the tile, so this literal must stay equal to the zero
        // text that readDue writes. With nothing due, or with no host window registered, the click
        // does nothing.
        connect(tile, &StatTile::clicked, this, [tile] {
            if (tile->value() == QStringLiteral("0 条"))
                return;
            if (Windows::Host* host = Windows::host())
                host->runCommand(QStringLiteral("act_Note"));
        });
        m_tiles.insert(kDueTypes[i], tile);
        // Six types fill three rows of two; i = 5 lands in row 2, column 1.
        tiles->addWidget(tile, i / 2, i % 2);
    }
    v->addLayout(tiles, 1);
    return f;
}

QWidget* Tfm_Navigate::usageCard() {
    QVBoxLayout* v = nullptr;
    QFrame* f = card(this, QStringLiteral("pnl_Usage"), QString(), &v);
    auto* head = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("用车统计"), f);
    title->setStyleSheet(QStringLiteral("color: #1f2a3d; font-size: 11pt; font-weight: bold;"));
    head->addWidget(title);
    head->addStretch(1);
    // The helper captures f and head by reference because it is used only while this method runs.
    // The click handler inside it lives longer and therefore takes p by value.
    auto button = [&](const QString& name, const QString& text, Dashboard::Period p) {
        auto* b = new QPushButton(text, f);
        b->setObjectName(name);
        b->setCheckable(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid #cfd6e2; background: white; padding: 3px 12px; color: #2f3a4f; }"
                                        "QPushButton:checked { color: white; background: %1; border-color: %1; }")
                             .arg(kChosen.name()));
        connect(b, &QPushButton::clicked, this, [this, p] { selectPeriod(p); });
        head->addWidget(b);
        return b;
    };
    btn_Today = button(QStringLiteral("btn_Today"), QStringLiteral("今日"), Dashboard::Period::Today);
    btn_Week = button(QStringLiteral("btn_Week"), QStringLiteral("本周"), Dashboard::Period::Week);
    btn_Month = button(QStringLiteral("btn_Month"), QStringLiteral("本月"), Dashboard::Period::Month);
    v->addLayout(head);
    auto* tiles = new QGridLayout;
    tiles->setSpacing(6);
    const QList<QPair<QString, QColor>> req{{QStringLiteral("已申请"), kTeal},
                                            {QStringLiteral("未审核"), kYellow},
                                            {QStringLiteral("已审核"), kBlue},
                                            {QStringLiteral("已派车"), kRed}};
    for (int i = 0; i < req.size(); ++i) {
        auto* tile = new StatTile(QStringLiteral("lbl_Req%1").arg(i), req[i].first, req[i].second, f);
        tile->setValue(QStringLiteral("0"));
        // These keys need no prefix, since the request, trip and due captions all differ from one
        // another.
        m_tiles.insert(req[i].first, tile);
        tiles->addWidget(tile, 0, i);
    }
    const QList<QPair<QString, QColor>> trips{{QStringLiteral("出车次数"), kRed},
                                              {QStringLiteral("回车次数"), kBlue},
                                              {QStringLiteral("行驶公里数"), kSlate}};
    for (int i = 0; i < trips.size(); ++i) {
        auto* tile = new StatTile(QStringLiteral("lbl_Trip%1").arg(i), trips[i].first, trips[i].second, f);
        tile->setValue(QStringLiteral("0"));
        m_tiles.insert(trips[i].first, tile);
        // The request row above has four columns, so the third of the three trip tiles spans two:
        // 1 + 1 + 2 = 4.
        tiles->addWidget(tile, 1, i, 1, i == 2 ? 2 : 1);
    }
    v->addLayout(tiles);
    return f;
}

QWidget* Tfm_Navigate::outCard() {
    QVBoxLayout* v = nullptr;
    QFrame* f = card(this, QStringLiteral("pnl_Out"), QStringLiteral("出车中的车辆"), &v);
    gd_Out = new QTableWidget(0, 4, f);
    gd_Out->setObjectName(QStringLiteral("gd_Out"));
    gd_Out->setHorizontalHeaderLabels({QStringLiteral("出车日期"), QStringLiteral("车牌号"), QStringLiteral("驾驶员"), QStringLiteral("目的地")});
    gd_Out->verticalHeader()->hide();
    gd_Out->verticalHeader()->setDefaultSectionSize(24);
    gd_Out->horizontalHeader()->setStretchLastSection(true);
    gd_Out->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Must follow the call for all sections, which would otherwise set the destination column back
    // to fitting its contents.
    gd_Out->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    gd_Out->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With the bars off, the list moves by the selection that scrollTick advances.
    gd_Out->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    gd_Out->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gd_Out->setSelectionBehavior(QAbstractItemView::SelectRows);
    gd_Out->setSelectionMode(QAbstractItemView::SingleSelection);
    gd_Out->setShowGrid(false);
    gd_Out->setFrameShape(QFrame::NoFrame);
    gd_Out->setStyleSheet(QStringLiteral(
        "QTableWidget { background: white; alternate-background-color: #f7f9fc; }"
        "QTableWidget::item:selected { background: #e3ecfd; color: #13203a; }"
        "QHeaderView::section { background: #f1f4f9; color: #4a5568; border: none; padding: 4px; }"));
    gd_Out->setAlternatingRowColors(true);
    gd_Out->setToolTip(QStringLiteral("双击暂停或继续滚动"));
    // The lambda drops the row and column of the signal; a double-click anywhere in the list
    // toggles the movement.
    connect(gd_Out, &QTableWidget::cellDoubleClicked, this, [this] { toggleScrolling(); });
    v->addWidget(gd_Out, 1);
    return f;
}

QWidget* Tfm_Navigate::chartCard() {
    QVBoxLayout* v = nullptr;
    QFrame* f = card(this, QStringLiteral("pnl_Bar"), QString(), &v);
    web_Bar = new ChartView(QStringLiteral("clsz"), f);
    web_Bar->setMinimumSize(300, 220);
    v->addWidget(web_Bar, 1);
    // Each ready signal checks all three views, so chartsShown is held back until the last of them
    // has loaded, in whatever order they finish.
    for (ChartView* c : {web_Car, web_Drv, web_Bar})
        connect(c, &ChartView::ready, this, [this] {
            if (chartsReady())
                emit chartsShown();
        });
    return f;
}

// Gives null for an unknown key and, unlike operator[], adds no entry to the map.
StatTile* Tfm_Navigate::tile(const QString& key) const {
    return m_tiles.value(key);
}

QString Tfm_Navigate::tileText(const QString& key) const {
    const StatTile* t = tile(key);
    return t ? t->value() : QString();
}

bool Tfm_Navigate::chartsReady() const {
    return web_Car->isReady() && web_Drv->isReady() && web_Bar->isReady();
}

// The setup runs on the first show only. Later shows return at once, which also keeps the chart
// timer from being connected twice; tabActivated restarts the other timers.
void Tfm_Navigate::showEvent(QShowEvent* e) {
    Tfm_BaseForm::showEvent(e);
    if (m_shown)
        return;
    // Set before the reads below, because selectPeriod reads figures only once this flag is true.
    m_shown = true;
    const IniFile ini;
    m_noteDays = LocalSettings::noteDays(ini);
    const int period = ini.readInteger(kSysSet, QStringLiteral("ycsqtj"), 0);
    // The range check guards the cast to the enum: a stored 5 or -1 falls back to Today, and a
    // missing key counts as 0.
    m_period = period >= 0 && period <= 2 ? Dashboard::Period(period) : Dashboard::Period::Today;
    m_stats->setSeconds(RefreshTimer::secondsFor(ini.readString(kSysSet, QStringLiteral("RefreshFrequency"), QStringLiteral("20")), 1));
    m_picture = ini.readString(kSysSet, QStringLiteral("MainPic"));
    // Without the right the method ends here: no statistics are read and neither timer is started.
    if (!m_allowed) {
        showPicture();
        return;
    }
    lbl_NoteDays->setText(QStringLiteral("提前") + QString::number(m_noteDays) + QStringLiteral("天提醒"));
    statisticsTick(false);
    // Marks the button of the stored period and, as m_shown is already true, reads the figures for
    // it.
    selectPeriod(m_period);
    // Fills the list and also starts m_scroll, so there is no separate start for it here.
    loadOut(false);
    m_stats->start();
    // The charts follow once the counters are on the screen: starting the web engine takes a
    // moment of its own.
    m_chartStart.setSingleShot(true);
    m_chartStart.setInterval(30);
    connect(&m_chartStart, &QTimer::timeout, this, [this] {
        // From now on statisticsTick passes new data on to the charts. This first drawing uses the
        // counts and series already read above and needs no further query.
        m_chartsStarted = true;
        showCharts();
    });
    m_chartStart.start();
}

void Tfm_Navigate::closeEvent(QCloseEvent* e) {
    e->ignore();  // the home tab lives as long as the main window
}

void Tfm_Navigate::resizeEvent(QResizeEvent* e) {
    Tfm_BaseForm::resizeEvent(e);
    // Skipped while the label is hidden, either because the board is in its place or because the
    // window is not on the screen yet; showEvent draws it in the latter case.
    if (pnl_Picture->isVisible())
        showPicture();
}

void Tfm_Navigate::showPicture() {
    QPixmap pm;
    if (!m_picture.isEmpty() && QFileInfo::exists(m_picture))
        pm.load(m_picture);
    // An empty path, a missing file and a file that cannot be loaded all end here, and the company
    // name, or a fixed title when that is empty, takes the place of the picture.
    if (pm.isNull()) {
        pnl_Picture->setPixmap(QPixmap());
        const QString name = Tfm_DM::instance().session().CompanyName;
        pnl_Picture->setText(name.isEmpty() ? QStringLiteral("景辕车辆管理系统网络版") : name);
        pnl_Picture->setStyleSheet(QStringLiteral("color: #3b4a66; font-size: 24pt; font-weight: bold; background: #f1f4f9;"));
        return;
    }
    // Fills the label and lets the excess be cut off. An 800 x 600 picture in a 1200 x 760 label
    // grows by 1.5 to 1200 x 900, so 140 pixels of height fall outside. Each call loads the file
    // again, so repeated resizing does not scale an already scaled copy.
    pnl_Picture->setPixmap(pm.scaled(pnl_Picture->size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
}

// Changes the picture for this window only; the path is not written to the ini file here.
void Tfm_Navigate::loadThemePicture(const QString& file) {
    m_picture = file;
    if (pnl_Picture->isVisible())
        showPicture();
}

// Reads on a timer report to the data module and drop the text, so that a lost connection does not
// bring up a message from here at each tick. Other reads show their text to the user.
void Tfm_Navigate::failed(const QString& text, bool byTimer) {
    if (byTimer)
        Tfm_DM::instance().timerReadFailed();
    else
        Msg::info(text);
}

bool Tfm_Navigate::readCounts(bool byTimer) {
    Tfm_DM& dm = Tfm_DM::instance();
    // The condition names the alias B, so a query it is put into must give that alias to the table
    // with the SSCD column.
    const db::SqlWhere scope = dm.FleetCondition(QStringLiteral("B.SSCD"));
    bool ok = true;
    try {
        Dashboard::readVehicleCounts(dm.connection(), scope, m_counts);
    } catch (const db::DbError& e) {
        Log::dbFailure(lcUi(), e);
        failed(QStringLiteral("对不起,读取车辆表失败!"), byTimer);
        ok = false;
    }
    // A separate try, so that drivers are still read when the vehicles failed.
    try {
        Dashboard::readDriverCounts(dm.connection(), scope, m_counts);
    } catch (const db::DbError& e) {
        Log::dbFailure(lcUi(), e);
        failed(QStringLiteral("对不起,读取职员表失败!"), byTimer);
        ok = false;
    }
    // Runs after a failure too. m_counts is not cleared beforehand, unlike m_series and m_figures
    // in their read methods.
    showCounts();
    return ok;
}

void Tfm_Navigate::showCounts() {
    const Dashboard::FleetCounts& c = m_counts;
    const QString car = QStringLiteral("辆"), man = QStringLiteral("人");
    // operator[] would insert a null pointer for an unknown key and the call would then go through
    // it. These keys must match prefix and caption from vehicleCard and driverCard exactly.
    m_tiles[QStringLiteral("车辆:车辆总数")]->setValue(count(c.carTotal(), car));
    m_tiles[QStringLiteral("车辆:可用")]->setValue(count(c.carFree, car));
    m_tiles[QStringLiteral("车辆:出车中")]->setValue(count(c.carOut, car));
    m_tiles[QStringLiteral("车辆:维保中")]->setValue(count(c.carWorkshop, car));
    m_tiles[QStringLiteral("车辆:其它")]->setValue(count(c.carOther, car));
    m_tiles[QStringLiteral("司机:司机总数")]->setValue(count(c.drvTotal(), man));
    m_tiles[QStringLiteral("司机:空闲")]->setValue(count(c.drvFree, man));
    m_tiles[QStringLiteral("司机:出车中")]->setValue(count(c.drvOut, man));
    m_tiles[QStringLiteral("司机:其它")]->setValue(count(c.drvOther, man));
}

bool Tfm_Navigate::readDue(bool byTimer) {
    Tfm_DM& dm = Tfm_DM::instance();
    try {
        // The reminder days move the date forward: on 1 March with 7 days, 8 March is passed to
        // the query.
        const db::SqlWhere s = DueSets::summary(dm.FleetCondition(QStringLiteral("B.SSCD")), dm.today().addDays(m_noteDays));
        const db::RowSet rows = Dashboard::readDue(dm.connection(), s);
        // A type may have no row in the result, so all six go to zero first. This happens after
        // the query has succeeded; if it throws, the previous numbers stay on the screen.
        for (const QString& type : kDueTypes)
            m_tiles[type]->setValue(QStringLiteral("0 条"));
        for (int r = 0; r < rows.rowCount(); ++r) {
            const QString type = rows.text(r, QStringLiteral("DQTYPE")).trimmed();
            // A type without a tile gives null here and its row is passed over.
            if (StatTile* t = m_tiles.value(type)) {
                const qint64 n = rows.int64(r, QStringLiteral("DQCOUNT"));
                t->setValue(count(n, QStringLiteral("条")));
                t->setClickable(n > 0);
            }
        }
    } catch (const db::DbError& e) {
        Log::dbFailure(lcUi(), e);
        failed(QStringLiteral("对不起,读取数据表失败!"), byTimer);
        return false;
    }
    return true;
}

bool Tfm_Navigate::readSeries(bool byTimer) {
    Tfm_DM& dm = Tfm_DM::instance();
    const QDate today = dm.today();
    const db::SqlWhere scope = dm.FleetCondition(QStringLiteral("B.SSCD"));
    // Starts from empty series, so a failed read leaves its part empty and does not mix old and
    // new values. Nothing is drawn here; statisticsTick or the chart timer calls showCharts.
    m_series = Dashboard::emptySeries(today);
    bool ok = true;
    try {
        Dashboard::readCosts(dm.connection(), today, scope, m_series);
    } catch (const db::DbError& e) {
        Log::dbFailure(lcUi(), e);
        failed(QStringLiteral("对不起,读取车辆费用记录失败!"), byTimer);
        ok = false;
    }
    try {
        Dashboard::readIncome(dm.connection(), today, scope, m_series);
    } catch (const db::DbError& e) {
        Log::dbFailure(lcUi(), e);
        failed(QStringLiteral("对不起,读取车辆收入记录失败!"), byTimer);
        ok = false;
    }
    return ok;
}

bool Tfm_Navigate::readFigures(bool byTimer) {
    Tfm_DM& dm = Tfm_DM::instance();
    const Dashboard::Span span = Dashboard::spanOf(m_period, dm.today());
    const db::SqlWhere scope = dm.FleetCondition(QStringLiteral("B.SSCD"));
    // Cleared first because the period may have changed: after a failed read the old figures would
    // stand under the wrong button.
    m_figures = Dashboard::Figures();
    bool ok = true;
    try {
        Dashboard::readRequestFigures(dm.connection(), span, scope, m_figures);
    } catch (const db::DbError& e) {
        Log::dbFailure(lcUi(), e);
        failed(QStringLiteral("对不起,读取用车申请表失败!"), byTimer);
        ok = false;
    }
    try {
        Dashboard::readTripFigures(dm.connection(), span, scope, m_figures);
    } catch (const db::DbError& e) {
        Log::dbFailure(lcUi(), e);
        failed(QStringLiteral("对不起,读取出车表失败!"), byTimer);
        ok = false;
    }
    showFigures();
    return ok;
}

void Tfm_Navigate::showFigures() {
    const Dashboard::Figures& f = m_figures;
    m_tiles[QStringLiteral("已申请")]->setValue(QString::number(f.applied));
    m_tiles[QStringLiteral("未审核")]->setValue(QString::number(f.unchecked));
    m_tiles[QStringLiteral("已审核")]->setValue(QString::number(f.checked));
    m_tiles[QStringLiteral("已派车")]->setValue(QString::number(f.dispatched));
    m_tiles[QStringLiteral("出车次数")]->setValue(QString::number(f.out));
    m_tiles[QStringLiteral("回车次数")]->setValue(QString::number(f.back));
    m_tiles[QStringLiteral("行驶公里数")]->setValue(f.distance.format(0, 4));
}

// Draws from the stored results without touching the database, so it can be called at any time
// after the counts and series are read.
void Tfm_Navigate::showCharts() {
    web_Car->setOption(ChartPages::vehiclePie(m_counts));
    web_Drv->setOption(ChartPages::driverPie(m_counts));
    web_Bar->setOption(ChartPages::costBars(m_series));
}

// One round of all statistics, by timer or on request. Without the right or with the database
// closed it returns true, so a skipped round does not count as a failed one.
bool Tfm_Navigate::statisticsTick(bool byTimer) {
    if (!m_allowed)
        return true;
    Tfm_DM& dm = Tfm_DM::instance();
    if (!dm.connection().isOpen())
        return true;
    bool ok = readCounts(byTimer);
    // The read stands to the left of && on purpose: with ok first, one failure would skip all the
    // reads after it.
    ok = readDue(byTimer) && ok;
    ok = readSeries(byTimer) && ok;
    ok = readFigures(byTimer) && ok;
    if (m_chartsStarted)
        showCharts();
    // The data module is told of success only when all four reads of a timer round went through;
    // one failed part is enough to leave it out.
    if (ok && byTimer)
        dm.timerReadSucceeded();
    return ok;
}

void Tfm_Navigate::selectPeriod(Dashboard::Period p) {
    m_period = p;
    // The buttons are checkable and in no group, so a click toggles just the one clicked. Setting
    // all three keeps exactly one checked, even when the active button is clicked again.
    btn_Today->setChecked(p == Dashboard::Period::Today);
    btn_Week->setChecked(p == Dashboard::Period::Week);
    btn_Month->setChecked(p == Dashboard::Period::Month);
    // Before the first show, or without the right, only the choice and the buttons change.
    if (m_allowed && m_shown)
        readFigures(false);
}

// Reads the list anew and sets the pace of m_scroll: one second per row while there are vehicles,
// fifteen seconds until the next try when the list is empty or the read failed.
void Tfm_Navigate::loadOut(bool byTimer) {
    Tfm_DM& dm = Tfm_DM::instance();
    // Emptied before the read, so after a failure rowCount() is 0 and the next scrollTick tries to
    // load again.
    gd_Out->setRowCount(0);
    m_outRows = 0;
    m_reload = false;
    db::RowSet rows;
    try {
        rows = Dashboard::readVehiclesOut(dm.connection(), dm.FleetCondition(QStringLiteral("B.SSCD")));
    } catch (const db::DbError& e) {
        Log::dbFailure(lcUi(), e);
        failed(QStringLiteral("对不起,读取出车记录表失败!"), byTimer);
        m_scroll.setInterval(15000);
        return;
    }
    m_outRows = rows.rowCount();
    if (m_outRows == 0) {
        m_scroll.setInterval(15000);
    } else {
        // Five vehicles give eight rows. The added rows get no items, which scrollTick has to
        // allow for.
        gd_Out->setRowCount(m_outRows + 3);  // three empty rows close a pass
        for (int r = 0; r < m_outRows; ++r) {
            const QVariant d = rows.value(r, QStringLiteral("DTDATE"));
            // The column may arrive as a date with time or as a plain date; both are cut down to
            // the day. An invalid date leaves the cell empty.
            const QDate day = d.metaType().id() == QMetaType::QDateTime ? d.toDateTime().date() : d.toDate();
            const QStringList cells{day.toString(QStringLiteral("yyyy-MM-dd")), rows.text(r, QStringLiteral("CARNO")).trimmed(),
                                    rows.text(r, QStringLiteral("DRIVERNAME")).trimmed(),
                                    rows.text(r, QStringLiteral("DESTINATION")).trimmed()};
            for (int c = 0; c < cells.size(); ++c)
                gd_Out->setItem(r, c, new QTableWidgetItem(cells[c]));
        }
        gd_Out->selectRow(0);
        m_scroll.setInterval(1000);
    }
    // A list paused by the user is filled again but stays still.
    if (!m_scrollPaused && m_allowed)
        m_scroll.start();
}

// Moves the selection down one row per tick. With eight rows, loadOut selects row 0, seven ticks
// go to row 7 and set m_reload, and the eighth tick reads the list again.
void Tfm_Navigate::scrollTick() {
    if (gd_Out->rowCount() == 0 || m_reload) {
        loadOut(true);
        return;
    }
    const int next = gd_Out->currentRow() + 1;
    // Reached when the last row is already current, for instance after a click on it. The reload
    // then follows on the next tick.
    if (next >= gd_Out->rowCount()) {
        m_reload = true;
        return;
    }
    gd_Out->selectRow(next);
    gd_Out->scrollToItem(gd_Out->item(next, 0) ? gd_Out->item(next, 0) : nullptr);
    // The empty closing rows have no item to scroll to, so they are brought into view through
    // their model index.
    if (!gd_Out->item(next, 0))
        gd_Out->scrollTo(gd_Out->model()->index(next, 0));
    if (next == gd_Out->rowCount() - 1)
        m_reload = true;
}

void Tfm_Navigate::refreshAll() {
    statisticsTick(false);
    // With no rows left, scrollTick takes its reload branch and does not just move on by one row.
    // This also works while scrolling is paused, as loadOut then leaves the timer stopped.
    gd_Out->setRowCount(0);
    scrollTick();
}

// The pause is remembered in its own flag. Changing tabs or calling resumeAnimation therefore does
// not restart a list that the user has stopped.
void Tfm_Navigate::toggleScrolling() {
    m_scrollPaused = !m_scrollPaused;
    if (m_scrollPaused)
        m_scroll.stop();
    else if (m_allowed)
        m_scroll.start();
}

void Tfm_Navigate::tabActivated() {
    // Before the first show there is nothing to resume; showEvent does the first start itself.
    if (!m_shown || !m_allowed)
        return;
    m_stats->shown();
    if (!m_scrollPaused)
        m_scroll.start();
}

void Tfm_Navigate::tabDeactivated() {
    m_stats->hidden();
    // Stops the timer but leaves m_scrollPaused alone, so tabActivated can tell this stop from one
    // made by the user.
    m_scroll.stop();
}

// Halts only the moving list; the statistics timer keeps running.
void Tfm_Navigate::pauseAnimation() {
    m_scroll.stop();
}

void Tfm_Navigate::resumeAnimation() {
    // The visibility check keeps the list still in a hidden tab, where tabActivated will start it
    // later.
    if (m_shown && m_allowed && !m_scrollPaused && isVisible())
        m_scroll.start();
}
