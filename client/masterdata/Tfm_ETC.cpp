/*
 * Lists the ETC cards and edits their master data. The list searches by card number, by issuer or
 * by both, and refuses to delete cards that other tables use. The editor shows the balance without
 * letting the user type it, since amounts are added through the top-up window. Before saving, it
 * checks the card number and the issue date and then writes the checked date back into the record.
 */
#include "Tfm_ETC.h"

#include "DateBox.h"
#include "MasterDataSupport.h"
#include "Msg.h"
#include "References.h"
#include "Tfm_DM.h"

#include <QComboBox>
#include <QLayout>
#include <QLineEdit>

Tfm_ETC::Tfm_ETC(QWidget* parent) : Tfm_BaseSingle(parent) {
    setObjectName(QStringLiteral("fm_ETC"));
    setWindowTitle(QStringLiteral("ETC信息"));
    RightCode = QStringLiteral("0512");
    ReportCode = QStringLiteral("02011");
    // The choices of the base are replaced. Their order is fixed by searchCondition(), which goes
    // by index: 0 is both columns, 1 the card number, 2 the issuer.
    cmb_Query->clear();
    cmb_Query->addItems({QStringLiteral("按卡号单位"), QStringLiteral("按卡号"), QStringLiteral("按单位")});
}

QList<ListColumn> Tfm_ETC::listColumns() const {
    // The footer counts the cards; the text given here is the one for zero records.
    ListColumn code{QStringLiteral("CODE"), QStringLiteral("ETC卡号"), {}, ListColumn::Count, QStringLiteral("记录数：0")};
    code.width = 120;
    ListColumn balance{QStringLiteral("YE"), QStringLiteral("当前余额"), QStringLiteral("0.##"), ListColumn::Sum,
                       QStringLiteral("0.00")};
    // The values in braces go by position: column, caption, number format, footer, footer text,
    // check box and width. The entry for HANDLER stops after the caption and takes the defaults
    // for the rest.
    return {code,
            {QStringLiteral("DTDATE"), QStringLiteral("发卡日期"), {}, ListColumn::NoFooter, {}, false, 90},
            {QStringLiteral("HANDLER"), QStringLiteral("经手人")},
            {QStringLiteral("DWNAME"), QStringLiteral("发卡单位"), {}, ListColumn::NoFooter, {}, false, 160},
            balance,
            {QStringLiteral("STOP"), QStringLiteral("是否停用"), {}, ListColumn::NoFooter, {}, true, 70},
            {QStringLiteral("MEMO"), QStringLiteral("备注"), {}, ListColumn::NoFooter, {}, false, 200}};
}

// Blank input adds no condition, so the full list stays visible. With index 2 and the text "ABC",
// only DWNAME is searched; index 0 falls to the default branch and accepts a match in either
// column.
db::SqlWhere Tfm_ETC::searchCondition() const {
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

bool Tfm_ETC::CheckBeforeDelete(const QList<int>& rows) {
    // Cars, ETC top-ups and trip records are searched for the card. A card with top-ups thus stays
    // as long as they exist.
    static const QList<Usage> uses = {
        {QStringLiteral("TCAR"), QStringLiteral("ETC"), QStringLiteral("在〖车辆档案〗中已被使用,不能删除!"), true},
        {QStringLiteral("TETCCZJL"), QStringLiteral("CODE"), QStringLiteral("在〖ETC充值〗中已被使用,不能删除!"), true},
        {QStringLiteral("TCCGL"), QStringLiteral("ETC"), QStringLiteral("在〖出车记录〗中已被使用,不能删除!"), true}};
    return refuseIfUsed(rows, QStringLiteral("ETC卡号:"), uses);
}

Tfm_ETCEdit::Tfm_ETCEdit(QWidget* parent) : Tfm_BaseSingleEdit(parent) {
    setObjectName(QStringLiteral("fm_ETCEdit"));
    setWindowTitle(QStringLiteral("ETC信息"));
    // Ties the window to the size its layout asks for, so the user cannot resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

QList<FieldDef> Tfm_ETCEdit::fields() const {
    FieldDef issuer = FieldDef::chooserField(QStringLiteral("DWNAME"), QStringLiteral("发卡单位："), QStringLiteral("fm_Units"),
                                             false, {}, {}, QStringLiteral("edt_DWNAME"));
    // Set on the finished field because the chooserField() call above passes no partner type.
    issuer.partnerType = QStringLiteral("2");
    return {FieldDef::text(QStringLiteral("CODE"), QStringLiteral("ETC 卡号："), QStringLiteral("edt_Code")).must(),
            FieldDef::of(FieldDef::Date, QStringLiteral("DTDATE"), QStringLiteral("发卡日期："), QStringLiteral("dt_Date"))
                .must()
                .noTab(),
            FieldDef::chooserField(QStringLiteral("HANDLER"), QStringLiteral("经手人："), QStringLiteral("fm_Driver"), false, {},
                                   {}, QStringLiteral("edt_HANDLER")),
            issuer,
            FieldDef::of(FieldDef::Decimal, QStringLiteral("YE"), QStringLiteral("当前余额："), QStringLiteral("edt_YE"))
                .decimals(2)
                .readonly()
                .noTab(),
            FieldDef::of(FieldDef::Check, QStringLiteral("STOP"), QStringLiteral("是否停用"), QStringLiteral("chk_Stop")).noTab(),
            FieldDef::of(FieldDef::Memo, QStringLiteral("MEMO"), QStringLiteral("备    注："), QStringLiteral("edt_Memo"))};
}

void Tfm_ETCEdit::onNewRecord() {
    setValue(QStringLiteral("CODE"), proposeCode(QStringLiteral("TETC")));
    setValue(QStringLiteral("STOP"), 0);
    // A new card is issued today unless the user says otherwise.
    setValue(QStringLiteral("DTDATE"), Tfm_DM::instance().today());
}

void Tfm_ETCEdit::afterShow() {
    masterdata::lineEdit(this, QStringLiteral("edt_YE"))->setReadOnly(true);
    // The number may be typed for a new card only. Other tables refer to the card, and validate()
    // has no check for a changed number.
    if (EditMode == Edit)
        masterdata::lineEdit(this, QStringLiteral("edt_Code"))->setReadOnly(true);
    focusField(QStringLiteral("CODE"));
}

bool Tfm_ETCEdit::validate() {
    const QString code = text(QStringLiteral("CODE"));
    if (code.isEmpty()) {
        Msg::info(QStringLiteral("对不起,ETC卡号不能为空!"));
        focusField(QStringLiteral("CODE"));
        return false;
    }
    // The date is read from the widget, so dt_Date has to remain a date field in fields(). An
    // empty or unreadable date is invalid and stops the save.
    const QDate issued = qobject_cast<DateBox*>(field(QStringLiteral("dt_Date")))->date();
    if (!issued.isValid()) {
        Msg::info(QStringLiteral("对不起,发卡日期不能为空!"));
        focusField(QStringLiteral("DTDATE"));
        return false;
    }
    // The result has three cases: no value means that the lookup gave no answer and the save
    // stops, true means the number is in TETC, and false means it is free.
    const std::optional<bool> exists = codeExists(QStringLiteral("TETC"), code);
    if (!exists)
        return false;
    // An existing card finds its own number, so a hit is an error only when adding.
    if (EditMode == Add && *exists) {
        Msg::info(QStringLiteral("对不起,该ETC卡号已存在!"));
        return false;
    }
    // Stores exactly the date that was checked above.
    setValue(QStringLiteral("DTDATE"), issued);
    return true;
}
