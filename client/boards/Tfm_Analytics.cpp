/*
 * Shows fuel economy, costs and service forecasts for a date range, fleet and department on three
 * pages. load() checks the input, keeps it in m_queried and marks the pages stale; showPage() then
 * reads a stale page when it is on view. Each loader calls an analysis function, turns its results
 * into a row set and hands that to the grid's list model. Printing and export work from those
 * models, so they give the figures on screen. The trend chart follows the current row of the fuel
 * grid and is drawn only while visible.
 */
#include "client/boards/Tfm_Analytics.h"

#include "client/boards/ChartPages.h"
#include "client/boards/ChartView.h"
#include "client/framework/LocalSettings.h"
#include "client/framework/DateBox.h"
#include "client/framework/EditorOptions.h"
#include "client/framework/Formats.h"
#include "client/framework/ListExport.h"
#include "client/framework/ListModel.h"
#include "client/framework/ListPrinting.h"
#include "client/framework/RecordGrid.h"
#include "client/framework/TRefer.h"
#include "client/framework/Tfm_DM.h"
#include "client/framework/WindowRegistry.h"
#include "common/IniFile.h"
#include "common/Log.h"
#include "common/Msg.h"
#include "db/DbError.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using db::Decimal;
using namespace Analytics;

namespace {

// Two to four decimals, in keeping with the scale of 4 that decCol() gives the decimal columns.
const QString kNumber = QStringLiteral("0.00##;-0.00##");
const QString kKm = QStringLiteral("0.##;-0.##");
const QString kPercent = QStringLiteral("0.00;-0.00");
// The refusal text in load() spells this limit out in words, so the two have to change together.
constexpr int kMostYears = 3;

// Describes a column of a row set built in memory. The names given here are the field names used
// in the column lists below; a name changed in one place has to be changed in the other.
db::Column col(const char* name, db::ColumnType type = db::ColumnType::Text, int scale = 0) {
    db::Column c;
    c.name = QString::fromLatin1(name);
    c.type = type;
    c.scale = scale;
    return c;
}
db::Column decCol(const char* name) {
    return col(name, db::ColumnType::Decimal, 4);
}
QVariant v(const Decimal& d) {
    return QVariant::fromValue(d);
}
// A figure that could not be worked out becomes an invalid QVariant, so that the cell has no value
// instead of a misleading 0.
QVariant v(const std::optional<Decimal>& d) {
    return d ? QVariant::fromValue(*d) : QVariant();
}
QVariant v(const std::optional<QDate>& d) {
    return d ? QVariant(*d) : QVariant();
}
// Whatever is not Charge is shown as fuel.
QString energyText(int energy) {
    return energy == Charge ? QStringLiteral("电") : QStringLiteral("油");
}

// The model is set here, before anyone asks for the view's selectionModel() or sets column widths,
// since both depend on it.
QTableView* grid(QWidget* parent, const QString& name, ListModel* model) {
    auto* g = new RecordGrid(parent);
    g->setObjectName(name);
    g->setModel(model);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setAlternatingRowColors(true);
    g->verticalHeader()->setDefaultSectionSize(22);
    g->verticalHeader()->setVisible(false);
    g->horizontalHeader()->setHighlightSections(false);
    return g;
}

// Widths and visibility go by position, so the view must already hold this model. Visibility is
// set both ways, because the cost grid gets new columns on each load and a column hidden before
// must be able to appear again.
void setColumns(QTableView* g, ListModel* m, const QList<ListColumn>& columns) {
    m->setColumns(columns);
    for (int c = 0; c < columns.size(); ++c) {
        g->setColumnWidth(c, columns[c].width);
        g->setColumnHidden(c, !columns[c].visible);
    }
}

using C = ListColumn;

// A vehicle's quantity stands in either FUEL or CHARGE, depending on the row's energy, so that the
// two sums never mix litres with kWh. The consumption columns carry no sum, since adding averages
// would mean nothing.
QList<ListColumn> fuelColumns() {
    return {C::text(QStringLiteral("CARID"), QStringLiteral("车辆")).hidden(),
            C::text(QStringLiteral("CARNO"), QStringLiteral("车牌号")).width(90).count(),
            C::text(QStringLiteral("TYPENAME"), QStringLiteral("车型")).width(80),
            C::text(QStringLiteral("ENERGY"), QStringLiteral("油/电")).width(45),
            C::number(QStringLiteral("DISTANCE"), QStringLiteral("里程(km)"), kKm).width(80).sum(kKm),
            C::number(QStringLiteral("FUEL"), QStringLiteral("加油(升)"), kNumber).width(80).sum(kNumber),
            C::number(QStringLiteral("CHARGE"), QStringLiteral("充电(kWh)"), kNumber).width(80).sum(kNumber),
            C::number(QStringLiteral("PER100"), QStringLiteral("百公里消耗"), kNumber).width(80),
            C::number(QStringLiteral("RATED"), QStringLiteral("额定油耗"), kNumber).width(70),
            C::number(QStringLiteral("VSRATED"), QStringLiteral("比额定(%)"), kPercent).width(70),
            C::number(QStringLiteral("TYPEMEDIAN"), QStringLiteral("同车型中位"), kNumber).width(80),
            C::number(QStringLiteral("VSTYPE"), QStringLiteral("比中位(%)"), kPercent).width(70),
            C::text(QStringLiteral("BACKWARDS"), QStringLiteral("里程倒退")).width(60).check(),
            C::number(QStringLiteral("ANOMALIES"), QStringLiteral("异常数"), QStringLiteral("0")).width(55).sum(QStringLiteral("0"))};
}

// AUTOID is hidden but needed: openAnomaly() reads the record to open from it.
QList<ListColumn> anomalyColumns() {
    return {C::text(QStringLiteral("AUTOID"), QStringLiteral("记录")).hidden(),
            C::text(QStringLiteral("DTDATE"), QStringLiteral("日期")).width(80).count(),
            C::text(QStringLiteral("CARNO"), QStringLiteral("车牌号")).width(90),
            C::text(QStringLiteral("ENERGY"), QStringLiteral("油/电")).width(45),
            C::text(QStringLiteral("KIND"), QStringLiteral("异常")).width(100),
            C::number(QStringLiteral("ACOUNT"), QStringLiteral("数量"), kNumber).width(70),
            C::number(QStringLiteral("JYLC"), QStringLiteral("里程读数"), kKm).width(80),
            C::number(QStringLiteral("PER100"), QStringLiteral("百公里消耗"), kNumber).width(80),
            C::number(QStringLiteral("MEDIAN"), QStringLiteral("滚动中位"), kNumber).width(70),
            C::text(QStringLiteral("DETAIL"), QStringLiteral("说明")).width(220)};
}

QList<ListColumn> driverColumns() {
    return {C::text(QStringLiteral("TYPENAME"), QStringLiteral("车型")).width(80).count(),
            C::text(QStringLiteral("ENERGY"), QStringLiteral("油/电")).width(45),
            C::text(QStringLiteral("DRIVERNAME"), QStringLiteral("驾驶员")).width(80),
            C::number(QStringLiteral("DISTANCE"), QStringLiteral("出车里程(km)"), kKm).width(90),
            C::number(QStringLiteral("QUANTITY"), QStringLiteral("折算用量"), kNumber).width(80),
            C::number(QStringLiteral("PER100"), QStringLiteral("百公里消耗"), kNumber).width(80),
            C::number(QStringLiteral("VSTYPE"), QStringLiteral("比中位(%)"), kPercent).width(70)};
}

// The numbers are the positions in cmb_Group. Everything else, also -1 for no selection, falls to
// the caption for single vehicles.
QString groupCaption(int grouping) {
    switch (grouping) {
    case int(Grouping::Type):
        return QStringLiteral("车型");
    case int(Grouping::Department):
        return QStringLiteral("部门");
    case int(Grouping::Month):
        return QStringLiteral("月份");
    default:
        return QStringLiteral("车牌号");
    }
}

// The first column changes its caption with the grouping, and one column per kind of cost follows,
// named C0, C1 and so on. loadCosts() forms the same names, and costCaptions() must supply at
// least kCostColumns texts. The per-kilometre columns have no sum because they are ratios.
QList<ListColumn> costColumns(int grouping) {
    QList<ListColumn> c{C::text(QStringLiteral("LABEL"), groupCaption(grouping)).width(90).count()};
    const QStringList captions = costCaptions();
    for (int k = 0; k < kCostColumns; ++k)
        c << C::number(QStringLiteral("C%1").arg(k), captions[k], kNumber).width(72).sum(kNumber);
    c << C::number(QStringLiteral("TOTAL"), QStringLiteral("合计"), kNumber).width(80).sum(kNumber)
      << C::number(QStringLiteral("KM"), QStringLiteral("里程(km)"), kKm).width(75).sum(kKm)
      << C::text(QStringLiteral("SOURCE"), QStringLiteral("里程来源")).width(70)
      << C::number(QStringLiteral("PERKM"), QStringLiteral("每公里成本"), kNumber).width(80)
      << C::number(QStringLiteral("INCOME"), QStringLiteral("收入"), kNumber).width(75).sum(kNumber)
      << C::number(QStringLiteral("INCOMEPERKM"), QStringLiteral("每公里收入"), kNumber).width(80);
    return c;
}

// DAYS is more than a display column: the row colour set in makeServicePage() is decided by it.
QList<ListColumn> serviceColumns() {
    return {C::text(QStringLiteral("AUTOID"), QStringLiteral("记录")).hidden(),
            C::text(QStringLiteral("CARNO"), QStringLiteral("车牌号")).width(90).count(),
            C::text(QStringLiteral("TYPENAME"), QStringLiteral("车型")).width(80),
            C::number(QStringLiteral("XCBYLC"), QStringLiteral("下次保养里程"), kKm).width(90),
            C::number(QStringLiteral("READING"), QStringLiteral("当前里程"), kKm).width(80),
            C::number(QStringLiteral("PERDAY"), QStringLiteral("日均里程"), kKm).width(70),
            C::text(QStringLiteral("PROJECTED"), QStringLiteral("预计到达日期")).width(90),
            C::text(QStringLiteral("DQDATE"), QStringLiteral("下次保养日期")).width(90),
            C::text(QStringLiteral("DUE"), QStringLiteral("保养日期")).width(80),
            C::number(QStringLiteral("DAYS"), QStringLiteral("剩余天数"), QStringLiteral("0")).width(65)};
}

// None leaves the switch and gives an empty text, so a row without kilometres names no source.
QString sourceText(KmSource s) {
    switch (s) {
    case KmSource::Trips:
        return QStringLiteral("出车");
    case KmSource::Fuel:
        return QStringLiteral("加油");
    case KmSource::Both:
        return QStringLiteral("出车+加油");
    case KmSource::None:
        break;
    }
    return {};
}

QToolButton* toolButton(QWidget* parent, const QString& name, const QString& text) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    return b;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

}  // namespace

