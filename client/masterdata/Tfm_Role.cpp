#include "Tfm_Role.h"

#include "MasterDataSupport.h"
#include "Msg.h"
#include "References.h"
#include "Tfm_DM.h"

#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>

Tfm_Role::Tfm_Role(QWidget* parent) : Tfm_BaseSingle(parent) {
    setObjectName(QStringLiteral("fm_Role"));
    setWindowTitle(QStringLiteral("角色设置"));
    RightCode = QStringLiteral("0601");
    ReportCode = QStringLiteral("01001");
    btn_Rights = insertToolButton(QStringLiteral("btn_Rights"), QStringLiteral("权限"), 4);
    connect(btn_Rights, &QToolButton::clicked, this, &Tfm_Role::editRights);
}

void Tfm_Role::applyListMode() {
    Tfm_BaseSingle::applyListMode();
    showButton(btn_Rights, ListMode == Browse);
}

QList<ListColumn> Tfm_Role::listColumns() const {
    using C = ListColumn;
    return {C::text(QStringLiteral("CODE"), QStringLiteral("角色编码")).count(),
            C::text(QStringLiteral("NAME"), QStringLiteral("角色名称")).width(180),
            C::text(QStringLiteral("PY"), QStringLiteral("助记码")),
            C::text(QStringLiteral("STOP"), QStringLiteral("是否停用")).width(70).check()};
}

void Tfm_Role::editRights() {
    if (!checkRight(QStringLiteral("08")))
        return;
    if (rowCount() == 0) {
        Msg::info(QStringLiteral("对不起,当前无数据!"));
        return;
    }
    const QVariant key = keyOf(currentRow());
    m_rightsOnly = true;
    OpenEditor(2, key.toString());
    m_rightsOnly = false;
    if (EditResult == QDialog::Accepted) {
        LoadList();
        selectKey(key);
    }
}

void Tfm_Role::prepareEditor(Tfm_BaseSingleEdit* editor) {
    if (auto* e = qobject_cast<Tfm_RoleEdit*>(editor))
        e->RightsOnly = m_rightsOnly;
}

bool Tfm_Role::CheckBeforeDelete(const QList<int>& rows) {
    for (int r : rows) {
        const QString code = model()->value(r, QStringLiteral("CODE")).toString();
        const QVariant key = keyOf(r);
        if (IsReferenced(QStringLiteral("TUSERROLE"), QStringLiteral("ROLEID"), QString(), key)) {
            Msg::info(QStringLiteral("角色编码:") + code + QStringLiteral("在〖用户设置-角色〗中已被使用,不能删除!"));
            return true;
        }
        if (IsReferenced(QStringLiteral("TRUAUTH"), QStringLiteral("PID"), QStringLiteral("AND FLAG=1"), key.toString())) {
            Msg::info(QStringLiteral("角色编码:") + code + QStringLiteral("在〖角色设置-权限〗中已被使用,不能删除!"));
            return true;
        }
    }
    return false;
}

Tfm_RoleEdit::Tfm_RoleEdit(QWidget* parent)
    : Tfm_AuthEdit(QStringLiteral("角色信息"), QStringLiteral("角色权限"), parent) {
    setObjectName(QStringLiteral("fm_RoleEdit"));
    setWindowTitle(QStringLiteral("角色设置"));
}

QList<FieldDef> Tfm_RoleEdit::fields() const {
    return {FieldDef::text(QStringLiteral("CODE"), QStringLiteral("角色编码："), QStringLiteral("edt_Code")).must(),
            FieldDef::text(QStringLiteral("NAME"), QStringLiteral("角色名称："), QStringLiteral("edt_Name")).must(),
            FieldDef::text(QStringLiteral("PY"), QStringLiteral("助 记 码："), QStringLiteral("edt_PY")).noTab(),
            FieldDef::of(FieldDef::Check, QStringLiteral("STOP"), QStringLiteral("是否停用："), QStringLiteral("chk_Stop"))};
}

void Tfm_RoleEdit::onNewRecord() {
    setValue(QStringLiteral("CODE"), proposeCode(QStringLiteral("TROLE")));
    setValue(QStringLiteral("STOP"), 0);
}

void Tfm_RoleEdit::afterShow() {
    if (EditMode == Edit)
        masterdata::lineEdit(this, QStringLiteral("edt_Code"))->setReadOnly(true);
    Tfm_AuthEdit::afterShow();
}

bool Tfm_RoleEdit::validate() {
    return checkCodeAndName(QStringLiteral("角色"), QStringLiteral("TROLE"));
}

void Tfm_RoleEdit::loadRights() {
    if (!ensureTree())
        return;
    tv_Auth->setRootCaption(QStringLiteral("角色权限〖") + text(QStringLiteral("NAME")) + QStringLiteral("〗"));
    tv_Auth->uncheckAll();
    try {
        const db::RowSet rows = Tfm_DM::instance().sql_Con.select(
            QStringLiteral("SELECT * FROM TRUAUTH WHERE PID=? AND FLAG=1"), {value(QStringLiteral("AUTOID")).toString()});
        for (int r = 0; r < rows.rowCount(); ++r)
            tv_Auth->setState(rows.value(r, QStringLiteral("AUTHCODE")).toString(),
                              rows.value(r, QStringLiteral("STATEINDEX")).toInt());
    } catch (const db::DbError&) {
        Msg::info(QStringLiteral("对不起,读取角色权限表失败!"));
    }
}

void Tfm_RoleEdit::saveRights() {
    Tfm_DM& dm = Tfm_DM::instance();
    if (!dm.HasRight(dm.UserCode, QStringLiteral("060108"))) {
        Msg::info(QStringLiteral("对不起,您无该项操作权限!"));
        return;
    }
    const QString pid = value(QStringLiteral("AUTOID")).toString();
    const QList<QPair<QString, int>> grants = tv_Auth->grants();
    db::Connection& con = dm.sql_Con;
    const Tfm_DM::TxResult r = dm.RunInTransaction([&] {
        con.execute(QStringLiteral("DELETE FROM TRUAUTH WHERE PID=? AND FLAG=1"), {pid});
        for (const auto& [code, state] : grants)
            con.execute(QStringLiteral("INSERT INTO TRUAUTH (PID,AUTHCODE,STATEINDEX,FLAG) VALUES (?,?,?,1)"),
                        {pid, code, state});
    });
    if (r == Tfm_DM::TxResult::Failed) {
        Msg::info(QStringLiteral("对不起,设置角色权限失败!"));
        return;
    }
    if (r == Tfm_DM::TxResult::Done)
        Msg::info(QStringLiteral("设置角色权限成功!"));
    done(QDialog::Accepted);
}
