/*
 * Lists the staff, drivers and others together, and edits one person. The flag SJFLAG runs through
 * both classes: in the register the kind box turns it into a filter, and in the editor it switches
 * the driving-licence group on or off. The flag shown can change with a new record, a showing, a
 * move between records or an edit by the user, so each of those hooks calls updateDriverGroup.
 * Before a record is accepted, validate requires a code, a name and a department, and looks up a
 * new code in TDRIVER.
 */
#include "client/fleet/Tfm_Driver.h"

#include "common/Msg.h"
#include "client/framework/References.h"
#include "client/framework/Tfm_DM.h"
#include "common/Log.h"
#include "client/framework/RecordStore.h"
#include "schema/Columns.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>

namespace {

// These texts are both the entries of the kind box and the values filterConditions() compares
// with. A form that opens the register as a chooser passes the same text, as Tfm_CarEdit does with
// 驾驶员.
const QString kStaff = QStringLiteral("职员");
const QString kDriver = QStringLiteral("驾驶员");

}  // namespace

// ---- register

Tfm_Driver::Tfm_Driver(QWidget* parent)
    : FleetRegister({PhotoKind::staff(), col::TDRIVER::NAME, QStringLiteral("Tfm_DriverInport"), QStringLiteral("Tfm_DriverSMS"),
                     QStringLiteral("请选择职员档案中要发送的\"短信\"列")},
                    parent) {
    setObjectName(QStringLiteral("fm_Driver"));
    setWindowTitle(QStringLiteral("职员信息"));
    RightCode = QStringLiteral("0503");
    ReportCode = QStringLiteral("02003");
    cmb_Kind = addSearchBox(QStringLiteral("cmb_Kind"), QStringLiteral("类别："), {QString(), kStaff, kDriver});
    cmb_Status = addSearchBox(QStringLiteral("cmb_Status"), QStringLiteral("状态："),
                              {QString(), QStringLiteral("空闲"), QStringLiteral("出车"), QStringLiteral("其它")});
}

// Presets the kind when the register serves as a chooser. An empty or unknown kind gives -1 and
// the blank entry has index 0, so both leave the box free; the blank entry therefore has to stay
// first. For 驾驶员 the index is 2, and that entry is selected.
void Tfm_Driver::applyChooserKind(const QString& kind, const QString&) {
    const int i = kind.isEmpty() ? -1 : cmb_Kind->findText(kind);
    if (i <= 0)
        return;
    cmb_Kind->setCurrentIndex(i);
    // Locked so that the user cannot leave the requested kind. A disabled box still reports its
    // text, so filterConditions() goes on applying it.
    cmb_Kind->setEnabled(false);
}

QList<ListColumn> Tfm_Driver::listColumns() const {
    using C = ListColumn;
    return {C::text(QStringLiteral("SMS"), QStringLiteral("短信")).width(40).editable(),
            C::text(col::TDRIVER::CODE, QStringLiteral("编码")).width(90).count(),
            C::text(col::TDRIVER::NAME, QStringLiteral("姓名")).width(80),
            C::text(col::TDRIVER::PY, QStringLiteral("助记码")).width(70),
            C::text(QStringLiteral("DEPTNAME"), QStringLiteral("所在部门")).width(110),
            C::text(col::TDRIVER::DUTYNAME, QStringLiteral("职务")).width(80),
            C::text(col::TDRIVER::SEX, QStringLiteral("性别")).width(40),
            C::text(col::TDRIVER::BIRTHDAY, QStringLiteral("生日")).width(90),
            C::text(col::TDRIVER::MZNAME, QStringLiteral("民族")).width(60),
            C::text(col::TDRIVER::JGNAME, QStringLiteral("籍贯")).width(80),
            C::text(col::TDRIVER::CARD, QStringLiteral("身份证号")).width(150),
            C::text(col::TDRIVER::XLNAME, QStringLiteral("学历")).width(60),
            C::text(col::TDRIVER::BYYX, QStringLiteral("毕业院校")).width(120),
            C::text(col::TDRIVER::PHONE, QStringLiteral("电话")).width(100),
            C::text(col::TDRIVER::MOBILE, QStringLiteral("手机")).width(100),
            C::text(col::TDRIVER::EMAIL, QStringLiteral("邮箱")).width(120),
            C::text(col::TDRIVER::ADDRESS, QStringLiteral("家庭住址")).width(160),
            C::text(col::TDRIVER::POST, QStringLiteral("邮编")).width(60),
            C::text(col::TDRIVER::RZDATE, QStringLiteral("入职日期")).width(90),
            C::text(QStringLiteral("CDNAME"), QStringLiteral("所属车队")).width(90),
            C::text(col::TDRIVER::SJFLAG, QStringLiteral("是否驾驶员")).width(70).check(),
            C::text(col::TDRIVER::DRIVECARD, QStringLiteral("驾驶证号")).width(150),
            C::text(col::TDRIVER::LZRQ, QStringLiteral("领证日期")).width(90),
            C::text(col::TDRIVER::YXQ, QStringLiteral("有效期限")).width(90),
            C::text(col::TDRIVER::ZJCX, QStringLiteral("准驾车型")).width(70),
            C::text(col::TDRIVER::FZJG, QStringLiteral("发证机关")).width(120),
            C::text(col::TDRIVER::JL, QStringLiteral("驾龄")).width(60),
            C::text(col::TDRIVER::DQRQ, QStringLiteral("年审到期")).width(90),
            C::text(col::TDRIVER::STATUS, QStringLiteral("状态")).width(60),
            C::text(col::TDRIVER::STOP, QStringLiteral("是否停用")).width(70).check(),
            C::text(col::TDRIVER::MEMO, QStringLiteral("备注")).width(200)};
}