// The order matters: the models come first because the pages put them into their grids, and the
// pages come before the hints, dates and connections because they create the widgets used there.
// Nothing is read from the database for the pages yet; that waits for the first showEvent().
Tfm_Analytics::Tfm_Analytics(QWidget* parent) : Tfm_BaseForm(parent) {
    setObjectName(QStringLiteral("fm_Analytics"));
    setWindowTitle(QStringLiteral("车辆分析"));
    resize(1100, 680);
    m_fuel = new ListModel(this);
    m_fuel->setKeyField(QStringLiteral("CARID"));
    m_anomaly = new ListModel(this);
    m_driver = new ListModel(this);
    m_cost = new ListModel(this);
    m_cost->setKeyField(QStringLiteral("LABEL"));
    m_service = new ListModel(this);

    auto* top = new QHBoxLayout;
    edt_From = new DateBox(this);
    edt_From->setObjectName(QStringLiteral("edt_From"));
    edt_To = new DateBox(this);
    edt_To->setObjectName(QStringLiteral("edt_To"));
    edt_CD = new QLineEdit(this);
    edt_CD->setObjectName(QStringLiteral("edt_CD"));
    edt_CD->setReadOnly(true);
    edt_CD->setFixedWidth(110);
    btn_CD = toolButton(this, QStringLiteral("btn_CD"), QStringLiteral("…"));
    btn_CDClear = toolButton(this, QStringLiteral("btn_CDClear"), QStringLiteral("×"));
    edt_Dept = new QLineEdit(this);
    edt_Dept->setObjectName(QStringLiteral("edt_Dept"));
    edt_Dept->setReadOnly(true);
    edt_Dept->setFixedWidth(110);
    btn_Dept = toolButton(this, QStringLiteral("btn_Dept"), QStringLiteral("…"));
    btn_DeptClear = toolButton(this, QStringLiteral("btn_DeptClear"), QStringLiteral("×"));
    btn_Query = button(this, QStringLiteral("btn_Query"), QStringLiteral("查询(&Q)"));
    btn_Print = button(this, QStringLiteral("btn_Print"), QStringLiteral("打印(&P)"));
    btn_Export = button(this, QStringLiteral("btn_Export"), QStringLiteral("导出(&E)"));
    btn_Exit = button(this, QStringLiteral("btn_Exit"), QStringLiteral("退出(&X)"));
    top->addWidget(new QLabel(QStringLiteral("日期："), this));
    top->addWidget(edt_From);
    top->addWidget(new QLabel(QStringLiteral("至"), this));
    top->addWidget(edt_To);
    top->addSpacing(10);
    top->addWidget(new QLabel(QStringLiteral("车队："), this));
    top->addWidget(edt_CD);
    top->addWidget(btn_CD);
    top->addWidget(btn_CDClear);
    top->addSpacing(10);
    top->addWidget(new QLabel(QStringLiteral("部门："), this));
    top->addWidget(edt_Dept);
    top->addWidget(btn_Dept);
    top->addWidget(btn_DeptClear);
    top->addStretch();
    top->addWidget(btn_Query);
    top->addWidget(btn_Print);
    top->addWidget(btn_Export);
    top->addWidget(btn_Exit);

    tab_Pages = new QTabWidget(this);
    tab_Pages->setObjectName(QStringLiteral("tab_Pages"));
    tab_Pages->addTab(makeFuelPage(), QStringLiteral("油耗分析"));
    tab_Pages->addTab(makeCostPage(), QStringLiteral("费用分析"));
    tab_Pages->addTab(makeServicePage(), QStringLiteral("保养预测"));

    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(tab_Pages, 1);

    IniFile ini;
    // Both settings are read once, when the window is built, so a changed setting takes effect in
    // the next window opened. The row colour of the service page looks at m_leadDays only when it
    // is called, so setting it after the page was made is early enough.
    m_threshold = LocalSettings::anomalyPercent(ini);
    m_leadDays = LocalSettings::noteDays(ini);
    // The limits are filled in from the same values the analysis is given or defines, so the
    // explanation follows when one of them changes.
    lbl_FuelHint->setText(
        QStringLiteral("每次加油(充电)的数量计入它与上次读数之间的里程;油、电分开计算。异常:与本车最近%1次的中位油耗相差超过%2%、"
                       "里程读数倒退(该车不计入平均)、比以往最大加注量多%3%以上、同日重复加注。双击异常记录打开加油记录。")
            .arg(kRollingWindow)
            .arg(m_threshold)
            .arg(kLargestMarginPercent));
    lbl_ServiceHint->setText(QStringLiteral("日均里程取最近%1天的出车与加油里程读数;预计日期与下次保养日期取较早者;%2天内到期的显示为红色。")
                                 .arg(kForecastDays)
                                 .arg(m_leadDays));

    const QDate today = Tfm_DM::instance().today();
    // A full year with both ends included: if today is 10 May, the range starts on 11 May of the
    // year before.
    edt_To->setDate(today);
    edt_From->setDate(today.addYears(-1).addDays(1));

    connect(btn_Query, &QPushButton::clicked, this, [this] { load(); });
    connect(btn_Print, &QPushButton::clicked, this, &Tfm_Analytics::print);
    // The lambda drops the button's checked argument; exportPage() then runs without a path and
    // asks for one.
    connect(btn_Export, &QPushButton::clicked, this, [this] { exportPage(); });
    connect(btn_Exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(btn_CD, &QToolButton::clicked, this, &Tfm_Analytics::chooseFleet);
    connect(btn_Dept, &QToolButton::clicked, this, &Tfm_Analytics::chooseDepartment);
    connect(btn_CDClear, &QToolButton::clicked, this, [this] { setFleet(0, QString()); });
    connect(btn_DeptClear, &QToolButton::clicked, this, [this] { setDepartment(0, QString()); });
    connect(cmb_Group, &QComboBox::currentIndexChanged, this, &Tfm_Analytics::showCosts);
    // A page is read when it is first shown after a query.
    connect(tab_Pages, &QTabWidget::currentChanged, this, [this](int page) { showPage(page); });
    // Export on the fuel page writes the grid last clicked there.
    for (QTableView* g : {gd_Fuel, gd_Anomaly, gd_Driver})
        connect(g, &QAbstractItemView::pressed, this, [this, g] { m_fuelGrid = g; });
    // The selection model exists since grid() set the model. Replacing the model of gd_Fuel later
    // would give it another selection model and cut this connection.
    connect(gd_Fuel->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &Tfm_Analytics::showTrend);
    connect(gd_Anomaly, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { openAnomaly(i.row()); });
}

Tfm_Analytics::~Tfm_Analytics() = default;

// Puts the vehicle grid above a tab widget with the anomalies, the trend chart and the driver
// comparison. The hint label stays empty here; the constructor fills it once the settings are
// read.
QWidget* Tfm_Analytics::makeFuelPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("pg_Fuel"));
    lbl_FuelHint = new QLabel(page);
    lbl_FuelHint->setObjectName(QStringLiteral("lbl_FuelHint"));
    lbl_FuelHint->setWordWrap(true);
    lbl_FuelHint->setStyleSheet(QStringLiteral("color: maroon;"));
    gd_Fuel = grid(page, QStringLiteral("gd_Fuel"), m_fuel);
    setColumns(gd_Fuel, m_fuel, fuelColumns());
    gd_Anomaly = grid(page, QStringLiteral("gd_Anomaly"), m_anomaly);
    setColumns(gd_Anomaly, m_anomaly, anomalyColumns());
    gd_Driver = grid(page, QStringLiteral("gd_Driver"), m_driver);
    setColumns(gd_Driver, m_driver, driverColumns());
    m_anomaly->setRowColour([](const ListModel&, int) { return QColor(Qt::red); });

    auto* lower = tab_FuelDetail = new QTabWidget(page);
    lower->setObjectName(QStringLiteral("tab_FuelDetail"));
    auto* chartPage = new QWidget(lower);
    chartPage->setObjectName(QStringLiteral("pg_Trend"));
    auto* chartLayout = new QVBoxLayout(chartPage);
    chartLayout->setContentsMargins(0, 0, 0, 0);
    cht_Trend = new ChartView(QStringLiteral("yh"), chartPage);
    cht_Trend->setObjectName(QStringLiteral("cht_Trend"));
    chartLayout->addWidget(cht_Trend);
    lower->addTab(gd_Anomaly, QStringLiteral("异常记录"));
    lower->addTab(chartPage, QStringLiteral("油耗趋势"));
    lower->addTab(gd_Driver, QStringLiteral("驾驶员对比"));
    // The chart (and the web engine) starts when its page is first shown.
    connect(lower, &QTabWidget::currentChanged, this, [this] {
        // showTrend() prepares the option even while the chart is hidden. This hands it over when
        // the chart's tab comes to the front; an empty option means there is no vehicle to draw.
        if (cht_Trend->isVisible() && !m_trendOption.isEmpty())
            cht_Trend->setOption(m_trendOption);
    });

    auto* split = new QSplitter(Qt::Vertical, page);
    split->addWidget(gd_Fuel);
    split->addWidget(lower);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    auto* v = new QVBoxLayout(page);
    v->addWidget(lbl_FuelHint);
    v->addWidget(split, 1);
    return page;
}

