/*
 * Describes the list of guests and the editor for one guest. Nearly everything is declarative:
 * listColumns() and fields() name the database columns, and the code shared with the other
 * master-data forms does the rest. The editor's own steps are the defaults of a new record, the
 * locking of the code box and the check of code and name. Duty, nationality, native place and
 * education are picked from the dictionary list, each from its own category.
 */
#include "client/masterdata/Tfm_GBXX.h"

#include "client/masterdata/MasterDataSupport.h"
#include "common/Msg.h"
#include "schema/Columns.h"

#include <QLayout>
#include <QLineEdit>

Tfm_GBXX::Tfm_GBXX(QWidget* parent) : Tfm_BaseSingle(parent) {
    setObjectName(QStringLiteral("fm_GBXX"));
    setWindowTitle(QStringLiteral("贵宾信息"));
    RightCode = QStringLiteral("0508");
    ReportCode = QStringLiteral("02007");
    masterdata::addSecondSelectButton(this);
}

QList<ListColumn> Tfm_GBXX::listColumns() const {
    using C = ListColumn;
    // DEPTNAME is written as a literal because it is not taken from the TGBXX column constants;
    // the table itself holds DEPTID. The column is part of the list but hidden, just as the
    // matching field is hidden in the editor.
    return {C::text(col::TGBXX::CODE, QStringLiteral("编码")).count(),
            C::text(col::TGBXX::NAME, QStringLiteral("姓名")),
            C::text(col::TGBXX::PY, QStringLiteral("助记码")),
            C::text(QStringLiteral("DEPTNAME"), QStringLiteral("所在部门")).hidden(),
            C::text(col::TGBXX::DUTYNAME, QStringLiteral("职务")),
            C::text(col::TGBXX::SEX, QStringLiteral("性别")).width(50),
            C::text(col::TGBXX::BIRTHDAY, QStringLiteral("生日")).width(90),
            C::text(col::TGBXX::MZNAME, QStringLiteral("民族")).width(70),
            C::text(col::TGBXX::JGNAME, QStringLiteral("籍贯")),
            C::text(col::TGBXX::CARD, QStringLiteral("身份证号")).width(150),
            C::text(col::TGBXX::XLNAME, QStringLiteral("学历")).width(70),
            C::text(col::TGBXX::BYYX, QStringLiteral("毕业院校")).width(140),
            C::text(col::TGBXX::PHONE, QStringLiteral("电话")),
            C::text(col::TGBXX::MOBILE, QStringLiteral("手机")),
            C::text(col::TGBXX::EMAIL, QStringLiteral("邮箱")).width(140),
            C::text(col::TGBXX::ADDRESS, QStringLiteral("家庭住址")).width(180),
            C::text(col::TGBXX::POST, QStringLiteral("邮编")).width(70),
            C::text(col::TGBXX::RZDATE, QStringLiteral("入职日期")).width(90),
            C::text(col::TGBXX::STOP, QStringLiteral("是否停用")).width(70).check(),
            C::text(col::TGBXX::MEMO, QStringLiteral("备注")).width(200)};
}

