/*
 * Lists fleet records that fall due within a chosen number of days, with one summary row per kind
 * and a detail grid for the focused kind. The days box and the chosen fleet feed load(), which
 * fills the summary and then the detail models. The focused summary row decides which detail page
 * shows and which kind the commands act on. Dealing with records, group messages and printing work
 * from those loaded rows and their tick marks, so a reload comes after dealing, not before it.
 * Detail models, grids and stacked pages share one index, the position in kindViews().
 */
#include "client/boards/Tfm_Note.h"
#include "client/boards/DueSets.h"

#include "client/framework/LocalSettings.h"
#include "client/framework/DatasetDef.h"
#include "client/boards/DueMarks.h"
#include "client/framework/Formats.h"
#include "common/IniFile.h"
#include "client/framework/ListModel.h"
#include "client/framework/ListPrinting.h"
#include "common/Msg.h"
#include "client/framework/SmsQueue.h"
#include "client/framework/TRefer.h"
#include "client/framework/Tfm_BaseSingleEdit.h"
#include "client/framework/Tfm_DM.h"
#include "client/framework/WindowRegistry.h"
#include "common/Log.h"
#include "db/Transaction.h"
#include "client/boards/DashboardStats.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// Mark column shared by all detail grids. A value of 1 means ticked; tickedKeys() and printRows()
// test for exactly that.
const QString kCheck = QStringLiteral("EDTCHECK");
// Asks for at least two and up to four decimals, with a section of its own for negative amounts.
// The grids and the printed list both use it, so an amount reads the same in each.
const QString kMoney = QStringLiteral("0.00##;-0.00##");
const QString kLicenceSet = QStringLiteral("dst_DQMX_JZ");

// The only column made editable here, so that the user can tick a row directly in the grid.
ListColumn tick() {
    return ListColumn::text(kCheck, QStringLiteral("勾选")).width(44).editable();
}
// Field names go through fromLatin1 and must stay plain ASCII, while captions arrive as QString
// because they are Chinese.
ListColumn col(const char* field, const QString& caption, int width = 90) {
    return ListColumn::text(QString::fromLatin1(field), caption).width(width);
}
ListColumn money() {
    return ListColumn::number(QStringLiteral("MONEY"), QStringLiteral("金额"), kMoney).width(80);
}

// What each kind shows, and the window that sends its group messages.
struct KindView {
    // Key of the view, looked up by viewIndex(). Its first nine characters, "dst_DQMX_", are cut
    // off to name the grid, so "dst_DQMX_NJ" gives "gd_NJ"; a set with another prefix length would
    // get a mangled object name.
    const char* set;
    // Passed to Windows::create. The window it names has to implement SmsQueue::RowsInput,
    // otherwise groupMessage() returns without opening anything.
    const char* smsWindow;
    // The order matters: sizeColumns() applies each width by position in this list.
    QList<ListColumn> columns;
    const char* errorText;  // when its set cannot be read
};

