/*
 * Defines the list of fuel and charging cards and the editor for one card. YDFLAG holds the kind,
 * 1 for a charging card, while the kind boxes in both windows have a blank first entry, so a box
 * index is one more than the flag. The list builds its own statement, search and filters from
 * these boxes. The editor moves the kind between box and record by hand: showKind on showing,
 * validate on saving, which also remembers it for the next new card.
 */
#include "Tfm_YCard.h"

#include "DateBox.h"
#include "MasterDataSupport.h"
#include "Msg.h"
#include "References.h"
#include "Tfm_DM.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>

namespace {
// The kind as the lists show it: 1 is a charging card, anything else a fuel card.
const QString kKindName = QStringLiteral("CASE WHEN %1=1 THEN '电卡' ELSE '油卡' END YDNAME");
}  // namespace

Tfm_YCard::Tfm_YCard(QWidget* parent) : Tfm_BaseSingle(parent) {
    setObjectName(QStringLiteral("fm_YCard"));
    setWindowTitle(QStringLiteral("油卡电卡信息"));
    RightCode = QStringLiteral("0510");
    ReportCode = QStringLiteral("02009");
    // Replaces the search choices already in the box. searchCondition picks the columns by index,
    // so the order here and the cases there must change together.
    cmb_Query->clear();
    cmb_Query->addItems({QStringLiteral("按卡号单位"), QStringLiteral("按卡号"), QStringLiteral("按单位")});
    cmb_Flag = new QComboBox(pnl_Search);
    cmb_Flag->setObjectName(QStringLiteral("cmb_Flag"));
    // The blank entry means no filter; conditions takes the index less one as the flag, so the
    // order matters in both boxes.
    cmb_Flag->addItems({QString(), QStringLiteral("油卡"), QStringLiteral("电卡")});
    cmb_ZK = new QComboBox(pnl_Search);
    cmb_ZK->setObjectName(QStringLiteral("cmb_ZK"));
    cmb_ZK->addItems({QString(), QStringLiteral("副卡"), QStringLiteral("主卡")});
    // The search panel must have a horizontal box layout: the cast gives null for any other kind,
    // and the next line uses it.
    auto* h = qobject_cast<QHBoxLayout*>(pnl_Search->layout());
    // The four widgets go in just before the stop box, at consecutive places, as each one pushes
    // it one further.
    const int at = h->indexOf(chk_ShowStop);
    h->insertWidget(at, new QLabel(QStringLiteral("标识："), pnl_Search));
    h->insertWidget(at + 1, cmb_Flag);
    h->insertWidget(at + 2, new QLabel(QStringLiteral("主副卡："), pnl_Search));
    h->insertWidget(at + 3, cmb_ZK);
    // Connected after the boxes are filled, because adding the first entry already changes the
    // index.
    for (QComboBox* c : {cmb_Flag, cmb_ZK})
        connect(c, &QComboBox::currentIndexChanged, this, [this] {
            // A chooser can preset the kind before the list is open; then there is nothing to
            // reload yet.
            if (isOpen())
                LoadList();
        });
    masterdata::centreColumn(this, 0);
}

// A blank kind leaves the choice to the user. Any other text than the one for charging cards
// selects fuel cards, and the box is then locked so that the chooser offers just that kind.
void Tfm_YCard::applyChooserKind(const QString& kind, const QString&) {
    if (kind.trimmed().isEmpty())
        return;
    cmb_Flag->setCurrentIndex(kind.trimmed() == QStringLiteral("电卡") ? 2 : 1);
    cmb_Flag->setEnabled(false);
}

QList<ListColumn> Tfm_YCard::listColumns() const {
    // YDNAME is no column of the table: listStatement computes it. Its footer carries the record
    // count, the balance column further down the sum.
    ListColumn kind{QStringLiteral("YDNAME"), QStringLiteral("油电标识"), {}, ListColumn::Count, QStringLiteral("记录数：0")};
    kind.width = 90;
    ListColumn balance{QStringLiteral("YE"), QStringLiteral("当前余额"), QStringLiteral("0.##"), ListColumn::Sum,
                       QStringLiteral("0.00")};
    // The values in braces go by position: field, title, format, footer, footer text, check box
    // and width.
    return {kind,
            {QStringLiteral("CODE"), QStringLiteral("油电卡号"), {}, ListColumn::NoFooter, {}, false, 120},
            {QStringLiteral("DTDATE"), QStringLiteral("发卡日期"), {}, ListColumn::NoFooter, {}, false, 90},
            {QStringLiteral("DWNAME"), QStringLiteral("发卡单位"), {}, ListColumn::NoFooter, {}, false, 160},
            {QStringLiteral("HANDLER"), QStringLiteral("持卡人")},
            balance,
            {QStringLiteral("ZKFLAG"), QStringLiteral("主卡"), {}, ListColumn::NoFooter, {}, true, 50},
            {QStringLiteral("STOP"), QStringLiteral("是否停用"), {}, ListColumn::NoFooter, {}, true, 70},
            {QStringLiteral("MEMO"), QStringLiteral("备注"), {}, ListColumn::NoFooter, {}, false, 200}};
}

