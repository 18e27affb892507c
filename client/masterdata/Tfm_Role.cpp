/*
 * Manages roles: the list shows them and guards their deletion, and the editor handles a role's
 * own fields while Tfm_AuthEdit supplies the part that deals with rights. A role is tied to its
 * users and rights by its key, not by the code on screen. That is why the delete check reads both:
 * the key for the look-ups, the code for the message.
 */
#include "client/masterdata/Tfm_Role.h"

#include "client/masterdata/MasterDataSupport.h"
#include "common/Msg.h"
#include "client/framework/References.h"
#include "schema/Columns.h"

#include <QLineEdit>

Tfm_Role::Tfm_Role(QWidget* parent) : Tfm_AuthList(parent) {
    setObjectName(QStringLiteral("fm_Role"));
    setWindowTitle(QStringLiteral("角色设置"));
    RightCode = QStringLiteral("0601");
    ReportCode = QStringLiteral("01001");
}

QList<ListColumn> Tfm_Role::listColumns() const {
    using C = ListColumn;
    return {C::text(col::TROLE::CODE, QStringLiteral("角色编码")).count(),
            C::text(col::TROLE::NAME, QStringLiteral("角色名称")).width(180),
            C::text(col::TROLE::PY, QStringLiteral("助记码")),
            C::text(col::TROLE::STOP, QStringLiteral("是否停用")).width(70).check()};
}

// Returns true to refuse the deletion and false to allow it. The first role still in use stops the
// loop, so one message appears and the whole selection is kept, including roles that could have
// gone. An empty selection gives false.
bool Tfm_Role::CheckBeforeDelete(const QList<int>& rows) {
    for (int r : rows) {
        const QString code = model()->value(r, col::TROLE::CODE).toString();
        const QVariant key = keyOf(r);
        if (IsReferenced(QStringLiteral("TUSERROLE"), QStringLiteral("ROLEID"), QString(), key)) {
            Msg::info(QStringLiteral("角色编码:") + code + QStringLiteral("在〖用户设置-角色〗中已被使用,不能删除!"));
            return true;
        }
        // Only rows with FLAG=1 count, so a row in TRUAUTH with the same PID but another flag does
        // not block the role. The key is passed as text here, in the form rightsKey() also
        // returns, whereas the look-up in TUSERROLE passes it unchanged.
        if (IsReferenced(QStringLiteral("TRUAUTH"), QStringLiteral("PID"), QStringLiteral("AND FLAG=1"), key.toString())) {
            Msg::info(QStringLiteral("角色编码:") + code + QStringLiteral("在〖角色设置-权限〗中已被使用,不能删除!"));
            return true;
        }
    }
    return false;
}

Tfm_RoleEdit::Tfm_RoleEdit(QWidget* parent)
    : Tfm_AuthEdit({QStringLiteral("角色信息"), QStringLiteral("角色权限"), QStringLiteral("060108"), 1}, parent) {
    setObjectName(QStringLiteral("fm_RoleEdit"));
    setWindowTitle(QStringLiteral("角色设置"));
}

QList<FieldDef> Tfm_RoleEdit::fields() const {
    return {FieldDef::text(col::TROLE::CODE, QStringLiteral("角色编码："), QStringLiteral("edt_Code")).must(),
            FieldDef::text(col::TROLE::NAME, QStringLiteral("角色名称："), QStringLiteral("edt_Name")).must(),
            FieldDef::text(col::TROLE::PY, QStringLiteral("助 记 码："), QStringLiteral("edt_PY")).noTab(),
            FieldDef::of(FieldDef::Check, col::TROLE::STOP, QStringLiteral("是否停用："), QStringLiteral("chk_Stop"))};
}

void Tfm_RoleEdit::onNewRecord() {
    setValue(col::TROLE::CODE, proposeCode(QStringLiteral("TROLE")));
    setValue(col::TROLE::STOP, 0);
}

// Locks the code of an existing role, then lets the base class finish its own preparation. Leaving
// out the base call would skip that part.
void Tfm_RoleEdit::afterShow() {
    if (EditMode == Edit)
        masterdata::lineEdit(this, QStringLiteral("edt_Code"))->setReadOnly(true);
    Tfm_AuthEdit::afterShow();
}

// Uses the short form of the check, which takes the word for the record, used for its messages,
// and the table.
bool Tfm_RoleEdit::validate() {
    return checkCodeAndName(QStringLiteral("角色"), QStringLiteral("TROLE"));
}