// The position of an entry here is the index k used throughout for m_details, gd_Details and the
// pages of pnl_Detail. The constructor builds all three by walking this list once, so a new kind
// added here gets its model, grid and page, but it must also go into kLoadOrder to be filled. The
// list is built on first call and lives until the program ends, so the returned reference stays
// valid.
const QList<KindView>& kindViews() {
    static const QList<KindView> views = {
        {"dst_DQMX_NJ", "Tfm_DQ_NJSMS",
         {tick(), col("CARNO", QStringLiteral("车牌号"), 90), col("DTDATE", QStringLiteral("年检日期")),
          col("NJZH", QStringLiteral("年检证号"), 110), money(), col("UNITNAME", QStringLiteral("车管所"), 130),
          col("YXQX", QStringLiteral("有效期至")), col("HANDLER", QStringLiteral("经手人"), 70),
          col("MEMO", QStringLiteral("备注"), 160)},
         "对不起,读取年检表错误!"},
        {"dst_DQMX_BX", "Tfm_DQ_BXSMS",
         {tick(), col("CARNO", QStringLiteral("车牌号"), 90), col("DTDATE", QStringLiteral("投保日期")),
          col("TBH", QStringLiteral("保单号"), 120), col("XZNAME", QStringLiteral("险种"), 140), money(),
          col("UNITNAME", QStringLiteral("保险公司"), 130), col("YXQX", QStringLiteral("有效期至")),
          col("HANDLER", QStringLiteral("经手人"), 70), col("MEMO", QStringLiteral("备注"), 160)},
         "对不起,读取保险表错误!"},
        {"dst_DQMX_GF", "Tfm_DQ_GFSMS",
         {tick(), col("CARNO", QStringLiteral("车牌号"), 90), col("DTDATE", QStringLiteral("缴费日期")),
          col("TYPENAME", QStringLiteral("费用项目"), 100), money(), col("UNITNAME", QStringLiteral("收费单位"), 130),
          col("MODE", QStringLiteral("付款方式"), 70), col("AMOUT", QStringLiteral("周期(月)"), 60),
          col("HANDLER", QStringLiteral("经手人"), 70), col("MEMO", QStringLiteral("备注"), 160)},
         "对不起,读取费用表错误!"},
        {"dst_DQMX_SR", "Tfm_DQ_SRSMS",
         {tick(), col("CARNO", QStringLiteral("车牌号"), 90), col("DTDATE", QStringLiteral("收入日期")),
          col("TYPENAME", QStringLiteral("收入项目"), 100), money(), col("FKR", QStringLiteral("付款人"), 100),
          col("MODE", QStringLiteral("收款方式"), 70), col("AMOUT", QStringLiteral("周期(月)"), 60),
          col("HANDLER", QStringLiteral("经手人"), 70), col("MEMO", QStringLiteral("备注"), 160)},
         "对不起,读取收入表错误!"},
        {"dst_DQMX_BY", "Tfm_DQ_BYSMS",
         {tick(), col("CARNO", QStringLiteral("车牌号"), 90), col("DTDATE", QStringLiteral("送保日期")),
          col("TYPENAME", QStringLiteral("保养类别"), 90), money(), col("UNITNAME", QStringLiteral("修理厂"), 120),
          ListColumn::number(QStringLiteral("WXLC"), QStringLiteral("保养里程")).width(70),
          col("DQDATE", QStringLiteral("下次保养日期")),
          ListColumn::number(QStringLiteral("XCBYLC"), QStringLiteral("下次保养里程")).width(80),
          ListColumn::number(QStringLiteral("MAXSCLC"), QStringLiteral("当前里程")).width(70),
          col("HANDLER", QStringLiteral("经手人"), 70), col("QCMEMO", QStringLiteral("备注"), 140)},
         "对不起,读取保养表错误!"},
        {"dst_DQMX_JZ", "Tfm_DriverSMS",
         {tick(), col("CODE", QStringLiteral("驾驶员编码"), 90), col("NAME", QStringLiteral("驾驶员姓名"), 100),
          col("DRIVECARD", QStringLiteral("驾驶证号"), 160), col("DQRQ", QStringLiteral("年审到期"), 90),
          col("MOBILE", QStringLiteral("手机"), 110)},
         "对不起,读取驾驶员表错误!"},
    };
    return views;
}

// The detail sets are read in this order.
const char* const kLoadOrder[] = {"dst_DQMX_BX", "dst_DQMX_NJ", "dst_DQMX_GF", "dst_DQMX_SR", "dst_DQMX_BY", "dst_DQMX_JZ"};

// Turns a set name into the shared index k, or -1 for an unknown or empty name. The commands rely
// on -1 to stop quietly when no kind is focused.
int viewIndex(const QString& set) {
    const QList<KindView>& v = kindViews();
    for (int i = 0; i < v.size(); ++i)
        if (set == QLatin1String(v[i].set))
            return i;
    return -1;
}

// The view does not take ownership of the model, which belongs to the form. Setting the model here
// also creates the selection model that the constructor connects to later, so that connection must
// come after this call.
QTableView* grid(QWidget* parent, const QString& name, ListModel* model) {
    auto* g = new QTableView(parent);
    g->setObjectName(name);
    g->setModel(model);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setAlternatingRowColors(true);
    g->verticalHeader()->setDefaultSectionSize(22);
    g->verticalHeader()->setVisible(false);
    g->horizontalHeader()->setHighlightSections(false);
    return g;
}

// Must run after the model has its columns, as widths are set per existing section. The last
// column stretches to fill the grid, so its listed width does not decide its final size.
void sizeColumns(QTableView* g, const QList<ListColumn>& columns) {
    for (int c = 0; c < columns.size(); ++c)
        g->setColumnWidth(c, columns[c].width);
    g->horizontalHeader()->setStretchLastSection(true);
}

}  // namespace

