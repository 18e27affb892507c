/*
 * Lists the vehicles of TCAR and edits one of them, by supplying data and hooks to two shared base
 * forms. The register gives its base the photo kind, search items, grid columns and the references
 * that block a deletion. The editor supplies field definitions, fills defaults in onNewRecord,
 * arranges the form and places the focus in afterShow, and checks the record in validate. The two
 * classes meet only in the column names and status texts they share. The plate in CODE is what
 * users know a vehicle by, so it is required, trimmed and checked for duplicates.
 */
#include "client/fleet/Tfm_Car.h"

#include "common/Msg.h"
#include "client/framework/References.h"
#include "client/framework/Tfm_DM.h"
#include "common/Log.h"
#include "client/framework/RecordStore.h"
#include "schema/Columns.h"

#include <QLineEdit>

// ---- register

Tfm_Car::Tfm_Car(QWidget* parent)
    : FleetRegister({PhotoKind::vehicle(), col::TCAR::CODE, QStringLiteral("Tfm_CarInport"), QStringLiteral("Tfm_CarSMS"),
                     QStringLiteral("请选择车辆档案中要发送的\"短信\"列")},
                    parent) {
    setObjectName(QStringLiteral("fm_Car"));
    setWindowTitle(QStringLiteral("车辆档案"));
    RightCode = QStringLiteral("0507");
    ReportCode = QStringLiteral("02006");
    // Each item pairs a label with the columns searched, qualified by table alias, so A, C and G
    // have to match the aliases in the register's query. Vehicle type and fleet are searched
    // through C.NAME and G.NAME because the vehicle itself stores keys for them, LXID and SSCD.
    setSearchItems({{QStringLiteral("按车牌号"), {QStringLiteral("A.CODE")}},
                    {QStringLiteral("按油卡号"), {QStringLiteral("A.YCODE")}},
                    {QStringLiteral("按电卡号"), {QStringLiteral("A.DCODE")}},
                    {QStringLiteral("按ETC卡号"), {QStringLiteral("A.ETC")}},
                    {QStringLiteral("按车辆品牌"), {QStringLiteral("A.PPNAME")}},
                    {QStringLiteral("按车辆型号"), {QStringLiteral("A.SPEC")}},
                    {QStringLiteral("按车辆类型"), {QStringLiteral("C.NAME")}},
                    {QStringLiteral("按供应商"), {QStringLiteral("A.UNITNAME")}},
                    {QStringLiteral("按所属部门"), {QStringLiteral("A.DEPTNAME2")}},
                    {QStringLiteral("按所属车主"), {QStringLiteral("A.SSCZ")}},
                    {QStringLiteral("按所属车队"), {QStringLiteral("G.NAME")}}});
    // STATUS holds the text itself, and the four texts after the blank entry are the ones
    // Tfm_CarEdit::fields() offers. A status added or renamed here has to change there too.
    cmb_Status = addSearchBox(QStringLiteral("cmb_Status"), QStringLiteral("车辆状态："),
                              {QString(), QStringLiteral("可用"), QStringLiteral("出车"), QStringLiteral("维修"), QStringLiteral("其它")});
}

