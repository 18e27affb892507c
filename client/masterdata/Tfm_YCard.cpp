#include "client/masterdata/Tfm_YCard.h"

#include "client/masterdata/MasterDataSupport.h"
#include "common/Msg.h"
#include "client/framework/References.h"
#include "client/framework/Tfm_DM.h"
#include "schema/Columns.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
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
    setSearchItems(masterdata::cardSearchItems());
    cmb_Flag = new QComboBox(pnl_Search);
    cmb_Flag->setObjectName(QStringLiteral("cmb_Flag"));
    cmb_Flag->addItems({QString(), QStringLiteral("油卡"), QStringLiteral("电卡")});
    cmb_ZK = new QComboBox(pnl_Search);
    cmb_ZK->setObjectName(QStringLiteral("cmb_ZK"));
    cmb_ZK->addItems({QString(), QStringLiteral("副卡"), QStringLiteral("主卡")});
    auto* h = qobject_cast<QHBoxLayout*>(pnl_Search->layout());
    const int at = h->indexOf(chk_ShowStop);
    h->insertWidget(at, new QLabel(QStringLiteral("标识："), pnl_Search));
    h->insertWidget(at + 1, cmb_Flag);
    h->insertWidget(at + 2, new QLabel(QStringLiteral("主副卡："), pnl_Search));
    h->insertWidget(at + 3, cmb_ZK);
    for (QComboBox* c : {cmb_Flag, cmb_ZK})
        connect(c, &QComboBox::currentIndexChanged, this, [this] {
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
    using C = ListColumn;
    return {C::text(QStringLiteral("YDNAME"), QStringLiteral("油电标识")).width(90).count(QStringLiteral("记录数：0")),
            C::text(col::TYCARD::CODE, QStringLiteral("油电卡号")).width(120),
            C::text(col::TYCARD::DTDATE, QStringLiteral("发卡日期")).width(90),
            C::text(col::TYCARD::DWNAME, QStringLiteral("发卡单位")).width(160),
            C::text(col::TYCARD::HANDLER, QStringLiteral("持卡人")),
            C::number(col::TYCARD::YE, QStringLiteral("当前余额"), QStringLiteral("0.##")).sum(QStringLiteral("0.00")),
            C::text(col::TYCARD::ZKFLAG, QStringLiteral("主卡")).width(50).check(),
            C::text(col::TYCARD::STOP, QStringLiteral("是否停用")).width(70).check(),
            C::text(col::TYCARD::MEMO, QStringLiteral("备注")).width(200)};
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
    static const QList<Usage> uses = {
        {QStringLiteral("TCAR"), QStringLiteral("YCODE"), QStringLiteral("在〖车辆档案〗中已被使用,不能删除!"), true},
        {QStringLiteral("TCAR"), QStringLiteral("DCODE"), QStringLiteral("在〖车辆档案〗中已被使用,不能删除!"), true},
        {QStringLiteral("TCZJL"), col::TYCARD::CODE, QStringLiteral("在〖油电充值〗中已被使用,不能删除!"), true},
        {QStringLiteral("TCZJL"), QStringLiteral("ZKCODE"), QStringLiteral("在〖油电充值〗中已被使用,不能删除!"), true},
        {QStringLiteral("TJYGL"), QStringLiteral("YCODE"), QStringLiteral("在〖加油充电〗中已被使用,不能删除!"), true}};
    return refuseIfUsed(rows, QStringLiteral("油电卡号:"), uses);
}

Tfm_YCardEdit::Tfm_YCardEdit(QWidget* parent) : Tfm_CardEdit(QStringLiteral("TYCARD"), parent) {
    setObjectName(QStringLiteral("fm_YCardEdit"));
    setWindowTitle(QStringLiteral("油卡电卡信息"));
}

QList<FieldDef> Tfm_YCardEdit::fields() const {
    // The kind box is not bound to the record: the window maps it to YDFLAG.
    FieldDef kind = FieldDef::of(FieldDef::FixedList, QString(), QStringLiteral("油电标识："), QStringLiteral("cmb_flag")).must();
    kind.items = QStringList{QString(), QStringLiteral("油卡"), QStringLiteral("电卡")};
    return {kind,
            FieldDef::text(col::TYCARD::CODE, QStringLiteral("油电卡号："), QStringLiteral("edt_Code")).must(),
            FieldDef::of(FieldDef::Date, col::TYCARD::DTDATE, QStringLiteral("发卡日期："), QStringLiteral("dt_Date")).must(),
            FieldDef::chooserField(col::TYCARD::HANDLER, QStringLiteral("持卡人："), QStringLiteral("fm_Driver"), false, {},
                                   {}, QStringLiteral("edt_HANDLER")),
            issuerField(),
            balanceField(),
            FieldDef::of(FieldDef::Check, col::TYCARD::ZKFLAG, QStringLiteral("主卡"), QStringLiteral("chk_ZK")),
            FieldDef::of(FieldDef::Check, col::TYCARD::STOP, QStringLiteral("是否停用"), QStringLiteral("chk_Stop")),
            FieldDef::of(FieldDef::Memo, col::TYCARD::MEMO, QStringLiteral("备    注："), QStringLiteral("edt_Memo"))};
}

// Found by its widget name, as the box has no column to look it up by.
QComboBox* Tfm_YCardEdit::cmb_flag() const {
    return qobject_cast<QComboBox*>(field(QStringLiteral("cmb_flag")));
}

void Tfm_YCardEdit::onNewRecord() {
    Tfm_CardEdit::onNewRecord();
    setValue(col::TYCARD::ZKFLAG, 0);
}

void Tfm_YCardEdit::showKind() {
    cmb_flag()->setCurrentIndex(value(col::TYCARD::YDFLAG).toInt() == 1 ? 2 : 1);
}

void Tfm_YCardEdit::afterShow() {
    masterdata::lineEdit(this, QStringLiteral("edt_YE"))->setReadOnly(true);
    if (EditMode == Add) {
        const int last = Tfm_DM::instance().LastCardKind();
        if (last > 0 && last <= 2) {
            cmb_flag()->setCurrentIndex(last);
            focusField(col::TYCARD::CODE);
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
    focusField(col::TYCARD::CODE);
}

bool Tfm_YCardEdit::validate() {
    const int kind = cmb_flag()->currentIndex();
    if (kind <= 0) {
        Msg::info(QStringLiteral("对不起,油电标识不能为空!"));
        cmb_flag()->setFocus();
        return false;
    }
    if (!checkCard(QStringLiteral("对不起,油电卡号不能为空!"), QStringLiteral("对不起,该油卡编号已存在!")))
        return false;
    setValue(col::TYCARD::YDFLAG, kind - 1);
    Tfm_DM::instance().setLastCardKind(kind);
    return true;
}