Tfm_Note::Tfm_Note(QWidget* parent) : Tfm_BaseForm(parent) {
    setObjectName(QStringLiteral("fm_Note"));
    setWindowTitle(QStringLiteral("到期提醒"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    // Top: days ahead, hint, fleet.
    edt_days = new QSpinBox(this);
    edt_days->setObjectName(QStringLiteral("edt_days"));
    // A value of 0 is allowed and means items due up to today.
    edt_days->setRange(0, 9999);  // below 0 is set back to 0
    edt_days->setFixedWidth(70);
    lbl_Hint = new QLabel(QStringLiteral("提示：处理后的到期记录将不再提醒"), this);
    lbl_Hint->setObjectName(QStringLiteral("lbl_Hint"));
    lbl_Hint->setStyleSheet(QStringLiteral("color: maroon;"));
    edt_CD = new QLineEdit(this);
    edt_CD->setObjectName(QStringLiteral("edt_CD"));
    edt_CD->setReadOnly(true);
    edt_CD->setFixedWidth(150);
    // The box is read-only, so it would ignore Delete and Backspace itself; eventFilter() catches
    // them to clear the fleet.
    edt_CD->installEventFilter(this);
    btn_CD = new QToolButton(this);
    btn_CD->setObjectName(QStringLiteral("btn_CD"));
    btn_CD->setText(QStringLiteral("…"));
    // Clicking the button leaves the keyboard focus where it was.
    btn_CD->setFocusPolicy(Qt::NoFocus);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("提前："), this));
    top->addWidget(edt_days);
    top->addWidget(new QLabel(QStringLiteral("天到期提醒"), this));
    top->addSpacing(16);
    top->addWidget(lbl_Hint);
    top->addStretch(1);
    top->addWidget(new QLabel(QStringLiteral("车队："), this));
    top->addWidget(edt_CD);
    top->addWidget(btn_CD);

    // Middle: the kinds, and the focused kind's items beneath.
    m_total = new ListModel(this);
    m_total->setColumns({ListColumn::text(QStringLiteral("DQTYPE"), QStringLiteral("类别")).width(160),
                         ListColumn::number(QStringLiteral("DQCOUNT"), QStringLiteral("数量"), QStringLiteral("0")).width(80)});
    gd_Total = grid(this, QStringLiteral("gd_Total"), m_total);
    gd_Total->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    gd_Total->setColumnWidth(1, 160);
    // Room for six rows, one for each kind, at the 22 pixels grid() sets as row height, plus the
    // header and 4 pixels for the frame: 6 * 22 = 132 before the header. Adding a kind or changing
    // the row height means changing this too.
    gd_Total->setFixedHeight(6 * 22 + gd_Total->horizontalHeader()->sizeHint().height() + 4);
    pnl_Detail = new QStackedWidget(this);
    pnl_Detail->setObjectName(QStringLiteral("pnl_Detail"));
    // Model, grid and page are appended together in each pass, which keeps their indexes equal to
    // the position in kindViews().
    for (const KindView& v : kindViews()) {
        auto* m = new ListModel(this);
        m->setColumns(v.columns);
        m_details << m;
        QTableView* g = grid(pnl_Detail, QStringLiteral("gd_") + QString::fromLatin1(v.set).mid(9), m);
        sizeColumns(g, v.columns);
        gd_Details << g;
        pnl_Detail->addWidget(g);
    }

    // Bottom: the commands.
    btn_Deal = new QPushButton(QStringLiteral("处理(&S)"), this);
    btn_Deal->setObjectName(QStringLiteral("btn_Deal"));
    btn_SMS = new QToolButton(this);
    btn_SMS->setObjectName(QStringLiteral("btn_SMS"));
    btn_SMS->setText(QStringLiteral("群 发"));
    // Splits the button: the main part sends at once through clicked, and the arrow opens the menu
    // with the same command and the two tick commands.
    btn_SMS->setPopupMode(QToolButton::MenuButtonPopup);
    btn_SMS->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btn_SMS->setMinimumWidth(86);
    auto* menu = new QMenu(btn_SMS);
    act_SMS = menu->addAction(QStringLiteral("群 发"));
    act_SMS->setObjectName(QStringLiteral("act_SMS"));
    act_All = menu->addAction(QStringLiteral("全 选"));
    act_All->setObjectName(QStringLiteral("act_All"));
    act_None = menu->addAction(QStringLiteral("全 消"));
    act_None->setObjectName(QStringLiteral("act_None"));
    btn_SMS->setMenu(menu);
    btn_Print = new QPushButton(QStringLiteral("打印(&P)"), this);
    btn_Print->setObjectName(QStringLiteral("btn_Print"));
    btn_Export = new QPushButton(QStringLiteral("导出(&E)"), this);
    btn_Export->setObjectName(QStringLiteral("btn_Export"));
    btn_Export->setEnabled(false);
    btn_Exit = new QPushButton(QStringLiteral("退出(&X)"), this);
    btn_Exit->setObjectName(QStringLiteral("btn_Exit"));
    // In a dialog an auto-default button can be pressed by Enter. Switching that off keeps Enter
    // in the days box from starting one of these commands.
    for (QPushButton* b : {btn_Deal, btn_Print, btn_Export, btn_Exit})
        b->setAutoDefault(false);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(btn_Deal);
    bottom->addWidget(btn_SMS);
    bottom->addWidget(btn_Print);
    bottom->addWidget(btn_Export);
    bottom->addWidget(btn_Exit);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(gd_Total);
    layout->addWidget(pnl_Detail, 1);
    layout->addLayout(bottom);
    setFixedSize(980, 620);

    connect(btn_CD, &QToolButton::clicked, this, &Tfm_Note::chooseFleet);
    connect(btn_Deal, &QPushButton::clicked, this, &Tfm_Note::deal);
    connect(btn_SMS, &QToolButton::clicked, this, &Tfm_Note::groupMessage);
    connect(act_SMS, &QAction::triggered, this, &Tfm_Note::groupMessage);
    connect(act_All, &QAction::triggered, this, &Tfm_Note::tickAll);
    connect(act_None, &QAction::triggered, this, &Tfm_Note::tickNone);
    connect(btn_Print, &QPushButton::clicked, this, &Tfm_Note::print);
    connect(btn_Exit, &QPushButton::clicked, this, &QDialog::reject);
    // Moving to another summary row switches the detail page without reading the database, since
    // load() has already filled every kind it could read.
    connect(gd_Total->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &Tfm_Note::showFocusedDetail);

    // Days ahead from the settings (never written here); every change reloads.
    IniFile ini;
    // Set before the connection below is made, so the initial value does not trigger a read.
    edt_days->setValue(LocalSettings::noteDays(ini));
    // Changes made before the first load are ignored here; that load reads the box itself through
    // dueBy().
    connect(edt_days, &QSpinBox::valueChanged, this, [this] {
        if (m_loaded)
            load();
    });
}