// Names written as literals, such as LXNAME, DRIVERNAME and CDNAME, are not among the col::TCAR
// constants, so the compiler cannot check them. The dataset dst_Car has to deliver them under
// exactly these names.
QList<ListColumn> Tfm_Car::listColumns() const {
    using C = ListColumn;
    // CODE carries the row count and GRJG the one total. The format 0.#### keeps up to four
    // decimals, matching the four set in the editor, and drops trailing zeros: 80000.5 and 1200.25
    // add up to 81200.75.
    return {C::text(QStringLiteral("SMS"), QStringLiteral("短信")).width(40).editable(),
            C::text(col::TCAR::CODE, QStringLiteral("车牌号")).count(),
            C::text(col::TCAR::PPNAME, QStringLiteral("车辆品牌")).width(90),
            C::text(col::TCAR::SPEC, QStringLiteral("车辆型号")).width(90),
            C::text(QStringLiteral("LXNAME"), QStringLiteral("车辆类型")).width(90),
            C::text(col::TCAR::COLOR, QStringLiteral("颜色")).width(60),
            C::text(col::TCAR::WEIGHT, QStringLiteral("载重[吨]")).width(70),
            C::text(col::TCAR::SEAT, QStringLiteral("座位数")).width(60),
            C::text(col::TCAR::YH, QStringLiteral("油耗")).width(60),
            C::text(col::TCAR::INITLC, QStringLiteral("初始里程")).width(90),
            C::text(col::TCAR::BYLC, QStringLiteral("保养里程")).width(90).hidden(),
            C::text(col::TCAR::BYZQ, QStringLiteral("保养周期")).width(90).hidden(),
            C::text(col::TCAR::FDJH, QStringLiteral("发动机号")).width(110),
            C::text(col::TCAR::CJH, QStringLiteral("车架号")).width(130),
            C::text(col::TCAR::UNITNAME, QStringLiteral("供应商")).width(120),
            C::number(col::TCAR::GRJG, QStringLiteral("购入价格")).width(90).sum(QStringLiteral("0.####")),
            C::text(col::TCAR::GRDATE, QStringLiteral("购入日期")).width(90),
            C::text(QStringLiteral("DRIVERNAME"), QStringLiteral("驾驶员")).width(80),
            C::text(QStringLiteral("DRIVERPHONE"), QStringLiteral("驾驶员手机")).width(110),
            C::text(col::TCAR::DEPTNAME2, QStringLiteral("所属部门")).width(110),
            C::text(col::TCAR::SSCZ, QStringLiteral("所属车主")).width(80),
            C::text(col::TCAR::CZMOBILE, QStringLiteral("车主手机")).width(110),
            C::text(QStringLiteral("CDNAME"), QStringLiteral("所属车队")).width(90),
            C::text(col::TCAR::YCODE, QStringLiteral("油卡编号")).width(110),
            C::text(col::TCAR::DCODE, QStringLiteral("电卡编号")).width(110),
            C::text(col::TCAR::ETC, QStringLiteral("ETC卡号")).width(110),
            C::text(col::TCAR::STATUS, QStringLiteral("车辆状态")).width(70),
            C::text(col::TCAR::DABH, QStringLiteral("档案编号(行驶证)")).width(120),
            C::text(col::TCAR::SYXZ, QStringLiteral("使用性质(行驶证)")).width(120),
            C::text(col::TCAR::WKCC, QStringLiteral("外廓尺寸(行驶证)")).width(120),
            C::text(col::TCAR::ZCRQ, QStringLiteral("注册日期(行驶证)")).width(120),
            C::text(col::TCAR::FZRQ, QStringLiteral("发证日期(行驶证)")).width(120),
            C::text(col::TCAR::STOP, QStringLiteral("是否停用")).width(60).check(),
            C::text(col::TCAR::MEMO, QStringLiteral("备注")).width(200)};
}

