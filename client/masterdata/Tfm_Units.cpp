/*
 * Manages business partners and their types. The list can be narrowed to one type when it is
 * opened as a chooser. In the editor the user picks a type by name, and fieldEdited() turns the
 * name into the number stored in CCODE, the same number that conditions() filters on. The position
 * of a name in typeNames() decides its number, so list, editor and stored data all depend on that
 * order.
 */
#include "client/masterdata/Tfm_Units.h"

#include "client/masterdata/MasterDataSupport.h"
#include "common/Msg.h"
#include "schema/Columns.h"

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

// Keeps a type only if it is a whole number; anything else clears PartnerType and so removes the
// filter. With a blank partner type and the kind " 2 ", PartnerType becomes "2"; with the kind
// "abc" it becomes empty and all types are listed.
void Tfm_Units::applyChooserKind(const QString& kind, const QString& partnerType) {
    // The chooser passes the type as the partner type, the look-up as the kind.
    const QString type = partnerType.trimmed().isEmpty() ? kind.trimmed() : partnerType.trimmed();
    bool ok = false;
    type.toInt(&ok);
    PartnerType = ok ? type : QString();
}

QList<ListColumn> Tfm_Units::listColumns() const {
    using C = ListColumn;
    return {C::text(col::TUNIT::CODE, QStringLiteral("单位编码")).count(),
            C::text(col::TUNIT::NAME, QStringLiteral("单位名称")).width(180),
            C::text(col::TUNIT::PY, QStringLiteral("助记码")),
            C::text(QStringLiteral("TYPENAME"), QStringLiteral("单位类型")).width(80),
            C::text(col::TUNIT::ADDRESS, QStringLiteral("单位地址")).width(180),
            C::text(col::TUNIT::POST, QStringLiteral("邮编")).width(70),
            C::text(col::TUNIT::PHONE, QStringLiteral("电话")),
            C::text(col::TUNIT::FAX, QStringLiteral("传真")),
            C::text(col::TUNIT::CONTACT, QStringLiteral("联系人")),
            C::text(col::TUNIT::ACCOUNT, QStringLiteral("银行帐号")).width(140),
            C::text(col::TUNIT::BANK, QStringLiteral("开户银行")).width(140),
            C::text(col::TUNIT::WWW, QStringLiteral("单位网站")).width(140),
            C::text(col::TUNIT::EMAIL, QStringLiteral("邮箱")).width(140),
            C::text(col::TUNIT::STOP, QStringLiteral("是否停用")).width(70).check(),
            C::text(col::TUNIT::MEMO, QStringLiteral("备注")).width(200)};
}

db::SqlWhere Tfm_Units::conditions() const {
    db::SqlWhere w;
    // Partners of type 0, the last name in typeNames(), are offered whatever type is asked for.
    // With PartnerType "2" the list shows types 0 and 2. The brackets are needed, or the OR would
    // bypass the conditions that follow. The text is known to be a number when applyChooserKind()
    // has set it.
    if (!PartnerType.isEmpty())
        w.add(QStringLiteral(" AND (A.CCODE=0 OR A.CCODE=?)"), {PartnerType.toInt()});
    w.add(Tfm_BaseSingle::conditions());
    return w;
}