// The first read waits until the form is shown. Later show events return early, and the flag is
// set before load(), so a failed read is not repeated by the next show event. setFleet() and
// clearFleet() set the flag too, which spares a second read when they run before the form is
// shown.
void Tfm_Note::showEvent(QShowEvent* e) {
    Tfm_BaseForm::showEvent(e);
    if (m_loaded)
        return;
    m_loaded = true;
    load();
}

bool Tfm_Note::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edt_CD && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
            clearFleet();
            // Returning true consumes the key, so it goes no further than this filter.
            return true;
        }
    }
    return Tfm_BaseForm::eventFilter(watched, event);
}

// Last day that still counts as due, counted from the date Tfm_DM supplies. With 7 in the box and
// today at 2024-03-01 the result is 2024-03-08.
QDate Tfm_Note::dueBy() const {
    return Tfm_DM::instance().today().addDays(qMax(0, edt_days->value()));
}

// Sets the key used for filtering and the name shown, then always reloads, even if the fleet is
// the same as before. An empty key means no fleet filter.
void Tfm_Note::setFleet(const QString& key, const QString& name) {
    m_fleetKey = key.trimmed();
    edt_CD->setText(name);
    m_loaded = true;
    load();
}

void Tfm_Note::clearFleet() {
    m_fleetKey.clear();
    edt_CD->clear();
    m_loaded = true;
    load();
}