// The grid starts with the columns for grouping 0, the combo box's first entry, so it has headings
// before anything is read; loadCosts() sets them anew for the grouping chosen.
QWidget* Tfm_Analytics::makeCostPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("pg_Cost"));
    cmb_Group = new QComboBox(page);
    cmb_Group->setObjectName(QStringLiteral("cmb_Group"));
    // The position of an entry is cast to Grouping in loadCosts() and compared with it in
    // groupCaption(), so the entries must stay in the order of that enum.
    cmb_Group->addItems({QStringLiteral("按车辆"), QStringLiteral("按车型"), QStringLiteral("按部门"), QStringLiteral("按月份")});
    lbl_KmRule = new QLabel(kmSourceRule(), page);
    lbl_KmRule->setObjectName(QStringLiteral("lbl_KmRule"));
    lbl_KmRule->setStyleSheet(QStringLiteral("color: maroon;"));
    gd_Cost = grid(page, QStringLiteral("gd_Cost"), m_cost);
    setColumns(gd_Cost, m_cost, costColumns(0));
    auto* h = new QHBoxLayout;
    h->addWidget(new QLabel(QStringLiteral("统计方式："), page));
    h->addWidget(cmb_Group);
    h->addSpacing(12);
    h->addWidget(lbl_KmRule, 1);
    auto* v = new QVBoxLayout(page);
    v->addLayout(h);
    v->addWidget(gd_Cost, 1);
    return page;
}