// Hands refuseIfUsed the tables that refer to a vehicle through CARID, each with its own message,
// so the user learns which kind of record holds the vehicle. A new table with such a column needs
// an entry here, or its rows do not hold back the deletion.
bool Tfm_Car::CheckBeforeDelete(const QList<int>& rows) {
    // Built on the first call and shared by later ones. The fourth member of Usage stays at its
    // default, while the staff register sets it to true for references by code.
    static const QList<Usage> uses = {
        {QStringLiteral("TCCGL"), QStringLiteral("CARID"), QStringLiteral("在〖出车记录〗中已被使用,不能删除!")},
        {QStringLiteral("TJYGL"), QStringLiteral("CARID"), QStringLiteral("在〖加油记录〗中已被使用,不能删除!")},
        {QStringLiteral("TWXGL"), QStringLiteral("CARID"), QStringLiteral("在〖维修保养〗中已被使用,不能删除!")},
        {QStringLiteral("TFEE"), QStringLiteral("CARID"), QStringLiteral("在〖费用管理〗中已被使用,不能删除!")},
        {QStringLiteral("TWZGL"), QStringLiteral("CARID"), QStringLiteral("在〖违章记录〗中已被使用,不能删除!")},
        {QStringLiteral("TSGCL"), QStringLiteral("CARID"), QStringLiteral("在〖事故记录〗中已被使用,不能删除!")},
        {QStringLiteral("TNJGL"), QStringLiteral("CARID"), QStringLiteral("在〖年检记录〗中已被使用,不能删除!")},
        {QStringLiteral("TBXGL"), QStringLiteral("CARID"), QStringLiteral("在〖保险记录〗中已被使用,不能删除!")},
        {QStringLiteral("TBSJ"), QStringLiteral("CARID"), QStringLiteral("在〖病事假记录〗中已被使用,不能删除!")},
        {QStringLiteral("TSRGL"), QStringLiteral("CARID"), QStringLiteral("在〖收入管理〗中已被使用,不能删除!")}};
    return refuseIfUsed(rows, QStringLiteral("车牌号:"), uses);
}

void Tfm_Car::addExtraFieldSets(QList<ListPrintJob::FieldSet>& sets) {
    // The report labels the vehicle-licence fields without the grid's "(行驶证)".
    if (sets.isEmpty())
        return;
    // Every exact match is cut, so 档案编号(行驶证) becomes 档案编号 and other captions pass unchanged. The
    // parentheses have to be the same characters as in listColumns(), or nothing is cut.
    for (ListColumn& c : sets.first().columns)
        c.caption.remove(QStringLiteral("(行驶证)"));
}

// ---- editor

Tfm_CarEdit::Tfm_CarEdit(QWidget* parent) : FleetEditor(PhotoKind::vehicle(), parent) {
    setObjectName(QStringLiteral("fm_CarEdit"));
    setWindowTitle(QStringLiteral("车辆档案"));
}