void Tfm_Note::chooseFleet() {
    const QString list = QStringLiteral("fm_Dictionary");
    TRefer refer;
    const bool chosen = refer.Choose(list, QStringLiteral("020"), QStringLiteral("1")) == QDialog::Accepted;
    // The choice is copied out before the list is released. An accepted choice with an empty key
    // leaves the present fleet alone; removing the filter is done by clearFleet().
    const QString key = refer.Key, name = refer.Text;
    TRefer::Release(list);
    if (chosen && !key.isEmpty())
        setFleet(key, name);
}

// Joins two limits: the fleet chosen on the form, if any, and the condition Tfm_DM supplies for
// the same column. The second is added in either case, so choosing a fleet can only narrow the
// list. Both refer to alias B, so a query that takes this condition has to define that alias with
// a SSCD column. The key is bound as a parameter, not written into the text.
db::SqlWhere Tfm_Note::fleetCondition() const {
    db::SqlWhere w;
    if (!m_fleetKey.isEmpty())
        w.add(QStringLiteral(" AND coalesce(B.SSCD,0)=?"), {m_fleetKey.toLongLong()});
    w.add(Tfm_DM::instance().FleetCondition(QStringLiteral("B.SSCD")));
    return w;
}

void Tfm_Note::load() {
    Tfm_DM& dm = Tfm_DM::instance();
    // Condition and date are worked out once and used for the summary and for every detail set, so
    // counts and rows follow the same limits.
    const db::SqlWhere fleet = fleetCondition();
    const QDate by = dueBy();
    // Remembered before the summary rows are replaced, because replacing them can lose the current
    // row.
    const QString focused = focusedType();
    try {
        const db::SqlWhere s = DueSets::summary(fleet, by);
        const db::RowSet got = Dashboard::readDue(dm.connection(), s);
        // The kinds in their fixed order.
        db::RowSet ordered(got.columns());
        // Walks the known kinds on the outside and the rows read on the inside, so the result
        // follows DueSets::names() whatever order the database returns. A kind with no row in the
        // result is left out of the summary, and a type that is not known is dropped.
        for (const QString& set : DueSets::names())
            for (int r = 0; r < got.rowCount(); ++r)
                if (got.text(r, QStringLiteral("DQTYPE")).trimmed() == DueSets::type(set))
                    ordered.appendRow({DueSets::type(set), got.value(r, QStringLiteral("DQCOUNT"))});
        m_total->setRows(ordered);
    } catch (const db::DbError& e) {
        // Leaves before anything is replaced, so the previous summary and details stay on screen.
        Msg::failed(QStringLiteral("对不起,读取数据表错误!"), e, lcUi());
        return;
    }
    // Returns to the kind that was focused, or to the first one on the first load. With an empty
    // summary value(0) yields an empty string, which focusType() does not find.
    focusType(focused.isEmpty() ? types().value(0) : focused);
    for (const char* set : kLoadOrder) {
        // Used without a check for -1, so every name in kLoadOrder must also be in kindViews().
        const int k = viewIndex(QLatin1String(set));
        try {
            const db::SqlWhere s = DueSets::detail(QLatin1String(set), fleet, by);
            m_details[k]->setRows(Dashboard::readDue(dm.connection(), s));
        } catch (const db::DbError& e) {
            Log::dbFailure(lcUi(), e);
            // The text is a plain char literal holding Chinese, hence fromUtf8. The first failure
            // ends the loop, so one broken connection gives one message rather than six; sets
            // later in the order keep the rows they had.
            Msg::info(QString::fromUtf8(kindViews()[k].errorText));
            return;
        }
    }
}

QStringList Tfm_Note::types() const {
    QStringList out;
    for (int r = 0; r < m_total->rowCount(); ++r)
        out << m_total->value(r, QStringLiteral("DQTYPE")).toString();
    return out;
}

// Gives -1 for a kind that is not in the summary, which a caller can tell apart from a listed
// count of 0.
int Tfm_Note::countOf(const QString& type) const {
    const int r = int(types().indexOf(type));
    return r < 0 ? -1 : m_total->value(r, QStringLiteral("DQCOUNT")).toInt();
}

// Empty when the summary has no current row.
QString Tfm_Note::focusedType() const {
    const QModelIndex i = gd_Total->currentIndex();
    return i.isValid() ? m_total->value(i.row(), QStringLiteral("DQTYPE")).toString() : QString();
}