QWidget* Tfm_Analytics::makeServicePage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("pg_Service"));
    lbl_ServiceHint = new QLabel(page);
    lbl_ServiceHint->setObjectName(QStringLiteral("lbl_ServiceHint"));
    lbl_ServiceHint->setStyleSheet(QStringLiteral("color: maroon;"));
    gd_Service = grid(page, QStringLiteral("gd_Service"), m_service);
    setColumns(gd_Service, m_service, serviceColumns());
    // Due within the reminder's days ahead: red, as a due item.
    m_service->setRowColour([this](const ListModel& m, int row) {
        // A row without a due date has no DAYS and keeps its normal colour. With 15 days ahead, 15
        // and 0 are red, 16 is not, and an overdue row with -3 is red as well.
        const QVariant days = m.value(row, QStringLiteral("DAYS"));
        if (days.isValid() && !days.isNull() && days.toLongLong() <= m_leadDays)
            return QColor(Qt::red);
        return QColor();
    });
    auto* v = new QVBoxLayout(page);
    v->addWidget(lbl_ServiceHint);
    v->addWidget(gd_Service, 1);
    return page;
}

void Tfm_Analytics::showEvent(QShowEvent* e) {
    Tfm_BaseForm::showEvent(e);
    if (m_loaded)
        return;
    // Set before loading and kept when loading fails, so that hiding and showing the window does
    // not query again by itself; after a failure the user starts the next attempt with the query
    // button.
    m_loaded = true;
    load();
}