// The fragment begins with AND because it continues an existing WHERE clause, in which A has to be
// the alias of the staff table. A blank kind adds no condition.
db::SqlWhere Tfm_Driver::filterConditions() const {
    if (cmb_Kind->currentText() == kStaff)
        return db::SqlWhere(QStringLiteral(" AND A.SJFLAG<>1"));
    if (cmb_Kind->currentText() == kDriver)
        return db::SqlWhere(QStringLiteral(" AND A.SJFLAG=1"));
    return {};
}

// Five of the tables refer to a person by key in DRIVERID. TUSER and TUSEQUESTION hold the staff
// code instead, which the final true marks. With the wrong flag a key would be compared with a
// code and the reference missed.
bool Tfm_Driver::CheckBeforeDelete(const QList<int>& rows) {
    static const QList<Usage> uses = {
        {QStringLiteral("TUSER"), col::TDRIVER::CODE, QStringLiteral("在〖用户设置〗中已被使用,不能删除!"), true},
        {QStringLiteral("TCAR"), QStringLiteral("DRIVERID"), QStringLiteral("在〖车辆档案〗中已被使用,不能删除!"), false},
        {QStringLiteral("TUSEQUESTION"), QStringLiteral("USERCODE"), QStringLiteral("在〖用车申请〗中已被使用,不能删除!"), true},
        {QStringLiteral("TCCGL"), QStringLiteral("DRIVERID"), QStringLiteral("在〖出车记录〗中已被使用,不能删除!"), false},
        {QStringLiteral("TWZGL"), QStringLiteral("DRIVERID"), QStringLiteral("在〖违章记录〗中已被使用,不能删除!"), false},
        {QStringLiteral("TSGCL"), QStringLiteral("DRIVERID"), QStringLiteral("在〖事故记录〗中已被使用,不能删除!"), false},
        {QStringLiteral("TBSJ"), QStringLiteral("DRIVERID"), QStringLiteral("在〖病事假记录〗中已被使用,不能删除!"), false}};
    return refuseIfUsed(rows, QStringLiteral("职员编码:"), uses);
}

// ---- editor

Tfm_DriversEdit::Tfm_DriversEdit(QWidget* parent) : FleetEditor(PhotoKind::staff(), parent) {
    setObjectName(QStringLiteral("fm_DriversEdit"));
    setWindowTitle(QStringLiteral("职员信息"));
}