// Maps the caption in the summary back to its set name. Captions from DueSets::type() must
// therefore differ between sets, as the first match wins.
QString Tfm_Note::focusedSet() const {
    const QString type = focusedType();
    for (const QString& set : DueSets::names())
        if (DueSets::type(set) == type)
            return set;
    return {};
}

// A type that is not listed leaves the current row alone. The page is refreshed explicitly because
// setting a row that is already current emits no change signal.
void Tfm_Note::focusType(const QString& type) {
    const int r = int(types().indexOf(type));
    if (r >= 0)
        gd_Total->setCurrentIndex(m_total->index(r, 0));
    showFocusedDetail();
}

int Tfm_Note::kindIndex(const QString& type) const {
    for (const QString& set : DueSets::names())
        if (DueSets::type(set) == type)
            return viewIndex(set);
    return -1;
}

// Null for an unknown type; callers here test for that before using the model.
ListModel* Tfm_Note::detail(const QString& type) const {
    const int k = kindIndex(type);
    return k < 0 ? nullptr : m_details[k];
}

void Tfm_Note::setTick(const QString& type, int row, bool on) {
    if (ListModel* m = detail(type))
        m->setMark(row, kCheck, on ? 1 : 0);
}

// With no kind focused the page last shown stays up.
void Tfm_Note::showFocusedDetail() {
    const int k = kindIndex(focusedType());
    if (k >= 0)
        pnl_Detail->setCurrentIndex(k);
}

// AUTOID is not among the displayed columns, so the detail queries have to return it for the keys
// to be found. The index must be valid; callers check it for -1 first.
QList<qint64> Tfm_Note::tickedKeys(int kind) const {
    QList<qint64> keys;
    const ListModel* m = m_details[kind];
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->value(r, kCheck).toInt() == 1)
            keys << m->value(r, QStringLiteral("AUTOID")).toLongLong();
    return keys;
}

void Tfm_Note::tickAll() {
    if (ListModel* m = detail(focusedType()))
        m->setAllMarks(kCheck, 1);
    focusType(focusedType());
}

void Tfm_Note::tickNone() {
    if (ListModel* m = detail(focusedType()))
        m->setAllMarks(kCheck, 0);
    focusType(focusedType());
}

// Checks run from the cheapest to the most specific: the right, a focused kind, then the licence
// case, and only then rows and ticks. Licences branch off early because they are not marked as
// dealt with; their due date is changed in the driver's record, which needs the further right
// 050302 and no ticks.
void Tfm_Note::deal() {
    Tfm_DM& dm = Tfm_DM::instance();
    if (!dm.HasRight(dm.session().UserCode, QStringLiteral("0302"))) {
        Msg::info(QStringLiteral("对不起,您无该项操作权限!"));
        return;
    }
    const QString set = focusedSet();
    const int k = viewIndex(set);
    if (k < 0)
        return;
    if (set == kLicenceSet) {
        Msg::info(QStringLiteral("请在职员信息里修改驾照年审到期日!"));
        if (!dm.HasRight(dm.session().UserCode, QStringLiteral("050302"))) {
            Msg::info(QStringLiteral("对不起,您无该项操作权限!"));
            return;
        }
        openLicenceEditor();
        return;
    }
    if (m_details[k]->rowCount() == 0) {
        Msg::info(QStringLiteral("对不起,当前无数据!"));
        return;
    }
    const QList<qint64> keys = tickedKeys(k);
    if (keys.isEmpty()) {
        Msg::info(QStringLiteral("对不起,请先选择待处理的记录!"));
        return;
    }
    if (!Msg::ask(QStringLiteral("说明：处理后的到期记录将不再提醒\r\r请确认是否处理当前选中的〖%1〗条记录").arg(keys.size())))
        return;
    try {
        db::Transaction tx(dm.connection());
        // All ticked keys of the one set are marked inside a single transaction, and the commit
        // follows only if no database error was thrown.
        DueMarks::markDealtWith(dm.connection(), set, keys);
        tx.commit();
    } catch (const db::DbError& e) {
        Msg::failed(QStringLiteral("对不起,处理失败!"), e, lcUi());  // nothing changed; the ticks stay
        return;
    }
    Msg::info(QStringLiteral("处理成功!"));
    // Reads again so that the summary counts and the details reflect the records just dealt with.
    // This also replaces the rows that held the ticks.
    load();
}