// Collects what the controls hold at this moment. The fleet condition from Tfm_DM is written for
// the column B.SSCD, so it fits only statements that use the alias B for that table; it is passed
// besides the fleet the user picked, not instead of it.
Analytics::Filter Tfm_Analytics::filter() const {
    Filter f;
    f.from = edt_From->date();
    f.to = edt_To->date();
    f.fleet = Tfm_DM::instance().FleetCondition(QStringLiteral("B.SSCD"));
    f.fleetKey = m_fleetKey;
    f.deptKey = m_deptKey;
    return f;
}

// Key 0 stands for no restriction and empties the box, whatever name is passed. The figures on
// view stay as they are until the next query.
void Tfm_Analytics::setFleet(qint64 key, const QString& name) {
    m_fleetKey = key;
    edt_CD->setText(key ? name : QString());
}

void Tfm_Analytics::setDepartment(qint64 key, const QString& name) {
    m_deptKey = key;
    edt_Dept->setText(key ? name : QString());
}

// Cancelling, or a choice whose key is not a positive number, leaves the present fleet in place;
// an empty key converts to 0 and is dropped in the same way. The list is released in either case.
void Tfm_Analytics::chooseFleet() {
    const QString list = QStringLiteral("fm_Dictionary");
    TRefer refer;
    const bool chosen = refer.Choose(list, QStringLiteral("020"), QStringLiteral("1")) == QDialog::Accepted;
    const QString key = refer.Key, name = refer.Text;
    TRefer::Release(list);
    if (chosen && key.toLongLong() > 0)
        setFleet(key.toLongLong(), name);
}

// Works like chooseFleet(), but on the department list and without a category code.
void Tfm_Analytics::chooseDepartment() {
    const QString list = QStringLiteral("fm_Department");
    TRefer refer;
    const bool chosen = refer.Choose(list, QString(), QStringLiteral("1")) == QDialog::Accepted;
    const QString key = refer.Key, name = refer.Text;
    TRefer::Release(list);
    if (chosen && key.toLongLong() > 0)
        setDepartment(key.toLongLong(), name);
}

