#include "client/masterdata/Tfm_PJ.h"

#include "client/masterdata/MasterDataSupport.h"
#include "common/Msg.h"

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
    return {C::text(QStringLiteral("CODE"), QStringLiteral("配件编码")).count(),
            C::text(QStringLiteral("NAME"), QStringLiteral("配件名称")).width(160),
            C::text(QStringLiteral("PY"), QStringLiteral("助记码")),
            C::text(QStringLiteral("SPEC"), QStringLiteral("规格型号")).width(140),
            C::text(QStringLiteral("DW"), QStringLiteral("计量单位")).width(70),
            C::number(QStringLiteral("PRICE"), QStringLiteral("默认价格"), QStringLiteral("0.####")).width(90),
            C::text(QStringLiteral("STOP"), QStringLiteral("是否停用")).width(70).check(),
            C::text(QStringLiteral("MEMO"), QStringLiteral("备注")).width(200)};
}

Tfm_PJEdit::Tfm_PJEdit(QWidget* parent) : Tfm_BaseSingleEdit(parent) {
    setObjectName(QStringLiteral("fm_PJEdit"));
    setWindowTitle(QStringLiteral("配件信息"));
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

QList<FieldDef> Tfm_PJEdit::fields() const {
    return {FieldDef::text(QStringLiteral("CODE"), QStringLiteral("配件编码："), QStringLiteral("edt_Code")).must(),
            FieldDef::text(QStringLiteral("NAME"), QStringLiteral("配件名称："), QStringLiteral("edt_Name")).must(),
            FieldDef::text(QStringLiteral("PY"), QStringLiteral("助 记 码："), QStringLiteral("edt_PY")).noTab(),
            FieldDef::text(QStringLiteral("SPEC"), QStringLiteral("规格型号："), QStringLiteral("edt_Spec")),
            FieldDef::chooserField(QStringLiteral("DW"), QStringLiteral("计量单位："), QStringLiteral("fm_Dictionary"), false, {},
                                   QStringLiteral("018"), QStringLiteral("edt_DW")),
            FieldDef::of(FieldDef::Decimal, QStringLiteral("PRICE"), QStringLiteral("默认价格："), QStringLiteral("edt_Price"))
                .decimals(4),
            FieldDef::of(FieldDef::Memo, QStringLiteral("MEMO"), QStringLiteral("备    注："), QStringLiteral("edt_Memo")),
            FieldDef::of(FieldDef::Check, QStringLiteral("STOP"), QStringLiteral("是 否 停 用"), QStringLiteral("chk_Stop")).noTab()};
}

void Tfm_PJEdit::onNewRecord() {
    setValue(QStringLiteral("CODE"), proposeCode(QStringLiteral("TPJ")));
    setValue(QStringLiteral("STOP"), 0);
}

void Tfm_PJEdit::afterShow() {
    lockCodeAndFocusName();
}

bool Tfm_PJEdit::validate() {
    return checkCodeAndName(QStringLiteral("对不起,配件编码不能为空!"), QStringLiteral("对不起,配件名称不能为空!"), QStringLiteral("TPJ"), QString(), {});
}