// Works on the grid's current row, not on ticked rows, so exactly one driver is edited at a time.
// Without a current row nothing opens.
void Tfm_Note::openLicenceEditor() {
    const int k = viewIndex(kLicenceSet);
    const QModelIndex at = gd_Details[k]->currentIndex();
    if (!at.isValid())
        return;
    const qint64 key = m_details[k]->value(at.row(), QStringLiteral("AUTOID")).toLongLong();
    // A missing or non-numeric AUTOID converts to 0, and this stops the editor from being opened
    // on no record.
    if (key <= 0)
        return;
    // The form is the Qt parent, yet the unique_ptr deletes the window on leaving this method.
    // That is no double delete, as a destroyed QObject removes itself from its parent.
    std::unique_ptr<Tfm_BaseForm> w(Windows::create(QStringLiteral("Tfm_DriversEdit"), this));
    auto* editor = qobject_cast<Tfm_BaseSingleEdit*>(w.get());
    if (!editor)
        return;
    // Mode and key have to be set before exec(), which blocks until the editor is closed.
    editor->EditMode = Tfm_BaseSingleEdit::Edit;
    editor->RecordKey = QString::number(key);
    if (editor->exec() == QDialog::Accepted)
        load();
}

void Tfm_Note::groupMessage() {
    Tfm_DM& dm = Tfm_DM::instance();
    if (!dm.HasRight(dm.session().UserCode, QStringLiteral("0308"))) {
        Msg::info(QStringLiteral("对不起,您无该项操作权限!"));
        return;
    }
    const int k = viewIndex(focusedSet());
    if (k < 0)
        return;
    if (m_details[k]->rowCount() == 0) {
        Msg::info(QStringLiteral("对不起,当前无数据!"));
        return;
    }
    if (tickedKeys(k).isEmpty()) {
        Msg::info(QStringLiteral("对不起,请先选择待群发的记录!"));
        return;
    }
    std::unique_ptr<Tfm_BaseForm> w(Windows::create(QString::fromLatin1(kindViews()[k].smsWindow), this));
    // RowsInput is reached by a dynamic_cast from the form pointer, which yields null both when no
    // window was created and when the window does not implement it.
    auto* input = dynamic_cast<SmsQueue::RowsInput*>(w.get());
    if (!input)
        return;
    // Hands over the rows together with their marks, and does so before exec() so the window has
    // them when it opens.
    input->setRows(m_details[k]->rowsWithMarks());
    if (focusedSet() == kLicenceSet)
        w->setWindowTitle(QStringLiteral("驾照到期提醒[短信群发]"));
    w->exec();  // no reload: sent items stay listed and ticked
}