Tfm_GBXXEdit::Tfm_GBXXEdit(QWidget* parent) : Tfm_BaseSingleEdit(parent) {
    setObjectName(QStringLiteral("fm_GBXXEdit"));
    setWindowTitle(QStringLiteral("贵宾信息"));
    // With SetFixedSize the form takes the size its layout asks for and the user cannot resize it.
    // The call needs a layout to exist already, so the base constructor has to have created one.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

// The order of the entries is the order in which the fields are described to the base class.
// Object names such as edt_Code are looked up elsewhere by text, so rename them with care.
QList<FieldDef> Tfm_GBXXEdit::fields() const {
    // Builds a field that is filled through the dictionary list fm_Dictionary. The category code
    // picks which list of words is offered: the duty field passes "004" and the nationality field
    // "001". A wrong code would offer the words of another category, with no error from this code.
    auto dictionary = [](const QString& column, const QString& label, const char* category, const char* name) {
        return FieldDef::chooserField(column, label, QStringLiteral("fm_Dictionary"), false, {},
                                      QLatin1String(category), QLatin1String(name));
    };
    FieldDef sex = FieldDef::of(FieldDef::FixedList, col::TGBXX::SEX, QStringLiteral("性 别："), QStringLiteral("cmb_Sex"));
    // The two words are the stored values as well as the choices, since the field is bound
    // directly to the SEX column. Changing a word here would not change the records already saved.
    sex.items = QStringList{QStringLiteral("男"), QStringLiteral("女")};
    return {FieldDef::text(col::TGBXX::CODE, QStringLiteral("编码："), QStringLiteral("edt_Code")).must(),
            FieldDef::text(col::TGBXX::NAME, QStringLiteral("姓名："), QStringLiteral("edt_Name")).must(),
            FieldDef::text(col::TGBXX::PY, QStringLiteral("助记码："), QStringLiteral("edt_PY")).noTab(),
            dictionary(col::TGBXX::DUTYNAME, QStringLiteral("职务："), "004", "edt_Duty"),
            sex,
            FieldDef::of(FieldDef::Date, col::TGBXX::BIRTHDAY, QStringLiteral("出生日期："), QStringLiteral("dt_Birthday")).noTab(),
            dictionary(col::TGBXX::MZNAME, QStringLiteral("民族："), "001", "edt_MZ"),
            dictionary(col::TGBXX::JGNAME, QStringLiteral("籍 贯："), "002", "edt_JG"),
            FieldDef::text(col::TGBXX::CARD, QStringLiteral("身份证号："), QStringLiteral("edt_Card")),
            dictionary(col::TGBXX::XLNAME, QStringLiteral("学历："), "003", "edt_XL"),
            FieldDef::text(col::TGBXX::BYYX, QStringLiteral("院 校："), QStringLiteral("edt_BYYX")),
            FieldDef::text(col::TGBXX::PHONE, QStringLiteral("联系电话："), QStringLiteral("edt_Phone")),
            FieldDef::text(col::TGBXX::MOBILE, QStringLiteral("手机："), QStringLiteral("edt_Mobile")),
            FieldDef::text(col::TGBXX::EMAIL, QStringLiteral("邮 箱："), QStringLiteral("edt_Email")),
            FieldDef::text(col::TGBXX::ADDRESS, QStringLiteral("家庭住址："), QStringLiteral("edt_Address")),
            FieldDef::text(col::TGBXX::POST, QStringLiteral("邮编："), QStringLiteral("edt_Post")),
            FieldDef::of(FieldDef::Date, col::TGBXX::RZDATE, QStringLiteral("入 职："), QStringLiteral("dt_RZ")).noTab(),
            FieldDef::of(FieldDef::Check, col::TGBXX::STOP, QStringLiteral("是否停用："), QStringLiteral("chk_Stop")).noTab(),
            FieldDef::of(FieldDef::Memo, col::TGBXX::MEMO, QStringLiteral("备注："), QStringLiteral("edt_Memo")),
            FieldDef::text(QStringLiteral("DEPTNAME"), QStringLiteral("所在部门："), QStringLiteral("edt_Dept")).readonly().hide()};
}

// Fills only what the user should not have to: a proposed code, which can still be replaced before
// saving, and STOP as 0 so that a new guest is in use. DEPTID gets -1 because no visible field
// lets the user choose a department.
void Tfm_GBXXEdit::onNewRecord() {
    setValue(col::TGBXX::DEPTID, -1);
    setValue(col::TGBXX::CODE, proposeCode(QStringLiteral("TGBXX")));
    setValue(col::TGBXX::STOP, 0);
    // The date boxes follow the new, empty record.
}

// Called once the form is up; the shared helper handles the code box and puts the cursor on the
// name.
void Tfm_GBXXEdit::afterShow() {
    lockCodeAndFocusName();
}

// Passes the two messages and the table in which the code is looked up. A false result keeps the
// record from being saved.
bool Tfm_GBXXEdit::validate() {
    return checkCodeAndName(QStringLiteral("对不起,编码不能为空!"), QStringLiteral("对不起,姓名不能为空!"), QStringLiteral("TGBXX"), QString(), {});
}