// The last argument names the input widget. afterShow finds the code field by edt_Code and uses
// the result without a null check, so that name has to stay the same in both places.
QList<FieldDef> Tfm_DriversEdit::fields() const {
    using F = FieldDef;
    F sex = F::of(F::FixedList, col::TDRIVER::SEX, QStringLiteral("性 别："), QStringLiteral("cmb_Sex"));
    sex.items = QStringList{QStringLiteral("男"), QStringLiteral("女")};
    F status = F::of(F::FixedList, col::TDRIVER::STATUS, QStringLiteral("当前状态："), QStringLiteral("cmb_Status"));
    status.items = QStringList{QStringLiteral("空闲"), QStringLiteral("出车"), QStringLiteral("其它")};
    // The four dictionary fields kept as plain text differ only in column, label, category and
    // widget name. The fleet field is built directly because it also needs the key column SSCD.
    auto dictionary = [](const QString& column, const QString& label, const QString& category, const QString& name) {
        return F::chooserField(column, label, QStringLiteral("fm_Dictionary"), false, {}, category, name);
    };
    // Two to a row, a chooser always on the left; the fleet comes last so that its hint sits
    // under it; the driving licence goes into its group box below.
    return {F::text(col::TDRIVER::CODE, QStringLiteral("编码："), QStringLiteral("edt_Code")).must(),
            F::text(col::TDRIVER::NAME, QStringLiteral("姓名："), QStringLiteral("edt_Name")).must(),
            F::chooserField(QStringLiteral("DEPTNAME"), QStringLiteral("所在部门："), QStringLiteral("fm_Department"), true,
                            col::TDRIVER::DEPTID, {}, QStringLiteral("edt_Dept"))
                .must(),
            F::text(col::TDRIVER::PY, QStringLiteral("助记码："), QStringLiteral("edt_PY")).noTab(),
            dictionary(col::TDRIVER::DUTYNAME, QStringLiteral("职务："), QStringLiteral("004"), QStringLiteral("edt_Duty")),
            sex,
            dictionary(col::TDRIVER::MZNAME, QStringLiteral("民族："), QStringLiteral("001"), QStringLiteral("edt_MZ")),
            F::of(F::Date, col::TDRIVER::BIRTHDAY, QStringLiteral("出生日期："), QStringLiteral("edt_Birthday")),
            dictionary(col::TDRIVER::JGNAME, QStringLiteral("籍 贯："), QStringLiteral("002"), QStringLiteral("edt_JG")),
            F::text(col::TDRIVER::CARD, QStringLiteral("身份证号："), QStringLiteral("edt_Card")),
            dictionary(col::TDRIVER::XLNAME, QStringLiteral("学历："), QStringLiteral("003"), QStringLiteral("edt_XL")),
            F::text(col::TDRIVER::BYYX, QStringLiteral("院 校："), QStringLiteral("edt_BYYX")),
            F::text(col::TDRIVER::PHONE, QStringLiteral("联系电话："), QStringLiteral("edt_Phone")),
            F::text(col::TDRIVER::MOBILE, QStringLiteral("手机："), QStringLiteral("edt_Mobile")),
            F::text(col::TDRIVER::EMAIL, QStringLiteral("邮 箱："), QStringLiteral("edt_Email")),
            F::text(col::TDRIVER::POST, QStringLiteral("邮编："), QStringLiteral("edt_Post")),
            F::text(col::TDRIVER::ADDRESS, QStringLiteral("家庭住址："), QStringLiteral("edt_Address")),
            F::of(F::Date, col::TDRIVER::RZDATE, QStringLiteral("入 职："), QStringLiteral("edt_RZDate")),
            F::of(F::Check, col::TDRIVER::SJFLAG, QStringLiteral("驾驶员"), QStringLiteral("chk_Driver")),
            F::of(F::Check, col::TDRIVER::STOP, QStringLiteral("是否停用"), QStringLiteral("chk_Stop")),
            F::chooserField(QStringLiteral("CDNAME"), QStringLiteral("所属车队："), QStringLiteral("fm_Dictionary"), true,
                            col::TDRIVER::SSCD, QStringLiteral("020"), QStringLiteral("edt_CD")),
            F::text(col::TDRIVER::DRIVECARD, QStringLiteral("驾驶证号："), QStringLiteral("edt_DriveCard")),
            F::of(F::Date, col::TDRIVER::LZRQ, QStringLiteral("领证日期："), QStringLiteral("edt_LZRQ")),
            F::text(col::TDRIVER::YXQ, QStringLiteral("有效期限："), QStringLiteral("edt_YXQ")),
            F::text(col::TDRIVER::ZJCX, QStringLiteral("准驾车型："), QStringLiteral("edt_ZJCX")),
            F::text(col::TDRIVER::FZJG, QStringLiteral("发证机关："), QStringLiteral("edt_FZJG")),
            F::text(col::TDRIVER::JL, QStringLiteral("驾    龄："), QStringLiteral("edt_JL")),
            F::of(F::Date, col::TDRIVER::DQRQ, QStringLiteral("年审到期："), QStringLiteral("edt_DQRQ")),
            status,
            F::of(F::Memo, col::TDRIVER::MEMO, QStringLiteral("备    注："), QStringLiteral("edt_Memo"))};
}

void Tfm_DriversEdit::onNewRecord() {
    // The explicit 0 matters to the register: in SQL the condition A.SJFLAG<>1 does not match
    // null, so a person without a flag would be listed under neither kind.
    setValue(col::TDRIVER::SJFLAG, 0);
    setValue(col::TDRIVER::CODE, proposeCode(QStringLiteral("TDRIVER")));
    setValue(col::TDRIVER::STATUS, QStringLiteral("空闲"));
    setValue(col::TDRIVER::STOP, 0);
    // grp_Driver is null until the first afterShow, and the call then does nothing. It counts when
    // a form already shown starts another new record.
    updateDriverGroup();
}

