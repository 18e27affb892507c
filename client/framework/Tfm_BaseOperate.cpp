/*
 * Puts a search panel for dates and a plate above the shared grid and turns it into the conditions
 * of the list's statement. The limits come in two parts that conditions() joins: the panel's,
 * built anew from its boxes for each statement, and the query dialog's, kept in DialogFilter
 * between loads. An accepted dialog empties the panel's own boxes and loads; a plate search drops
 * the dialog's part and loads. Derived windows adapt captions, columns and extra boxes.
 */
#include "client/framework/Tfm_BaseOperate.h"

#include "client/framework/DateBox.h"
#include "common/Msg.h"
#include "client/framework/WindowRegistry.h"
#include "client/framework/Tfm_BaseFilter.h"
#include "client/framework/Tfm_DM.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>

Tfm_BaseOperate::Tfm_BaseOperate(QWidget* parent) : Tfm_BaseList(parent) {
    pnl_Search = new QWidget(this);
    pnl_Search->setObjectName(QStringLiteral("pnl_Search"));
    auto* h = new QHBoxLayout(pnl_Search);
    h->setContentsMargins(4, 2, 4, 2);
    lbl_CarNo = new QLabel(QStringLiteral("车牌号："), pnl_Search);
    lbl_CarNo->setObjectName(QStringLiteral("lbl_CarNo"));
    h->addWidget(lbl_CarNo);
    edt_CarNo = new QLineEdit(pnl_Search);
    edt_CarNo->setObjectName(QStringLiteral("edt_CarNo"));
    h->addWidget(edt_CarNo);
    btn_CarNo = new QToolButton(pnl_Search);
    btn_CarNo->setObjectName(QStringLiteral("btn_CarNo"));
    btn_CarNo->setText(QStringLiteral("查询"));
    h->addWidget(btn_CarNo);
    h->addSpacing(12);
    lbl_Date = new QLabel(QStringLiteral("查询："), pnl_Search);
    lbl_Date->setObjectName(QStringLiteral("lbl_Date"));
    h->addWidget(lbl_Date);
    dt_Begin = new DateBox(pnl_Search);
    dt_Begin->setObjectName(QStringLiteral("dt_Begin"));
    dt_End = new DateBox(pnl_Search);
    dt_End->setObjectName(QStringLiteral("dt_End"));
    // Boxes of their content's width; the panel's stretch takes the rest.
    edt_CarNo->setMaximumWidth(180);
    dt_Begin->setMaximumWidth(140);
    dt_End->setMaximumWidth(140);
    h->addWidget(dt_Begin);
    h->addWidget(new QLabel(QStringLiteral("至"), pnl_Search));
    h->addWidget(dt_End);
    h->addStretch();
    setSearchPanel(pnl_Search);
    showButton(btn_Query, true);

    Tfm_DM& dm = Tfm_DM::instance();
    dt_End->setDate(dm.today());
    dt_Begin->setDate(dm.DefaultStartDate(dm.today()));

    onEnter(edt_CarNo, [this] { searchPlate(); });
    connect(btn_CarNo, &QToolButton::clicked, this, &Tfm_BaseOperate::searchPlate);
    connect(btn_Query, &QToolButton::clicked, this, &Tfm_BaseOperate::openQueryDialog);
}

void Tfm_BaseOperate::hidePlate() {
    for (QWidget* w : {static_cast<QWidget*>(lbl_CarNo), static_cast<QWidget*>(edt_CarNo), static_cast<QWidget*>(btn_CarNo)})
        w->hide();
}

// The item needs its object name before this call, because the label's name is cut from it:
// "cmb_Kind" gives "lbl_Kind".
void Tfm_BaseOperate::addSearchItem(const QString& label, QWidget* item) {
    auto* h = static_cast<QHBoxLayout*>(pnl_Search->layout());
    // The constructor leaves nine layout entries, the stretch being number 8: the gap goes to 8,
    // the label to 9, the item to 10, and the stretch moves to 11, so items line up in the order
    // they were added.
    const int at = h->count() - 1;  // before the closing stretch
    h->insertSpacing(at, 12);
    if (!label.isEmpty()) {
        auto* l = new QLabel(label, pnl_Search);
        l->setObjectName(QStringLiteral("lbl_") + item->objectName().section(u'_', 1));
        l->setBuddy(item);
        h->insertWidget(at + 1, l);
        h->insertWidget(at + 2, item);
    } else {
        h->insertWidget(at + 1, item);
    }
}