// WHERE 1=1 is there so that conditions beginning with AND can be joined on, or none at all. A
// missing YDFLAG falls to the ELSE branch and shows as a fuel card, in line with the filter, which
// counts it as 0.
db::SqlWhere Tfm_YCard::listStatement(const db::SqlWhere& conditions) const {
    db::SqlWhere w(QStringLiteral("SELECT A.*,") + kKindName.arg(QStringLiteral("A.YDFLAG")) +
                   QStringLiteral(" FROM TYCARD AS A WHERE 1=1 "));
    w.add(conditions);
    w.add(QStringLiteral(" ORDER BY A.AutoID"));
    return w;
}

// The index follows the entries set in the constructor: 1 searches the number, 2 the issuer, and
// the rest, index 0 included, searches both. Blank text adds no condition.
db::SqlWhere Tfm_YCard::searchCondition() const {
    const QString text = edt_Value->text().trimmed();
    if (text.isEmpty())
        return {};
    switch (cmb_Query->currentIndex()) {
    case 1:
        return db::SqlWhere::containing(QStringLiteral("A.CODE"), text);
    case 2:
        return db::SqlWhere::containing(QStringLiteral("A.DWNAME"), text);
    default:
        return db::SqlWhere::containingAny({QStringLiteral("A.CODE"), QStringLiteral("A.DWNAME")}, text);
    }
}

db::SqlWhere Tfm_YCard::conditions() const {
    db::SqlWhere w = searchCondition();
    // Index 1 looks for flag 0 and index 2 for flag 1, so the charging card entry gives YDFLAG=1.
    // coalesce lets rows without a flag count as 0; without it neither choice would find them.
    if (cmb_Flag->currentIndex() > 0)
        w.add(QStringLiteral(" AND coalesce(A.YDFLAG,0)=?"), {cmb_Flag->currentIndex() - 1});
    if (cmb_ZK->currentIndex() > 0)
        w.add(QStringLiteral(" AND coalesce(A.ZKFLAG,0)=?"), {cmb_ZK->currentIndex() - 1});
    if (hidesStopped())
        w.add(stopCondition());
    return w;
}

bool Tfm_YCard::CheckBeforeDelete(const QList<int>& rows) {
    // Two tables appear twice because a card number can stand in either of two of their columns.
    static const QList<Usage> uses = {
        {QStringLiteral("TCAR"), QStringLiteral("YCODE"), QStringLiteral("在〖车辆档案〗中已被使用,不能删除!"), true},
        {QStringLiteral("TCAR"), QStringLiteral("DCODE"), QStringLiteral("在〖车辆档案〗中已被使用,不能删除!"), true},
        {QStringLiteral("TCZJL"), QStringLiteral("CODE"), QStringLiteral("在〖油电充值〗中已被使用,不能删除!"), true},
        {QStringLiteral("TCZJL"), QStringLiteral("ZKCODE"), QStringLiteral("在〖油电充值〗中已被使用,不能删除!"), true},
        {QStringLiteral("TJYGL"), QStringLiteral("YCODE"), QStringLiteral("在〖加油充电〗中已被使用,不能删除!"), true}};
    return refuseIfUsed(rows, QStringLiteral("油电卡号:"), uses);
}

