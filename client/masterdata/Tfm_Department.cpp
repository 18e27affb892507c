#include "client/masterdata/Tfm_Department.h"

#include "common/Msg.h"
#include "client/framework/References.h"
#include "schema/Columns.h"

#include <QLineEdit>

// The codes are set in the body, after the base constructor has run, so base code can read them
// only later.
Tfm_Department::Tfm_Department(QWidget* parent) : Tfm_BaseSingle(parent) {
    setObjectName(QStringLiteral("fm_Department"));
    setWindowTitle(QStringLiteral("部门信息"));
    RightCode = QStringLiteral("0502");
    ReportCode = QStringLiteral("02002");
}

QList<ListColumn> Tfm_Department::listColumns() const {
    using C = ListColumn;
    return {C::text(col::TDEPARTMENT::CODE, QStringLiteral("部门编码")).count(),
            C::text(col::TDEPARTMENT::NAME, QStringLiteral("部门名称")).width(160),
            C::text(col::TDEPARTMENT::PY, QStringLiteral("助记码")),
            C::text(col::TDEPARTMENT::EMPNAME, QStringLiteral("负责人")),
            C::text(col::TDEPARTMENT::PHONE, QStringLiteral("部门电话")),
            C::text(col::TDEPARTMENT::STOP, QStringLiteral("是否停用")).width(70).check(),
            C::text(col::TDEPARTMENT::MEMO, QStringLiteral("备注")).width(200)};
}

bool Tfm_Department::CheckBeforeDelete(const QList<int>& rows) {
    // Four tables point at a department through DEPTID. Another table that stores DEPTID needs its
    // own entry here, or this check will not look there.
    return refuseIfUsed(rows, QStringLiteral("部门编码:"),
                        {{QStringLiteral("TDRIVER"), QStringLiteral("DEPTID"), QStringLiteral("在〖职员信息〗中已被使用,不能删除!")},
                         {QStringLiteral("TCAR"), QStringLiteral("DEPTID"), QStringLiteral("在〖车辆档案〗中已被使用,不能删除!")},
                         {QStringLiteral("TUSEQUESTION"), QStringLiteral("DEPTID"), QStringLiteral("在〖用车申请〗中已被使用,不能删除!")},
                         {QStringLiteral("TCCGL"), QStringLiteral("DEPTID"), QStringLiteral("在〖出车记录〗中已被使用,不能删除!")}});
}

Tfm_DepartmentEdit::Tfm_DepartmentEdit(QWidget* parent) : Tfm_BaseSingleEdit(parent) {
    setObjectName(QStringLiteral("fm_DepartmentEdit"));
    setWindowTitle(QStringLiteral("部门信息"));
}

QList<FieldDef> Tfm_DepartmentEdit::fields() const {
    return {FieldDef::text(col::TDEPARTMENT::CODE, QStringLiteral("部门编码："), QStringLiteral("edt_Code")).must(),
            FieldDef::text(col::TDEPARTMENT::NAME, QStringLiteral("部门名称："), QStringLiteral("edt_Name")).must(),
            FieldDef::text(col::TDEPARTMENT::PY, QStringLiteral("助 记 码："), QStringLiteral("edt_PY")).noTab(),
            FieldDef::chooserField(col::TDEPARTMENT::EMPNAME, QStringLiteral("负 责 人："), QStringLiteral("fm_Driver"), false, {}, {},
                                   QStringLiteral("edt_Emp")),
            FieldDef::text(col::TDEPARTMENT::PHONE, QStringLiteral("部门电话："), QStringLiteral("edt_Phone")),
            FieldDef::of(FieldDef::Memo, col::TDEPARTMENT::MEMO, QStringLiteral("备    注："), QStringLiteral("edt_Memo")),
            FieldDef::of(FieldDef::Check, col::TDEPARTMENT::STOP, QStringLiteral("是 否 停 用"), QStringLiteral("chk_Stop")).noTab()};
}

void Tfm_DepartmentEdit::onNewRecord() {
    setValue(col::TDEPARTMENT::CODE, proposeCode(QStringLiteral("TDEPARTMENT")));
    setValue(col::TDEPARTMENT::STOP, 0);
}

void Tfm_DepartmentEdit::afterShow() {
    lockCodeAndFocusName();
}

bool Tfm_DepartmentEdit::validate() {
    return checkCodeAndName(QStringLiteral("部门"), QStringLiteral("TDEPARTMENT"));
}