// Returns false when the input is refused or the page on view could not be read. Refused input
// leaves m_queried and the pages untouched, so the old figures still belong to the old query.
bool Tfm_Analytics::load() {
    const Filter f = filter();
    if (!f.from.isValid() || !f.to.isValid()) {
        Msg::info(QStringLiteral("对不起,请输入正确的开始日期和结束日期!"));
        return false;
    }
    if (f.from > f.to) {
        Msg::info(QStringLiteral("对不起,开始日期不能大于结束日期!"));
        return false;
    }
    // Both ends count, so 1 January of one year to 31 December two years later is just accepted,
    // and one day more is refused.
    if (f.from.addYears(kMostYears) <= f.to) {
        Msg::info(QStringLiteral("对不起,分析的日期范围不能超过三年!"));
        return false;
    }
    // The checked filter is kept as a copy. A page opened later is read with it and not with what
    // the boxes hold by then, so that all pages show the same range.
    m_queried = f;
    m_stale.fill(true);
    return showPage(tab_Pages->currentIndex());
}

// Returns true when there is nothing to do: no query yet, no such page (-1 when no tab is
// current), or a page already up to date. Only a failed read gives false.
bool Tfm_Analytics::showPage(int page) {
    if (!hasQuery() || page < 0 || page >= int(m_stale.size()) || !m_stale[page])
        return true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        if (page == FuelPage)
            loadFuel();
        else if (page == CostPage)
            loadCosts();
        else
            loadServices();
        // Reached only when the loader did not throw, so a page that failed stays stale and is
        // read again when it is next shown.
        m_stale[page] = false;
    } catch (const db::DbError& e) {
        // The wait cursor is taken back before the message, otherwise it would stay over the
        // dialog while the user has to answer it.
        QApplication::restoreOverrideCursor();
        Msg::failed(QStringLiteral("对不起,读取数据表错误!"), e, lcUi());
        return false;
    }
    QApplication::restoreOverrideCursor();
    return true;
}

// One analysis result feeds the three grids and the chart. In each block the values of appendRow()
// must follow the order of the columns declared just above it, since they are matched by position.
void Tfm_Analytics::loadFuel() {
    const FuelEconomy fuel = fuelEconomy(Tfm_DM::instance().connection(), m_queried, m_threshold);
    // Stored before the grid is filled, because selecting a row calls showTrend(), which looks up
    // the vehicle in this list by row number.
    m_vehicles = fuel.vehicles;
    db::RowSet rows({col("CARID", db::ColumnType::BigInt), col("CARNO"), col("TYPENAME"), col("ENERGY"), decCol("DISTANCE"),
                     decCol("FUEL"), decCol("CHARGE"), decCol("PER100"), decCol("RATED"), decCol("VSRATED"),
                     decCol("TYPEMEDIAN"), decCol("VSTYPE"), col("BACKWARDS", db::ColumnType::SmallInt),
                     col("ANOMALIES", db::ColumnType::Integer)});
    for (const VehicleEconomy& e : fuel.vehicles)
        rows.appendRow({e.car, e.carNo, e.typeName, energyText(e.energy), v(e.distance),
                        e.energy == Fuel ? v(e.quantity) : QVariant(), e.energy == Charge ? v(e.quantity) : QVariant(),
                        v(e.per100), v(e.rated), v(e.vsRated), v(e.typeMedian), v(e.vsType), int(e.backwards ? 1 : 0),
                        e.anomalies});
    m_fuel->setRows(rows);
    db::RowSet anomalies({col("AUTOID", db::ColumnType::BigInt), col("DTDATE", db::ColumnType::Date), col("CARNO"),
                          col("ENERGY"), col("KIND"), decCol("ACOUNT"), decCol("JYLC"), decCol("PER100"), decCol("MEDIAN"),
                          col("DETAIL")});
    for (const Anomaly& a : fuel.anomalies)
        anomalies.appendRow({a.key, a.date, a.carNo, energyText(a.energy), anomalyText(a.kind), v(a.amount), v(a.reading),
                             v(a.per100), v(a.median), a.detail});
    m_anomaly->setRows(anomalies);
    db::RowSet drivers({col("TYPENAME"), col("ENERGY"), col("DRIVERNAME"), decCol("DISTANCE"), decCol("QUANTITY"),
                        decCol("PER100"), decCol("VSTYPE")});
    for (const DriverEconomy& d : fuel.drivers)
        drivers.appendRow({d.typeName, energyText(d.energy), d.driverName, v(d.distance), v(d.quantity), v(d.per100), v(d.vsType)});
    m_driver->setRows(drivers);
    if (m_fuel->rowCount() > 0)
        gd_Fuel->selectRow(0);
    // Called directly as well, because selectRow(0) signals no change when row 0 is already
    // current, and with no rows it is not called at all; the option of the previous query would
    // then remain.
    showTrend();
}