Tfm_YCardEdit::Tfm_YCardEdit(QWidget* parent) : Tfm_BaseSingleEdit(parent) {
    setObjectName(QStringLiteral("fm_YCardEdit"));
    setWindowTitle(QStringLiteral("油卡电卡信息"));
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

QList<FieldDef> Tfm_YCardEdit::fields() const {
    // The kind box is not bound to the record: the window maps it to YDFLAG.
    FieldDef kind = FieldDef::of(FieldDef::FixedList, QString(), QStringLiteral("油电标识："), QStringLiteral("cmb_flag")).must();
    kind.items = QStringList{QString(), QStringLiteral("油卡"), QStringLiteral("电卡")};
    FieldDef issuer = FieldDef::chooserField(QStringLiteral("DWNAME"), QStringLiteral("发卡单位："), QStringLiteral("fm_Units"),
                                             false, {}, {}, QStringLiteral("edt_DWNAME"));
    // Passed to the partner chooser, this narrows it to partners whose CCODE is 2 or 0; see
    // Tfm_Units::conditions.
    issuer.partnerType = QStringLiteral("2");
    return {kind,
            FieldDef::text(QStringLiteral("CODE"), QStringLiteral("油电卡号："), QStringLiteral("edt_Code")).must(),
            FieldDef::of(FieldDef::Date, QStringLiteral("DTDATE"), QStringLiteral("发卡日期："), QStringLiteral("dt_Date")).must(),
            FieldDef::chooserField(QStringLiteral("HANDLER"), QStringLiteral("持卡人："), QStringLiteral("fm_Driver"), false, {},
                                   {}, QStringLiteral("edt_HANDLER")),
            issuer,
            FieldDef::of(FieldDef::Decimal, QStringLiteral("YE"), QStringLiteral("当前余额："), QStringLiteral("edt_YE"))
                .decimals(2)
                .readonly()
                .noTab(),
            FieldDef::of(FieldDef::Check, QStringLiteral("ZKFLAG"), QStringLiteral("主卡"), QStringLiteral("chk_ZK")),
            FieldDef::of(FieldDef::Check, QStringLiteral("STOP"), QStringLiteral("是否停用"), QStringLiteral("chk_Stop")),
            FieldDef::of(FieldDef::Memo, QStringLiteral("MEMO"), QStringLiteral("备    注："), QStringLiteral("edt_Memo"))};
}

// Found by its widget name, as the box has no column to look it up by.
QComboBox* Tfm_YCardEdit::cmb_flag() const {
    return qobject_cast<QComboBox*>(field(QStringLiteral("cmb_flag")));
}

void Tfm_YCardEdit::onNewRecord() {
    setValue(QStringLiteral("CODE"), proposeCode(QStringLiteral("TYCARD")));
    setValue(QStringLiteral("STOP"), 0);
    setValue(QStringLiteral("ZKFLAG"), 0);
    // A new card is issued today unless the user says otherwise.
    setValue(QStringLiteral("DTDATE"), Tfm_DM::instance().today());
}

// Flag 1 selects entry 2; 0, a missing value or another number selects entry 1. The blank entry is
// not used for a stored card.
void Tfm_YCardEdit::showKind() {
    cmb_flag()->setCurrentIndex(value(QStringLiteral("YDFLAG")).toInt() == 1 ? 2 : 1);
}

// A new card may take any kind and number. For a stored card the kind is locked in every mode, and
// in edit mode the number is read-only too.
void Tfm_YCardEdit::afterShow() {
    masterdata::lineEdit(this, QStringLiteral("edt_YE"))->setReadOnly(true);
    if (EditMode == Add) {
        const int last = Tfm_DM::instance().LastCardKind;
        // LastCardKind is a box index, 1 or 2. With a usable one the cursor goes straight to the
        // number; otherwise the box starts blank and gets the focus.
        if (last > 0 && last <= 2) {
            cmb_flag()->setCurrentIndex(last);
            focusField(QStringLiteral("CODE"));
        } else {
            cmb_flag()->setCurrentIndex(0);
            cmb_flag()->setFocus();
        }
        return;
    }
    showKind();
    cmb_flag()->setEnabled(false);
    if (EditMode == Edit)
        masterdata::lineEdit(this, QStringLiteral("edt_Code"))->setReadOnly(true);
    focusField(QStringLiteral("CODE"));
}

bool Tfm_YCardEdit::validate() {
    const int kind = cmb_flag()->currentIndex();
    // Covers both the blank entry, index 0, and no selection, -1.
    if (kind <= 0) {
        Msg::info(QStringLiteral("对不起,油电标识不能为空!"));
        cmb_flag()->setFocus();
        return false;
    }
    const QString code = text(QStringLiteral("CODE"));
    if (code.isEmpty()) {
        Msg::info(QStringLiteral("对不起,油电卡号不能为空!"));
        focusField(QStringLiteral("CODE"));
        return false;
    }
    // Taken from the date box itself and written to the record below, so the date checked is the
    // date stored.
    const QDate issued = qobject_cast<DateBox*>(field(QStringLiteral("dt_Date")))->date();
    if (!issued.isValid()) {
        Msg::info(QStringLiteral("对不起,发卡日期不能为空!"));
        focusField(QStringLiteral("DTDATE"));
        return false;
    }
    const std::optional<bool> exists = codeExists(QStringLiteral("TYCARD"), code);
    // No answer from the database refuses the save, as a duplicate cannot be ruled out.
    if (!exists)
        return false;
    if (EditMode == Add && *exists) {
        Msg::info(QStringLiteral("对不起,该油卡编号已存在!"));
        return false;
    }
    // Reached only when the checks have passed. The box index becomes the flag, so entry 2 is
    // stored as 1, the reverse of showKind.
    setValue(QStringLiteral("YDFLAG"), kind - 1);
    setValue(QStringLiteral("DTDATE"), issued);
    // Keeps the box index, not the flag, because afterShow sets the box from it for the next new
    // card.
    Tfm_DM::instance().LastCardKind = kind;
    return true;
}