// The order is part of the data: the first four names stand for CCODE 1 to 4 and the last one for
// 0. A new type belongs just before the last name, where it gets 5 and leaves the others alone.
// Inserting it earlier, or reordering, would give existing records a different meaning.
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
    // Bound to TYPENAME, the name of the type, not to the number. The number in CCODE has no field
    // of its own and is set in fieldEdited().
    FieldDef type = FieldDef::of(FieldDef::FixedList, QStringLiteral("TYPENAME"), QStringLiteral("类  型："),
                                 QStringLiteral("cmb_Type"))
                        .must();
    type.items = typeNames();
    return {FieldDef::text(col::TUNIT::CODE, QStringLiteral("编  码："), QStringLiteral("edt_Code")).must(),
            FieldDef::text(col::TUNIT::NAME, QStringLiteral("名  称："), QStringLiteral("edt_Name")).must(),
            FieldDef::text(col::TUNIT::PY, QStringLiteral("助记码："), QStringLiteral("edt_PY")).noTab(),
            type,
            FieldDef::text(col::TUNIT::ADDRESS, QStringLiteral("地  址："), QStringLiteral("edt_Address")).spanning(),
            FieldDef::text(col::TUNIT::POST, QStringLiteral("邮  码："), QStringLiteral("edt_Post")),
            FieldDef::text(col::TUNIT::PHONE, QStringLiteral("电  话："), QStringLiteral("edt_Phone")),
            FieldDef::text(col::TUNIT::FAX, QStringLiteral("传  真："), QStringLiteral("edt_Fax")),
            FieldDef::text(col::TUNIT::CONTACT, QStringLiteral("联系人："), QStringLiteral("edt_Contact")),
            FieldDef::text(col::TUNIT::ACCOUNT, QStringLiteral("帐  号："), QStringLiteral("edt_Account")),
            FieldDef::text(col::TUNIT::BANK, QStringLiteral("开户行："), QStringLiteral("edt_Bank")),
            FieldDef::text(col::TUNIT::WWW, QStringLiteral("网  站："), QStringLiteral("edt_WWW")),
            FieldDef::text(col::TUNIT::EMAIL, QStringLiteral("邮  箱："), QStringLiteral("edt_Email")),
            FieldDef::of(FieldDef::Memo, col::TUNIT::MEMO, QStringLiteral("备  注："), QStringLiteral("edt_Memo")),
            FieldDef::of(FieldDef::Check, col::TUNIT::STOP, QStringLiteral("是  否  停  用"), QStringLiteral("chk_Stop"))
                .noTab()};
}

void Tfm_UnitEdit::onNewRecord() {
    setValue(col::TUNIT::CODE, proposeCode(QStringLiteral("TUNIT")));
    setValue(col::TUNIT::STOP, 0);
    // No type is preset: the box starts empty.
}

// The type can be chosen only for a new partner. For an existing one the box is disabled, so its
// CCODE stays as it was saved.
void Tfm_UnitEdit::afterShow() {
    if (EditMode == Edit)
        field(QStringLiteral("cmb_Type"))->setEnabled(false);
    lockCodeAndFocusName();
}

// Keeps CCODE in step with the chosen name; edits of other columns are ignored, and the column
// name is compared without regard to case.
void Tfm_UnitEdit::fieldEdited(const QString& column) {
    if (column.compare(QStringLiteral("TYPENAME"), Qt::CaseInsensitive) != 0)
        return;
    const int i = typeNames().indexOf(text(QStringLiteral("TYPENAME")));
    // Index 0 is stored as 1 and index 3 as 4, while the last index, 4, is stored as 0. A text
    // that is not in the list gives -1 and leaves CCODE unchanged.
    if (i >= 0)
        setValue(col::TUNIT::CCODE, i == typeNames().size() - 1 ? 0 : i + 1);
}

// Checks the entries on the form first and asks the database last, so an incomplete form costs no
// query. Each failure ends the check, and the user sees one message at a time.
bool Tfm_UnitEdit::validate() {
    const QString code = text(col::TUNIT::CODE);
    if (code.isEmpty()) {
        Msg::info(QStringLiteral("对不起,单位编码不能为空!"));
        focusField(col::TUNIT::CODE);
        return false;
    }
    if (text(col::TUNIT::NAME).isEmpty()) {
        Msg::info(QStringLiteral("对不起,单位名称不能为空!"));
        focusField(col::TUNIT::NAME);
        return false;
    }
    // An index below 0 means nothing has been chosen, which is how the box starts on a new record.
    // The cast relies on cmb_Type being a combo box; a different widget would give a null pointer
    // here.
    if (qobject_cast<QComboBox*>(field(QStringLiteral("cmb_Type")))->currentIndex() < 0) {
        Msg::info(QStringLiteral("对不起,单位类型不能为空!"));
        return false;
    }
    // There are three outcomes: the code exists, it does not, or no answer was obtained. In the
    // last case the save is refused, and this method shows no message of its own.
    const std::optional<bool> exists = codeExists(QStringLiteral("TUNIT"), code);
    if (!exists)
        return false;
    // A hit matters only when adding. In Edit mode the record being changed is itself found under
    // its code, so a hit is expected there.
    if (EditMode == Add && *exists) {
        Msg::info(QStringLiteral("对不起,该编码已存在!"));
        return false;
    }
    return true;
}