void Tfm_Analytics::loadServices() {
    // The same day goes into the forecast and the count of days left, so the two cannot disagree
    // around midnight.
    const QDate today = Tfm_DM::instance().today();
    db::RowSet services({col("AUTOID", db::ColumnType::BigInt), col("CARNO"), col("TYPENAME"), decCol("XCBYLC"),
                         decCol("READING"), decCol("PERDAY"), col("PROJECTED", db::ColumnType::Date),
                         col("DQDATE", db::ColumnType::Date), col("DUE", db::ColumnType::Date),
                         col("DAYS", db::ColumnType::Integer)});
    // DAYS counts from today to the due date: 5 for a service in five days, -2 for one two days
    // overdue, and no value when there is no due date.
    for (const ServiceForecast& s : serviceForecast(Tfm_DM::instance().connection(), m_queried, today, m_leadDays))
        services.appendRow({s.key, s.carNo, s.typeName, v(s.nextKm), v(s.reading), v(s.perDay), v(s.projected), v(s.nextDate),
                            v(s.due), s.due ? QVariant(int(today.daysTo(*s.due))) : QVariant()});
    m_service->setRows(services);
}

// Runs when the grouping changes. Only the cost page is marked, since the others do not depend on
// the grouping, and the dates remain those of the last query.
void Tfm_Analytics::showCosts() {
    if (!hasQuery())
        return;
    m_stale[CostPage] = true;  // read now when shown, otherwise when the page is shown
    if (tab_Pages->currentIndex() == CostPage)
        showPage(CostPage);
}

void Tfm_Analytics::loadCosts() {
    const int grouping = cmb_Group->currentIndex();
    // The columns are set on each load because the heading of the first one depends on the
    // grouping.
    setColumns(gd_Cost, m_cost, costColumns(grouping));
    QVector<db::Column> cols{col("LABEL")};
    for (int k = 0; k < kCostColumns; ++k) {
        db::Column c = decCol("C");
        // Replaces the placeholder name by C0, C1 and so on, the fields costColumns() refers to.
        c.name = QStringLiteral("C%1").arg(k);
        cols << c;
    }
    cols << decCol("TOTAL") << decCol("KM") << col("SOURCE") << decCol("PERKM") << decCol("INCOME") << decCol("INCOMEPERKM");
    db::RowSet rows(cols);
    for (const CostRow& r : costs(Tfm_DM::instance().connection(), m_queried, Grouping(grouping))) {
        // The values go in by position: the label, the costs, then the six closing columns.
        // r.costs must therefore hold exactly kCostColumns entries, or everything after them would
        // land in the wrong column.
        QVariantList values{r.label};
        for (const Decimal& c : r.costs)
            values << v(c);
        values << v(r.total) << v(r.km) << sourceText(r.source) << v(r.perKm) << v(r.income) << v(r.incomePerKm);
        rows.appendRow(values);
    }
    m_cost->setRows(rows);
}

void Tfm_Analytics::showTrend() {
    const QModelIndex at = gd_Fuel->currentIndex();
    // Cleared first, so that after an early return the tab change in makeFuelPage() does not draw
    // a vehicle that is no longer selected.
    m_trendOption.clear();
    if (!at.isValid() || at.row() >= m_vehicles.size())
        return;
    const VehicleEconomy& e = m_vehicles[at.row()];
    QStringList labels;
    QList<Decimal> values;
    for (const TrendPoint& p : e.trend) {
        labels << p.date.toString(QStringLiteral("MM-dd"));
        values << p.per100;
    }
    // The unit follows the vehicle's energy, as consumption by charging is counted in kWh and not
    // in litres.
    const QString unit = e.energy == Charge ? QStringLiteral("kWh/百公里") : QStringLiteral("升/百公里");
    m_trendOption = ChartPages::consumptionTrend(e.carNo + QStringLiteral(" 百公里消耗(") + unit + QStringLiteral(")"), labels, values,
                                                 e.rated, e.typeMedian);
    // A hidden chart is left alone; the option waits in m_trendOption until its tab is shown.
    if (cht_Trend->isVisible())
        cht_Trend->setOption(m_trendOption);
}

// Opens the record behind an anomaly. The first right checked gives edit mode; without it the
// second still allows viewing, and with neither the record is not opened. A double click outside
// the rows gives row -1 and is ignored.
void Tfm_Analytics::openAnomaly(int row) {
    if (row < 0 || row >= m_anomaly->rowCount())
        return;
    Tfm_DM& dm = Tfm_DM::instance();
    int mode = EditorOptions::Edit;
    if (!dm.HasRight(dm.session().UserCode, QStringLiteral("020202"))) {
        if (!dm.HasRight(dm.session().UserCode, QStringLiteral("020204"))) {
            Msg::info(QStringLiteral("对不起,您无该项操作权限!"));
            return;
        }
        mode = EditorOptions::View;
    }
    // The window is created by its registered name, so this code needs no header for it; a null
    // result is answered with a message. The pointer owns the window although it also has a
    // parent, and deleting it here takes it off the parent's list.
    std::unique_ptr<Tfm_BaseForm> w(Windows::create(QStringLiteral("Tfm_JYGLEdit"), this));
    if (!w) {
        Msg::info(QStringLiteral("对不起,〖加油充电〗功能暂不可用!"));
        return;
    }
    w->applyOptions(EditorOptions{.mode = mode, .recordKey = m_anomaly->value(row, QStringLiteral("AUTOID")).toString()});
    const int result = w->exec();
    // The editor is destroyed before the figures are read again.
    w.reset();
    // Only an accepted edit can have changed the figures. load() marks all pages stale, as a
    // changed record may affect costs and forecasts too.
    if (result == QDialog::Accepted && mode == EditorOptions::Edit)
        load();
}

