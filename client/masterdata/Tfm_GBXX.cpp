#include "Tfm_GBXX.h"

#include "MasterDataSupport.h"
#include "Msg.h"

#include <QAction>
#include <QLayout>
#include <QLineEdit>

Tfm_GBXX::Tfm_GBXX(QWidget* parent) : Tfm_BaseSingle(parent) {
    setObjectName(QStringLiteral("fm_GBXX"));
    setWindowTitle(QStringLiteral("贵宾信息"));
    RightCode = QStringLiteral("0508");
    ReportCode = QStringLiteral("02007");
    m_select2 = masterdata::addSecondSelectButton(this);
}

void Tfm_GBXX::applyListMode() {
    Tfm_BaseSingle::applyListMode();
    m_select2->setVisible(ListMode != Browse);
}

QList<ListColumn> Tfm_GBXX::listColumns() const {
    auto col = [](const char* f, const QString& caption, int width = 100) {
        ListColumn c;
        c.field = QLatin1String(f);
        c.caption = caption;
        c.width = width;
        return c;
    };
    ListColumn code = col("CODE", QStringLiteral("编码"));
    code.footer = ListColumn::Count;
    ListColumn dept = col("DEPTNAME", QStringLiteral("所在部门"));
    dept.visible = false;
    ListColumn stop = col("STOP", QStringLiteral("是否停用"), 70);
    stop.check = true;
    return {code,
            col("NAME", QStringLiteral("姓名")),
            col("PY", QStringLiteral("助记码")),
            dept,
            col("DUTYNAME", QStringLiteral("职务")),
            col("SEX", QStringLiteral("性别"), 50),
            col("BIRTHDAY", QStringLiteral("生日"), 90),
            col("MZNAME", QStringLiteral("民族"), 70),
            col("JGNAME", QStringLiteral("籍贯")),
            col("CARD", QStringLiteral("身份证号"), 150),
            col("XLNAME", QStringLiteral("学历"), 70),
            col("BYYX", QStringLiteral("毕业院校"), 140),
            col("PHONE", QStringLiteral("电话")),
            col("MOBILE", QStringLiteral("手机")),
            col("EMAIL", QStringLiteral("邮箱"), 140),
            col("ADDRESS", QStringLiteral("家庭住址"), 180),
            col("POST", QStringLiteral("邮编"), 70),
            col("RZDATE", QStringLiteral("入职日期"), 90),
            stop,
            col("MEMO", QStringLiteral("备注"), 200)};
}

Tfm_GBXXEdit::Tfm_GBXXEdit(QWidget* parent) : Tfm_BaseSingleEdit(parent) {
    setObjectName(QStringLiteral("fm_GBXXEdit"));
    setWindowTitle(QStringLiteral("贵宾信息"));
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

QList<FieldDef> Tfm_GBXXEdit::fields() const {
    auto dictionary = [](const char* column, const QString& label, const char* category, const char* name) {
        return FieldDef::chooserField(QLatin1String(column), label, QStringLiteral("fm_Dictionary"), false, {},
                                      QLatin1String(category), QLatin1String(name));
    };
    FieldDef sex = FieldDef::of(FieldDef::FixedList, QStringLiteral("SEX"), QStringLiteral("性 别："), QStringLiteral("cmb_Sex"));
    sex.items = QStringList{QStringLiteral("男"), QStringLiteral("女")};
    return {FieldDef::text(QStringLiteral("CODE"), QStringLiteral("编码："), QStringLiteral("edt_Code")).must(),
            FieldDef::text(QStringLiteral("NAME"), QStringLiteral("姓名："), QStringLiteral("edt_Name")).must(),
            FieldDef::text(QStringLiteral("PY"), QStringLiteral("助记码："), QStringLiteral("edt_PY")).noTab(),
            dictionary("DUTYNAME", QStringLiteral("职务："), "004", "edt_Duty"),
            sex,
            FieldDef::of(FieldDef::Date, QStringLiteral("BIRTHDAY"), QStringLiteral("出生日期："), QStringLiteral("dt_Birthday")).noTab(),
            dictionary("MZNAME", QStringLiteral("民族："), "001", "edt_MZ"),
            dictionary("JGNAME", QStringLiteral("籍 贯："), "002", "edt_JG"),
            FieldDef::text(QStringLiteral("CARD"), QStringLiteral("身份证号："), QStringLiteral("edt_Card")),
            dictionary("XLNAME", QStringLiteral("学历："), "003", "edt_XL"),
            FieldDef::text(QStringLiteral("BYYX"), QStringLiteral("院 校："), QStringLiteral("edt_BYYX")),
            FieldDef::text(QStringLiteral("PHONE"), QStringLiteral("联系电话："), QStringLiteral("edt_Phone")),
            FieldDef::text(QStringLiteral("MOBILE"), QStringLiteral("手机："), QStringLiteral("edt_Mobile")),
            FieldDef::text(QStringLiteral("EMAIL"), QStringLiteral("邮 箱："), QStringLiteral("edt_Email")),
            FieldDef::text(QStringLiteral("ADDRESS"), QStringLiteral("家庭住址："), QStringLiteral("edt_Address")),
            FieldDef::text(QStringLiteral("POST"), QStringLiteral("邮编："), QStringLiteral("edt_Post")),
            FieldDef::of(FieldDef::Date, QStringLiteral("RZDATE"), QStringLiteral("入 职："), QStringLiteral("dt_RZ")).noTab(),
            FieldDef::of(FieldDef::Check, QStringLiteral("STOP"), QStringLiteral("是否停用："), QStringLiteral("chk_Stop")).noTab(),
            FieldDef::of(FieldDef::Memo, QStringLiteral("MEMO"), QStringLiteral("备注："), QStringLiteral("edt_Memo")),
            FieldDef::text(QStringLiteral("DEPTNAME"), QStringLiteral("所在部门："), QStringLiteral("edt_Dept")).readonly().hide()};
}

void Tfm_GBXXEdit::onNewRecord() {
    setValue(QStringLiteral("DEPTID"), -1);
    setValue(QStringLiteral("CODE"), proposeCode(QStringLiteral("TGBXX")));
    setValue(QStringLiteral("STOP"), 0);
    // The date boxes follow the new, empty record.
}

void Tfm_GBXXEdit::afterShow() {
    lockCodeAndFocusName();
}

bool Tfm_GBXXEdit::validate() {
    return checkCodeAndName(QStringLiteral("对不起,编码不能为空!"), QStringLiteral("对不起,姓名不能为空!"), QStringLiteral("TGBXX"), QString(), {});
}