// Runs after the base version so that its own choices for the query button and the selection
// stand.
void Tfm_BaseOperate::applyListMode() {
    Tfm_BaseList::applyListMode();
    showButton(btn_Query, ListMode == Browse);
    if (ListMode != Browse)
        gd_List->setSelectionMode(QAbstractItemView::SingleSelection);
}

db::SqlWhere Tfm_BaseOperate::panelConditions() const {
    db::SqlWhere w = Tfm_BaseFilter::dateRange(dateColumn(), dt_Begin->date(), dt_End->date());
    if (hasVehicle()) {
        const QString plate = edt_CarNo->text().trimmed();
        if (!plate.isEmpty())
            w.add(db::SqlWhere::containing(m_searchColumn, plate));
        // Added with an empty plate box as well: the fleet limit depends on hasVehicle() alone.
        w.add(Tfm_DM::instance().FleetCondition(m_fleetColumn));
    }
    return w;
}

// Const, yet it stores the panel's part in PanelFilter, so a mere call of statement() refreshes
// that field too.
db::SqlWhere Tfm_BaseOperate::conditions() const {
    auto* self = const_cast<Tfm_BaseOperate*>(this);
    self->PanelFilter = panelConditions();
    return PanelFilter + DialogFilter;
}

void Tfm_BaseOperate::openQueryDialog() {
    Tfm_BaseFilter* dlg = createQueryDialog();
    if (!dlg)
        return;
    Tfm_DM& dm = Tfm_DM::instance();
    dlg->dt_Begin->setDate(dm.DefaultStartDate(dm.today()));
    dlg->dt_End->setDate(dm.today());
    DialogResult = dlg->exec();
    // The conditions are copied out before the dialog is deleted. Any result but OK empties
    // DialogFilter and leaves the rows as they are until the next load.
    DialogFilter = DialogResult == QDialog::Accepted ? dlg->FilterConditions : db::SqlWhere();
    delete dlg;
    if (DialogResult == QDialog::Accepted) {
        // conditions() reads these boxes again during LoadList(), so their old limits would
        // otherwise be added to the dialog's. The fleet condition stays.
        dt_Begin->clear();
        dt_End->clear();
        edt_CarNo->clear();
        LoadList();
    }
}

void Tfm_BaseOperate::searchPlate() {
    DialogFilter = db::SqlWhere();
    LoadList();
    edt_CarNo->setFocus();
}

void Tfm_BaseOperate::setDateLabel(const QString& text) {
    lbl_Date->setText(text);
}

void Tfm_BaseOperate::setSearchBox(const QString& label, const QString& column) {
    lbl_CarNo->setText(label);
    m_searchColumn = column;
}

void Tfm_BaseOperate::addImport(const QString& className, const QString& caption) {
    // The names are captured by value, since the action outlives this call. Each click makes a new
    // window and deletes it afterwards.
    addMenu()->addAction(QStringLiteral("批量导入"), this, [this, className, caption] {
        Tfm_BaseForm* f = Windows::create(className, this);
        if (!f) {
            Msg::info(QStringLiteral("对不起,〖") + caption + QStringLiteral("〗功能暂不可用!"));
            return;
        }
        f->exec();
        delete f;
    })->setObjectName(QStringLiteral("act_Import"));
}

void Tfm_BaseOperate::addQuickBox(const QString& label, QComboBox* box) {
    addSearchItem(label, box);
    connect(box, &QComboBox::currentIndexChanged, this, [this] {
        // Filling an empty box moves its index from -1 to 0 and fires this signal; before the list
        // is open that must not start a load.
        if (isOpen())
            LoadList();
    });
}
