#include "client/masterdata/Tfm_Units.h"

#include "client/masterdata/MasterDataSupport.h"
#include "common/Msg.h"

#include <QComboBox>
#include <QLayout>
#include <QLineEdit>

Tfm_Units::Tfm_Units(QWidget* parent) : Tfm_BaseSingle(parent) {
    setObjectName(QStringLiteral("fm_Units"));
    setWindowTitle(QStringLiteral("往来单位"));
    RightCode = QStringLiteral("0505");
    ReportCode = QStringLiteral("02005");
    masterdata::addSecondSelectButton(this);
}

void Tfm_Units::applyChooserKind(const QString& kind, const QString& partnerType) {
    // The chooser passes the type as the partner type, the look-up as the kind.
    const QString type = partnerType.trimmed().isEmpty() ? kind.trimmed() : partnerType.trimmed();
    bool ok = false;
    type.toInt(&ok);
    PartnerType = ok ? type : QString();
}

QList<ListColumn> Tfm_Units::listColumns() const {
    using C = ListColumn;
    return {C::text(QStringLiteral("CODE"), QStringLiteral("单位编码")).count(),
            C::text(QStringLiteral("NAME"), QStringLiteral("单位名称")).width(180),
            C::text(QStringLiteral("PY"), QStringLiteral("助记码")),
            C::text(QStringLiteral("TYPENAME"), QStringLiteral("单位类型")).width(80),
            C::text(QStringLiteral("ADDRESS"), QStringLiteral("单位地址")).width(180),
            C::text(QStringLiteral("POST"), QStringLiteral("邮编")).width(70),
            C::text(QStringLiteral("PHONE"), QStringLiteral("电话")),
            C::text(QStringLiteral("FAX"), QStringLiteral("传真")),
            C::text(QStringLiteral("CONTACT"), QStringLiteral("联系人")),
            C::text(QStringLiteral("ACCOUNT"), QStringLiteral("银行帐号")).width(140),
            C::text(QStringLiteral("BANK"), QStringLiteral("开户银行")).width(140),
            C::text(QStringLiteral("WWW"), QStringLiteral("单位网站")).width(140),
            C::text(QStringLiteral("EMAIL"), QStringLiteral("邮箱")).width(140),
            C::text(QStringLiteral("STOP"), QStringLiteral("是否停用")).width(70).check(),
            C::text(QStringLiteral("MEMO"), QStringLiteral("备注")).width(200)};
}

db::SqlWhere Tfm_Units::conditions() const {
    db::SqlWhere w;
    if (!PartnerType.isEmpty())
        w.add(QStringLiteral(" AND (A.CCODE=0 OR A.CCODE=?)"), {PartnerType.toInt()});
    w.add(Tfm_BaseSingle::conditions());
    return w;
}

const QStringList& Tfm_UnitEdit::typeNames() {
    static const QStringList names = {QStringLiteral("4S商家"), QStringLiteral("油气站"), QStringLiteral("车管所"),
                                      QStringLiteral("保险公司"), QStringLiteral("其它")};
    return names;
}

Tfm_UnitEdit::Tfm_UnitEdit(QWidget* parent) : Tfm_BaseSingleEdit(parent) {
    setObjectName(QStringLiteral("fm_UnitEdit"));
    setWindowTitle(QStringLiteral("往来单位"));
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

QList<FieldDef> Tfm_UnitEdit::fields() const {
    FieldDef type = FieldDef::of(FieldDef::FixedList, QStringLiteral("TYPENAME"), QStringLiteral("类  型："),
                                 QStringLiteral("cmb_Type"))
                        .must();
    type.items = typeNames();
    return {FieldDef::text(QStringLiteral("CODE"), QStringLiteral("编  码："), QStringLiteral("edt_Code")).must(),
            FieldDef::text(QStringLiteral("NAME"), QStringLiteral("名  称："), QStringLiteral("edt_Name")).must(),
            FieldDef::text(QStringLiteral("PY"), QStringLiteral("助记码："), QStringLiteral("edt_PY")).noTab(),
            type,
            FieldDef::text(QStringLiteral("ADDRESS"), QStringLiteral("地  址："), QStringLiteral("edt_Address")).spanning(),
            FieldDef::text(QStringLiteral("POST"), QStringLiteral("邮  码："), QStringLiteral("edt_Post")),
            FieldDef::text(QStringLiteral("PHONE"), QStringLiteral("电  话："), QStringLiteral("edt_Phone")),
            FieldDef::text(QStringLiteral("FAX"), QStringLiteral("传  真："), QStringLiteral("edt_Fax")),
            FieldDef::text(QStringLiteral("CONTACT"), QStringLiteral("联系人："), QStringLiteral("edt_Contact")),
            FieldDef::text(QStringLiteral("ACCOUNT"), QStringLiteral("帐  号："), QStringLiteral("edt_Account")),
            FieldDef::text(QStringLiteral("BANK"), QStringLiteral("开户行："), QStringLiteral("edt_Bank")),
            FieldDef::text(QStringLiteral("WWW"), QStringLiteral("网  站："), QStringLiteral("edt_WWW")),
            FieldDef::text(QStringLiteral("EMAIL"), QStringLiteral("邮  箱："), QStringLiteral("edt_Email")),
            FieldDef::of(FieldDef::Memo, QStringLiteral("MEMO"), QStringLiteral("备  注："), QStringLiteral("edt_Memo")),
            FieldDef::of(FieldDef::Check, QStringLiteral("STOP"), QStringLiteral("是  否  停  用"), QStringLiteral("chk_Stop"))
                .noTab()};
}

void Tfm_UnitEdit::onNewRecord() {
    setValue(QStringLiteral("CODE"), proposeCode(QStringLiteral("TUNIT")));
    setValue(QStringLiteral("STOP"), 0);
    // No type is preset: the box starts empty.
}

void Tfm_UnitEdit::afterShow() {
    if (EditMode == Edit)
        field(QStringLiteral("cmb_Type"))->setEnabled(false);
    lockCodeAndFocusName();
}

void Tfm_UnitEdit::fieldEdited(const QString& column) {
    if (column.compare(QStringLiteral("TYPENAME"), Qt::CaseInsensitive) != 0)
        return;
    const int i = typeNames().indexOf(text(QStringLiteral("TYPENAME")));
    if (i >= 0)
        setValue(QStringLiteral("CCODE"), i == typeNames().size() - 1 ? 0 : i + 1);
}

bool Tfm_UnitEdit::validate() {
    const QString code = text(QStringLiteral("CODE"));
    if (code.isEmpty()) {
        Msg::info(QStringLiteral("对不起,单位编码不能为空!"));
        focusField(QStringLiteral("CODE"));
        return false;
    }
    if (text(QStringLiteral("NAME")).isEmpty()) {
        Msg::info(QStringLiteral("对不起,单位名称不能为空!"));
        focusField(QStringLiteral("NAME"));
        return false;
    }
    if (qobject_cast<QComboBox*>(field(QStringLiteral("cmb_Type")))->currentIndex() < 0) {
        Msg::info(QStringLiteral("对不起,单位类型不能为空!"));
        return false;
    }
    const std::optional<bool> exists = codeExists(QStringLiteral("TUNIT"), code);
    if (!exists)
        return false;
    if (EditMode == Add && *exists) {
        Msg::info(QStringLiteral("对不起,该编码已存在!"));
        return false;
    }
    return true;
}