// A chooser given a key column shows a name and keeps the key beside it, as LXNAME does with LXID;
// one with empty braces there, such as PPNAME, has only its own column. The DRIVERNAME field
// passes 驾驶员 as the kind, which has to equal an entry of the kind box in Tfm_Driver for that
// chooser to narrow itself to drivers.
QList<FieldDef> Tfm_CarEdit::fields() const {
    using F = FieldDef;
    F unit = F::chooserField(col::TCAR::UNITNAME, QStringLiteral("供 应 商："), QStringLiteral("fm_Units"), false, {}, {},
                             QStringLiteral("edt_Unit"));
    unit.partnerType = QStringLiteral("1");
    F status = F::of(F::FixedList, col::TCAR::STATUS, QStringLiteral("当前状态："), QStringLiteral("cmb_Status"));
    status.items = QStringList{QStringLiteral("可用"), QStringLiteral("出车"), QStringLiteral("维修"), QStringLiteral("其它")};
    // Two to a row, a chooser always on the left; the fleet comes last so that its hint sits
    // under it, and the vehicle licence goes into its group box below.
    return {F::text(col::TCAR::CODE, QStringLiteral("车 牌 号："), QStringLiteral("edt_Code")).must(),
            F::text(col::TCAR::FDJH, QStringLiteral("发动机号："), QStringLiteral("edt_FDJH")),
            F::chooserField(col::TCAR::PPNAME, QStringLiteral("车辆品牌："), QStringLiteral("fm_Dictionary"), false, {},
                            QStringLiteral("006"), QStringLiteral("edt_PPName")),
            F::text(col::TCAR::CJH, QStringLiteral("车 架 号："), QStringLiteral("edt_CJH")),
            F::chooserField(col::TCAR::SPEC, QStringLiteral("车辆型号："), QStringLiteral("fm_Dictionary"), false, {},
                            QStringLiteral("007"), QStringLiteral("edt_Spec")),
            F::of(F::Integer, col::TCAR::SEAT, QStringLiteral("座 位 数："), QStringLiteral("edt_Seat")),
            F::chooserField(QStringLiteral("LXNAME"), QStringLiteral("车辆类型："), QStringLiteral("fm_Dictionary"), true,
                            col::TCAR::LXID, QStringLiteral("008"), QStringLiteral("edt_LX")),
            F::of(F::Decimal, col::TCAR::WEIGHT, QStringLiteral("载重[吨]："), QStringLiteral("edt_Weight")).decimals(4),
            F::chooserField(col::TCAR::COLOR, QStringLiteral("车辆颜色："), QStringLiteral("fm_Dictionary"), false, {},
                            QStringLiteral("005"), QStringLiteral("edt_Color")),
            F::of(F::Decimal, col::TCAR::YH, QStringLiteral("车辆油耗："), QStringLiteral("edt_YH")).decimals(4),
            unit,
            F::of(F::Decimal, col::TCAR::INITLC, QStringLiteral("初始里程："), QStringLiteral("edt_InitLC")).decimals(4),
            F::chooserField(QStringLiteral("DRIVERNAME"), QStringLiteral("驾 驶 员："), QStringLiteral("fm_Driver"), true,
                            col::TCAR::DRIVERID, QStringLiteral("驾驶员"), QStringLiteral("edt_Driver")),
            F::of(F::Decimal, col::TCAR::GRJG, QStringLiteral("购入价格："), QStringLiteral("edt_GRJG")).decimals(4),
            F::chooserField(col::TCAR::DEPTNAME2, QStringLiteral("所属部门："), QStringLiteral("fm_Department"), true,
                            col::TCAR::DEPTID, {}, QStringLiteral("edt_Dept")),
            F::of(F::Date, col::TCAR::GRDATE, QStringLiteral("购入日期："), QStringLiteral("edt_GRDate")),
            F::chooserField(col::TCAR::YCODE, QStringLiteral("油卡编号："), QStringLiteral("fm_YCard"), true, {},
                            QStringLiteral("油卡"), QStringLiteral("edt_YCode")),
            F::text(col::TCAR::SSCZ, QStringLiteral("所属车主："), QStringLiteral("edt_SSCZ")),
            F::chooserField(col::TCAR::ETC, QStringLiteral("ETC卡号："), QStringLiteral("fm_ETC"), true, {}, {},
                            QStringLiteral("edt_ETC")),
            F::text(col::TCAR::CZMOBILE, QStringLiteral("车主手机："), QStringLiteral("edt_CZMobile")),
            F::of(F::Memo, col::TCAR::MEMO, QStringLiteral("备    注："), QStringLiteral("edt_Memo")),
            F::chooserField(col::TCAR::DCODE, QStringLiteral("电卡编号："), QStringLiteral("fm_YCard"), true, {},
                            QStringLiteral("电卡"), QStringLiteral("edt_DCode")),
            status,
            F::chooserField(QStringLiteral("CDNAME"), QStringLiteral("所属车队："), QStringLiteral("fm_Dictionary"), true,
                            col::TCAR::SSCD, QStringLiteral("020"), QStringLiteral("edt_CD")),
            F::of(F::Check, col::TCAR::STOP, QStringLiteral("是否停用"), QStringLiteral("chk_Stop")),
            F::text(col::TCAR::DABH, QStringLiteral("档案编号："), QStringLiteral("edt_DABH")),
            F::of(F::Date, col::TCAR::ZCRQ, QStringLiteral("注册日期："), QStringLiteral("edt_ZCRQ")),
            F::text(col::TCAR::WKCC, QStringLiteral("外廓尺寸："), QStringLiteral("edt_WKCC")),
            F::text(col::TCAR::SYXZ, QStringLiteral("使用性质："), QStringLiteral("edt_SYXZ")),
            F::of(F::Date, col::TCAR::FZRQ, QStringLiteral("发证日期："), QStringLiteral("edt_FZRQ"))};
}

