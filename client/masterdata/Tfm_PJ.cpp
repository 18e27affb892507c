/*
 * Describes the list of vehicle parts and the editor for one part. A new part starts with a
 * proposed code and as not stopped; on saving, code and name are checked by the helper shared with
 * the guest form. The unit of measure comes from the dictionary list, and the default price
 * carries up to four decimals in both list and editor.
 */
#include "client/masterdata/Tfm_PJ.h"

#include "client/masterdata/MasterDataSupport.h"
#include "common/Msg.h"
#include "schema/Columns.h"

#include <QLayout>
#include <QLineEdit>

Tfm_PJ::Tfm_PJ(QWidget* parent) : Tfm_BaseSingle(parent) {
    setObjectName(QStringLiteral("fm_PJ"));
    setWindowTitle(QStringLiteral("配件信息"));
    RightCode = QStringLiteral("0509");
    ReportCode = QStringLiteral("02008");
}

QList<ListColumn> Tfm_PJ::listColumns() const {
    using C = ListColumn;
    return {C::text(col::TPJ::CODE, QStringLiteral("配件编码")).count(),
            C::text(col::TPJ::NAME, QStringLiteral("配件名称")).width(160),
            C::text(col::TPJ::PY, QStringLiteral("助记码")),
            C::text(col::TPJ::SPEC, QStringLiteral("规格型号")).width(140),
            C::text(col::TPJ::DW, QStringLiteral("计量单位")).width(70),
            C::number(col::TPJ::PRICE, QStringLiteral("默认价格"), QStringLiteral("0.####")).width(90),
            C::text(col::TPJ::STOP, QStringLiteral("是否停用")).width(70).check(),
            C::text(col::TPJ::MEMO, QStringLiteral("备注")).width(200)};
}

Tfm_PJEdit::Tfm_PJEdit(QWidget* parent) : Tfm_BaseSingleEdit(parent) {
    setObjectName(QStringLiteral("fm_PJEdit"));
    setWindowTitle(QStringLiteral("配件信息"));
    // Fixes the form at the size its layout asks for; the base constructor must have set the
    // layout by then.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

QList<FieldDef> Tfm_PJEdit::fields() const {
    return {FieldDef::text(col::TPJ::CODE, QStringLiteral("配件编码："), QStringLiteral("edt_Code")).must(),
            FieldDef::text(col::TPJ::NAME, QStringLiteral("配件名称："), QStringLiteral("edt_Name")).must(),
            FieldDef::text(col::TPJ::PY, QStringLiteral("助 记 码："), QStringLiteral("edt_PY")).noTab(),
            FieldDef::text(col::TPJ::SPEC, QStringLiteral("规格型号："), QStringLiteral("edt_Spec")),
            FieldDef::chooserField(col::TPJ::DW, QStringLiteral("计量单位："), QStringLiteral("fm_Dictionary"), false, {},
                                   QStringLiteral("018"), QStringLiteral("edt_DW")),
            FieldDef::of(FieldDef::Decimal, col::TPJ::PRICE, QStringLiteral("默认价格："), QStringLiteral("edt_Price"))
                .decimals(4),
            FieldDef::of(FieldDef::Memo, col::TPJ::MEMO, QStringLiteral("备    注："), QStringLiteral("edt_Memo")),
            FieldDef::of(FieldDef::Check, col::TPJ::STOP, QStringLiteral("是 否 停 用"), QStringLiteral("chk_Stop")).noTab()};
}

// The code is only a proposal until the record is saved. STOP is set explicitly so that the check
// box starts from a definite 0 instead of an empty value.
void Tfm_PJEdit::onNewRecord() {
    setValue(col::TPJ::CODE, proposeCode(QStringLiteral("TPJ")));
    setValue(col::TPJ::STOP, 0);
}

void Tfm_PJEdit::afterShow() {
    lockCodeAndFocusName();
}

// Both texts are required, and TPJ is the table searched for the code.
bool Tfm_PJEdit::validate() {
    return checkCodeAndName(QStringLiteral("对不起,配件编码不能为空!"), QStringLiteral("对不起,配件名称不能为空!"), QStringLiteral("TPJ"), QString(), {});
}
