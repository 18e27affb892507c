/*
 * Supplies the columns, input fields and checks for a list of prepaid cards and for the editor of
 * one card. The list refuses to delete cards that other tables still mention. The editor takes its
 * issuer and balance fields and its card check from Tfm_CardEdit, and adds the rules on which
 * boxes may be typed in. The balance is display only here.
 */
#include "client/masterdata/Tfm_ETC.h"

#include "client/masterdata/MasterDataSupport.h"
#include "client/framework/References.h"
#include "schema/Columns.h"

#include <QLineEdit>

Tfm_ETC::Tfm_ETC(QWidget* parent) : Tfm_BaseSingle(parent) {
    setObjectName(QStringLiteral("fm_ETC"));
    setWindowTitle(QStringLiteral("ETC信息"));
    RightCode = QStringLiteral("0512");
    ReportCode = QStringLiteral("02011");
    setSearchItems(masterdata::cardSearchItems());
}

QList<ListColumn> Tfm_ETC::listColumns() const {
    using C = ListColumn;
    // The record count hangs on the card number column and the total on the balance column, so
    // moving or removing either column takes its footer figure along.
    return {C::text(col::TETC::CODE, QStringLiteral("ETC卡号")).width(120).count(QStringLiteral("记录数：0")),
            C::text(col::TETC::DTDATE, QStringLiteral("发卡日期")).width(90),
            C::text(col::TETC::HANDLER, QStringLiteral("经手人")),
            C::text(col::TETC::DWNAME, QStringLiteral("发卡单位")).width(160),
            C::number(col::TETC::YE, QStringLiteral("当前余额"), QStringLiteral("0.##")).sum(QStringLiteral("0.00")),
            C::text(col::TETC::STOP, QStringLiteral("是否停用")).width(70).check(),
            C::text(col::TETC::MEMO, QStringLiteral("备注")).width(200)};
}

// A true result means the deletion is refused, the same convention as in
// Tfm_Role::CheckBeforeDelete.
bool Tfm_ETC::CheckBeforeDelete(const QList<int>& rows) {
    // Each entry names a table, the column in it that holds the card number, and the message for a
    // hit. The column is called ETC in TCAR and TCCGL but CODE in the top-up table, so the names
    // are not interchangeable. A new table that stores card numbers needs an entry here, or its
    // cards can be deleted while in use.
    static const QList<Usage> uses = {
        {QStringLiteral("TCAR"), QStringLiteral("ETC"), QStringLiteral("在〖车辆档案〗中已被使用,不能删除!"), true},
        {QStringLiteral("TETCCZJL"), col::TETC::CODE, QStringLiteral("在〖ETC充值〗中已被使用,不能删除!"), true},
        {QStringLiteral("TCCGL"), QStringLiteral("ETC"), QStringLiteral("在〖出车记录〗中已被使用,不能删除!"), true}};
    return refuseIfUsed(rows, QStringLiteral("ETC卡号:"), uses);
}

Tfm_ETCEdit::Tfm_ETCEdit(QWidget* parent) : Tfm_CardEdit(QStringLiteral("TETC"), parent) {
    setObjectName(QStringLiteral("fm_ETCEdit"));
    setWindowTitle(QStringLiteral("ETC信息"));
}

QList<FieldDef> Tfm_ETCEdit::fields() const {
    return {FieldDef::text(col::TETC::CODE, QStringLiteral("ETC 卡号："), QStringLiteral("edt_Code")).must(),
            FieldDef::of(FieldDef::Date, col::TETC::DTDATE, QStringLiteral("发卡日期："), QStringLiteral("dt_Date"))
                .must()
                .noTab(),
            FieldDef::chooserField(col::TETC::HANDLER, QStringLiteral("经手人："), QStringLiteral("fm_Driver"), false, {},
                                   {}, QStringLiteral("edt_HANDLER")),
            issuerField(),
            balanceField(),
            FieldDef::of(FieldDef::Check, col::TETC::STOP, QStringLiteral("是否停用"), QStringLiteral("chk_Stop")).noTab(),
            FieldDef::of(FieldDef::Memo, col::TETC::MEMO, QStringLiteral("备    注："), QStringLiteral("edt_Memo"))};
}

// The boxes are found by object name, so edt_Code has to stay the name given in fields(). The
// number can be typed only while EditMode is not Edit: cars, top-ups and trips refer to a card by
// its number, and changing it later would leave them pointing at nothing.
void Tfm_ETCEdit::afterShow() {
    masterdata::lineEdit(this, QStringLiteral("edt_YE"))->setReadOnly(true);
    if (EditMode == Edit)
        masterdata::lineEdit(this, QStringLiteral("edt_Code"))->setReadOnly(true);
    focusField(col::TETC::CODE);
}

bool Tfm_ETCEdit::validate() {
    return checkCard(QStringLiteral("对不起,ETC卡号不能为空!"), QStringLiteral("对不起,该ETC卡号已存在!"));
}