QTableView* Tfm_Analytics::exportGrid() const {
    switch (tab_Pages->currentIndex()) {
    case FuelPage:
        // The grid last clicked counts only while it can be seen. After a click in the anomalies
        // and a change to the driver tab, that grid is hidden and the vehicle grid is exported;
        // the same holds before the first click.
        return m_fuelGrid && m_fuelGrid->isVisible() ? m_fuelGrid : gd_Fuel;
    case CostPage:
        return gd_Cost;
    default:
        return gd_Service;
    }
}

// Each page has a report code of its own, because the pages supply different fields to print.
QString Tfm_Analytics::reportCode() const {
    switch (tab_Pages->currentIndex()) {
    case FuelPage:
        return QStringLiteral("04031");
    case CostPage:
        return QStringLiteral("04032");
    default:
        return QStringLiteral("04033");
    }
}

// Whether there is anything to print is decided by the page's main list alone; on the fuel page
// the anomalies go along as a second field set, even when there are none.
void Tfm_Analytics::print() {
    const int page = tab_Pages->currentIndex();
    ListModel* main = page == FuelPage ? m_fuel : page == CostPage ? m_cost : m_service;
    if (main->rowCount() == 0) {
        Msg::info(QStringLiteral("对不起,当前无数据!"));
        return;
    }
    ListPrintJob job;
    job.reportCode = reportCode();
    ListPrintJob::FieldSet rows;
    rows.name = QStringLiteral("报表字段");
    rows.rows = main->rows();
    rows.columns = main->columns();
    job.fieldSets << rows;
    if (page == FuelPage) {
        ListPrintJob::FieldSet anomalies;
        anomalies.name = QStringLiteral("异常记录");
        anomalies.rows = m_anomaly->rows();
        anomalies.columns = m_anomaly->columns();
        job.fieldSets << anomalies;
    }
    Tfm_DM& dm = Tfm_DM::instance();
    job.variables.insert(QStringLiteral("单位名称"), dm.session().CompanyName);
    job.variables.insert(QStringLiteral("操作员"), dm.session().UserName);
    // The dates of the figures printed: those of the last query, not what the boxes hold now.
    job.variables.insert(QStringLiteral("开始日期"), Formats::display(m_queried.from));
    job.variables.insert(QStringLiteral("结束日期"), Formats::display(m_queried.to));
    // The variables are filled in for each page alike, also those that only concern the costs, so
    // their set does not depend on the page printed.
    job.variables.insert(QStringLiteral("统计方式"), cmb_Group->currentText());
    job.variables.insert(QStringLiteral("分组"), groupCaption(cmb_Group->currentIndex()));
    job.variables.insert(QStringLiteral("里程来源"), kmSourceRule());
    job.variables.insert(QStringLiteral("提前天数"), QString::number(m_leadDays));
    ListPrinting::run(job, this);
}

// A caller that passes a path gets no file dialog and the path is used as it stands. False means
// no data, a cancelled dialog or a failed write; cancelling shows no message.
bool Tfm_Analytics::exportPage(QString path) {
    QTableView* g = exportGrid();
    // The cast relies on grid() having given each of these views a ListModel directly. A proxy
    // model put in between would make it invalid.
    auto* model = static_cast<ListModel*>(g->model());
    if (model->rowCount() == 0) {
        Msg::info(QStringLiteral("对不起,当前无数据!"));
        return false;
    }
    const QString sheet = tab_Pages->tabText(tab_Pages->currentIndex());
    if (path.isEmpty()) {
        path = Msg::saveFile(QStringLiteral("数据导出"), QStringLiteral("车辆分析-") + sheet + QStringLiteral(".xlsx"),
                             QStringLiteral("Excel文件 (*.xlsx)"));
        if (path.isEmpty())
            return false;
        // A name typed without an extension gets one: "cars" becomes "cars.xlsx", while "cars.xls"
        // is kept.
        if (QFileInfo(path).suffix().isEmpty())
            path += QStringLiteral(".xlsx");
    }
    // Hidden columns hold keys for the program's own use, such as CARID and AUTOID, and are left
    // out of the sheet.
    QList<ListColumn> shown;
    for (const ListColumn& c : model->columns())
        if (c.visible)
            shown << c;
    QString error;
    if (!ListExport::writeXlsx(path, sheet, shown, model->rows(), &error)) {
        Msg::info(QStringLiteral("对不起,导出Excel文件失败,\r") + error);
        return false;
    }
    Msg::info(QStringLiteral("数据已导出到Excel文件:\r") + QDir::toNativeSeparators(path));
    return true;
}