void Tfm_DriversEdit::afterShow() {
    FleetEditor::afterShow();
    // The pointer doubles as the mark that the layout is done, because the fields may be moved
    // into the group only once. The steps after this block depend on the record and run at every
    // showing.
    if (!grp_Driver) {
        // STATUS and MEMO go into the same box as the licence, so they too are disabled for a
        // person who is not a driver.
        grp_Driver = groupFields(QStringLiteral("驾 驶 证"), QStringLiteral("grp_Driver"),
                                 {col::TDRIVER::DRIVECARD, col::TDRIVER::LZRQ, col::TDRIVER::YXQ, col::TDRIVER::ZJCX,
                                  col::TDRIVER::FZJG, col::TDRIVER::JL, col::TDRIVER::DQRQ, col::TDRIVER::STATUS,
                                  col::TDRIVER::MEMO});
        setHint(QStringLiteral("提示：用户可根据车队授权管理数据(如：只管理本车队的职员)"));
        upperCaseField(col::TDRIVER::ZJCX);
        fitToFields();
    }
    updateDriverGroup();
    // The code is also the login code of the person's user: it never changes once saved.
    if (EditMode == Edit)
        qobject_cast<QLineEdit*>(field(QStringLiteral("edt_Code")))->setReadOnly(true);
    // A proposed or saved code needs no typing, so the focus moves on to the name.
    if (!text(col::TDRIVER::CODE).isEmpty())
        focusField(col::TDRIVER::NAME);
}

// The base class goes first, so that the flag is read from the record now shown and not from the
// one before.
void Tfm_DriversEdit::afterWalk() {
    FleetEditor::afterWalk();
    updateDriverGroup();
}

// Lets the licence fields open or close as soon as 驾驶员 is ticked or unticked, without waiting for
// a save.
void Tfm_DriversEdit::fieldEdited(const QString& column) {
    if (column.compare(col::TDRIVER::SJFLAG, Qt::CaseInsensitive) == 0)
        updateDriverGroup();
}

void Tfm_DriversEdit::updateDriverGroup() {
    // Only the value 1 enables the group; a null flag becomes 0 in toInt() and disables it.
    // Disabling does not clear what the fields already hold.
    if (grp_Driver)
        grp_Driver->setEnabled(value(col::TDRIVER::SJFLAG).toInt() == 1);
}

// The checks stop at the first failure, and the database is asked last, once the entries
// themselves are in order. A failed entry gets the focus along with its message.
bool Tfm_DriversEdit::validate() {
    const QString code = text(col::TDRIVER::CODE);
    if (code.isEmpty()) {
        Msg::info(QStringLiteral("对不起,编码不能为空!"));
        focusField(col::TDRIVER::CODE);
        return false;
    }
    // Case is ignored and text() has already cut outer blanks, so admin and ADMIN are refused
    // alike, in a saved record as well as a new one.
    if (code.compare(QStringLiteral("ADMIN"), Qt::CaseInsensitive) == 0) {
        Msg::info(QStringLiteral("对不起,编码不能为Admin!"));
        focusField(col::TDRIVER::CODE);
        return false;
    }
    if (text(col::TDRIVER::NAME).isEmpty()) {
        Msg::info(QStringLiteral("对不起,姓名不能为空!"));
        focusField(col::TDRIVER::NAME);
        return false;
    }
    // Both halves are required: a name without a key would store no department, and a key without
    // a name would leave the field looking empty.
    const QVariant dept = value(col::TDRIVER::DEPTID);
    if (text(QStringLiteral("DEPTNAME")).isEmpty() || !dept.isValid() || dept.isNull()) {
        Msg::info(QStringLiteral("对不起,职员所在部门不能为空!"));
        focusField(QStringLiteral("DEPTNAME"));
        return false;
    }
    // Only a new code is looked up, since afterShow makes the code of a saved person read-only.
    if (EditMode == Add) {
        bool exists = false;
        try {
            exists = RecordStore::codeTaken(Tfm_DM::instance().connection(), QStringLiteral("TDRIVER"), code, QString(), {});
        } catch (const db::DbError& e) {
            // A failed read leaves exists at false, so without this return a duplicate code could
            // pass as free.
            Msg::failed(QStringLiteral("对不起,读取系统表失败!"), e, lcUi());
            return false;
        }
        if (exists) {
            Msg::info(QStringLiteral("对不起,该编码已存在!"));
            focusField(col::TDRIVER::CODE);
            return false;
        }
        // The code is kept as it was checked: without leading or trailing blanks.
        if (value(col::TDRIVER::CODE).toString() != code)
            setValue(col::TDRIVER::CODE, code);
    }
    // These are the four Date fields from fields(). YXQ is not among them because it is defined as
    // a plain text field.
    takeDates({col::TDRIVER::BIRTHDAY, col::TDRIVER::RZDATE, col::TDRIVER::LZRQ, col::TDRIVER::DQRQ});
    return true;
}