// Flattens the differing columns of the kinds into one common row layout, so a single report can
// print them all. Every row is included, ticked or not; the tick becomes a "√" in the first
// column. An unknown set gives the columns with no rows.
db::RowSet Tfm_Note::printRows(const QString& set) const {
    const int k = viewIndex(set);
    QVector<db::Column> columns;
    // These names have to match the field names print() declares, and appendRow() below fills them
    // by position, so the three must change together.
    for (const char* name : {"GX", "DX", "XM", "DQR", "JE", "DW", "JSR", "BZ"}) {
        db::Column c;
        c.name = c.field = QString::fromLatin1(name);
        columns << c;
    }
    db::RowSet out(columns);
    if (k < 0)
        return out;
    const ListModel* m = m_details[k];
    auto text = [m](int r, const char* field) { return Formats::display(m->value(r, QString::fromLatin1(field))).trimmed(); };
    // Takes the day from either a date-time or a date value; anything that cannot be converted
    // gives an invalid date, printed as blank.
    auto date = [m](int r, const char* field) {
        const QVariant v = m->value(r, QString::fromLatin1(field));
        const QDate d = v.metaType().id() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
        return d;
    };
    const bool licence = set == kLicenceSet;
    for (int r = 0; r < m->rowCount(); ++r) {
        QDate due;
        QString item, unit = text(r, "UNITNAME");
        if (set == QLatin1String("dst_DQMX_NJ")) {
            due = date(r, "YXQX");
            item = text(r, "NJZH");
        } else if (set == QLatin1String("dst_DQMX_BX")) {
            due = date(r, "YXQX");
            item = text(r, "XZNAME");
        } else if (set == QLatin1String("dst_DQMX_GF") || set == QLatin1String("dst_DQMX_SR")) {
            const QVariant months = m->value(r, QStringLiteral("AMOUT"));
            const QDate paid = date(r, "DTDATE");
            // These kinds store the payment date and a period in months instead of a due date.
            // Paid on 2024-01-15 with a period of 3 gives 2024-04-15; addMonths stays within the
            // month, so 2024-01-31 plus 1 gives 2024-02-29. If either value is missing, the due
            // date stays blank.
            if (paid.isValid() && !months.isNull())
                due = paid.addMonths(months.toInt());
            item = text(r, "TYPENAME");
            if (set == QLatin1String("dst_DQMX_SR"))
                unit = text(r, "FKR");
        } else if (set == QLatin1String("dst_DQMX_BY")) {
            due = date(r, "DQDATE");
            item = text(r, "TYPENAME");
            const QString km = text(r, "XCBYLC");
            // The next service mileage is appended to the item only when there is one, because the
            // common layout has no column for it.
            if (!km.isEmpty())
                item += QStringLiteral(" / 下次保养里程 ") + km;
        } else if (licence) {
            due = date(r, "DQRQ");
            item = text(r, "DRIVECARD");
            unit = text(r, "MOBILE");
        }
        // For licences the driver's name replaces the plate, and amount, handler and memo are left
        // blank. Maintenance keeps its memo in QCMEMO rather than MEMO.
        out.appendRow({m->value(r, kCheck).toInt() == 1 ? QStringLiteral("√") : QString(),
                       licence ? text(r, "NAME") : text(r, "CARNO"), item,
                       due.isValid() ? due.toString(QStringLiteral("yyyy-MM-dd")) : QString(),
                       licence ? QString() : Formats::display(m->value(r, QStringLiteral("MONEY")), kMoney), unit,
                       licence ? QString() : text(r, "HANDLER"), licence ? QString() : text(r, set == QLatin1String("dst_DQMX_BY") ? "QCMEMO" : "MEMO")});
    }
    return out;
}

void Tfm_Note::print() {
    const QString set = focusedSet();
    const int k = viewIndex(set);
    if (k < 0)
        return;
    if (m_details[k]->rowCount() == 0) {
        Msg::info(QStringLiteral("对不起,当前无数据!"));
        return;
    }
    const bool licence = set == kLicenceSet;
    ListPrintJob job;
    job.reportCode = QStringLiteral("03001");
    ListPrintJob::FieldSet rows;
    rows.name = QStringLiteral("报表字段");
    rows.rows = printRows(set);
    rows.columns = {ListColumn::text(QStringLiteral("GX"), QStringLiteral("勾选")),
                    ListColumn::text(QStringLiteral("DX"), licence ? QStringLiteral("驾驶员") : QStringLiteral("车牌号")),
                    ListColumn::text(QStringLiteral("XM"), QStringLiteral("项目")),
                    ListColumn::text(QStringLiteral("DQR"), QStringLiteral("到期日")),
                    ListColumn::text(QStringLiteral("JE"), QStringLiteral("金额")),
                    ListColumn::text(QStringLiteral("DW"), licence ? QStringLiteral("手机") : QStringLiteral("单位")),
                    ListColumn::text(QStringLiteral("JSR"), QStringLiteral("经手人")),
                    ListColumn::text(QStringLiteral("BZ"), QStringLiteral("备注"))};
    const QModelIndex at = gd_Details[k]->currentIndex();
    // The view shows the model directly and printRows() keeps its order, so the grid row is also
    // the row in the report. Row 0 is a valid fallback, as an empty list has already returned
    // above.
    rows.current = at.isValid() ? at.row() : 0;
    job.fieldSets << rows;
    Tfm_DM& dm = Tfm_DM::instance();
    job.variables.insert(QStringLiteral("单位名称"), dm.session().CompanyName);
    job.variables.insert(QStringLiteral("操作员"), dm.session().UserName);
    job.variables.insert(QStringLiteral("类别"), focusedType());
    job.variables.insert(QStringLiteral("到期日"), dueBy().toString(QStringLiteral("yyyy-MM-dd")));
    ListPrinting::run(job, this);
}