// The plate is left empty on purpose: afterShow then puts the focus on it.
void Tfm_CarEdit::onNewRecord() {
    setValue(col::TCAR::STATUS, QStringLiteral("可用"));
    setValue(col::TCAR::STOP, 0);
}

void Tfm_CarEdit::afterShow() {
    FleetEditor::afterShow();
    // The form can be shown more than once, but its fields may be moved into the group box only
    // the first time. The flag keeps the layout steps from being repeated.
    if (!m_arranged) {
        m_arranged = true;
        groupFields(QStringLiteral("行 驶 证"), QStringLiteral("grp_License"),
                    {col::TCAR::DABH, col::TCAR::ZCRQ, col::TCAR::WKCC, col::TCAR::SYXZ,
                     col::TCAR::FZRQ});
        setHint(QStringLiteral("提示：用户可根据车队授权管理数据(如：只管理本车队的车辆)"));
        upperCaseField(col::TCAR::SYXZ);
        // Comes last because the group box and the hint change the space the fields take.
        fitToFields();
    }
    // Only an administrator may change the plate of a saved vehicle.
    if (EditMode == Edit && !Tfm_DM::instance().session().IsAdmin)
        qobject_cast<QLineEdit*>(field(QStringLiteral("edt_Code")))->setReadOnly(true);
    // Without a plate the focus goes to the plate. Otherwise it goes on to the brand, since
    // ordinary users cannot change the plate of a saved vehicle.
    focusField(text(col::TCAR::CODE).isEmpty() ? col::TCAR::CODE : col::TCAR::PPNAME);
}

// Returns false at the first problem, after telling the user. On success it may also write the
// trimmed plate back and it calls takeDates, so it changes the record as well as judging it.
bool Tfm_CarEdit::validate() {
    const QString plate = text(col::TCAR::CODE);
    if (plate.isEmpty()) {
        Msg::info(QStringLiteral("对不起,车牌号不能为空!"));
        focusField(col::TCAR::CODE);
        return false;
    }
    // One read serves both modes, giving the keys of the vehicles that already have this plate. A
    // new vehicle tolerates none, an edited one tolerates its own.
    QList<qint64> same;
    try {
        same = RecordStore::keysWithCode(Tfm_DM::instance().connection(), QStringLiteral("TCAR"), plate);
    } catch (const db::DbError& e) {
        // After a failed read nobody knows whether the plate is free, so the record is refused
        // rather than accepted unchecked.
        Msg::failed(QStringLiteral("对不起,读取系统表失败!"), e, lcUi());
        return false;
    }
    if (EditMode == Add && !same.isEmpty()) {
        Msg::info(QStringLiteral("对不起,该车牌号已存在!"));
        focusField(col::TCAR::CODE);
        return false;
    }
    // A saved vehicle finds itself by its plate, so its own key is skipped. With record key 12,
    // the result {12} passes and {12, 30} is refused at 30.
    if (EditMode == Edit)
        for (qint64 key : std::as_const(same))
            if (key != record().key().toLongLong()) {
                Msg::info(QStringLiteral("对不起,该车牌号和已有车牌号重复!"));
                focusField(col::TCAR::CODE);
                return false;
            }
    // The plate is kept as it was checked: without leading or trailing blanks.
    if (value(col::TCAR::CODE).toString() != plate)
        setValue(col::TCAR::CODE, plate);
    // These are the three Date fields from fields(). The call stands behind all the checks, so a
    // refused record does not reach it.
    takeDates({col::TCAR::GRDATE, col::TCAR::ZCRQ, col::TCAR::FZRQ});
    return true;
}
