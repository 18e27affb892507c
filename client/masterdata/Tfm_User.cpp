#include "client/masterdata/Tfm_User.h"

#include "common/IniFile.h"
#include "client/masterdata/MasterDataSupport.h"
#include "common/Msg.h"
#include "common/PasswordHash.h"
#include "client/framework/References.h"
#include "client/framework/Tfm_DM.h"
#include "common/Log.h"
#include "client/masterdata/UserBook.h"
#include "client/framework/RecordStore.h"
#include "schema/Columns.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace {
// Case and surrounding blanks do not count, so " admin " is the built-in user too.
bool isAdminCode(const QString& code) {
    return code.trimmed().compare(QStringLiteral("ADMIN"), Qt::CaseInsensitive) == 0;
}
// The staff key a chosen staff member leaves in the record; never written.
const QString kStaffKey = QStringLiteral("STAFFID");
}  // namespace

Tfm_User::Tfm_User(QWidget* parent) : Tfm_AuthList(parent) {
    setObjectName(QStringLiteral("fm_User"));
    setWindowTitle(QStringLiteral("用户设置"));
    RightCode = QStringLiteral("0602");
    ReportCode = QStringLiteral("01002");
    // The name and its initials are the staff member's.
    setSearchItems({{QStringLiteral("按编码名称助记码"), {QStringLiteral("A.CODE"), QStringLiteral("B.NAME"), QStringLiteral("B.PY")}},
                    {QStringLiteral("按编码"), {QStringLiteral("A.CODE")}},
                    {QStringLiteral("按名称"), {QStringLiteral("B.NAME")}},
                    {QStringLiteral("按助记码"), {QStringLiteral("B.PY")}}});
}

QList<ListColumn> Tfm_User::listColumns() const {
    using C = ListColumn;
    return {C::text(col::TUSER::CODE, QStringLiteral("用户编码")).count(),
            C::text(QStringLiteral("NAME"), QStringLiteral("用户名称")).width(140),
            C::text(QStringLiteral("PY"), QStringLiteral("助记码")),
            C::text(QStringLiteral("ADMIN"), QStringLiteral("是否管理员")).width(80).check(),
            C::text(col::TUSER::STOP, QStringLiteral("是否停用")).width(70).check()};
}

bool Tfm_User::beforeEdit() {
    if (isAdminCode(currentValue(col::TUSER::CODE).toString())) {
        Msg::info(QStringLiteral("对不起,Admin用户不能编辑!"));
        return false;
    }
    return true;
}

bool Tfm_User::CheckBeforeDelete(const QList<int>& rows) {
    struct Use {
        QString table, column, extra, text;
    };
    static const QList<Use> uses = {
        {QStringLiteral("TUSERROLE"), col::TUSER::CODE, QString(), QStringLiteral("在〖用户设置-角色〗中已被使用,不能删除!")},
        {QStringLiteral("TRUAUTH"), QStringLiteral("PID"), QStringLiteral("AND FLAG=2"),
         QStringLiteral("在〖用户设置-权限〗中已被使用,不能删除!")},
        {QStringLiteral("TRUCDAUTH"), col::TUSER::CODE, QString(), QStringLiteral("在〖用户设置-车队〗中已被使用,不能删除!")}};
    for (int r : rows) {
        const QString code = model()->value(r, col::TUSER::CODE).toString();
        if (isAdminCode(code)) {
            Msg::info(QStringLiteral("对不起,Admin用户不能删除!"));
            return true;
        }
        for (const Use& u : uses)
            if (IsReferenced(u.table, u.column, u.extra, code)) {
                Msg::info(QStringLiteral("用户编码:") + code + u.text);
                return true;
            }
    }
    return false;
}

// The closing 2 is the number under which the list's delete check looks for user rights in
// TRUAUTH; roles use 1.
Tfm_UserEdit::Tfm_UserEdit(QWidget* parent)
    : Tfm_AuthEdit({QStringLiteral("用户信息"), QStringLiteral("用户权限"), QStringLiteral("060208"), 2}, parent) {
    setObjectName(QStringLiteral("fm_UserEdit"));
    setWindowTitle(QStringLiteral("用户设置"));
    // Both lists are children of the rights page, so Qt deletes them with it. They stay empty
    // until buildSide fills them.
    lst_Role = new QListWidget(tab_Auth);
    lst_Role->setObjectName(QStringLiteral("lst_Role"));
    lst_Fleet = new QListWidget(tab_Auth);
    lst_Fleet->setObjectName(QStringLiteral("lst_Fleet"));
    authSide()->addWidget(new QLabel(QStringLiteral("所属于角色〖√〗"), tab_Auth));
    authSide()->addWidget(lst_Role, 1);
    authSide()->addWidget(new QLabel(QStringLiteral("授权车队〖√〗"), tab_Auth));
    authSide()->addWidget(lst_Fleet, 1);
}

// The setting is trimmed first, so one made of blanks counts as not set. The file is read again at
// each call, so a changed setting holds from the next use.
QString Tfm_UserEdit::initialPassword() {
    const QString p = IniFile().readString(QStringLiteral("SysSet"), QStringLiteral("InitPWD")).trimmed();
    return p.isEmpty() ? QStringLiteral("123456") : p;
}

QList<FieldDef> Tfm_UserEdit::fields() const {
    return {FieldDef::chooserField(col::TUSER::CODE, QStringLiteral("用户编码："), QStringLiteral("fm_Driver"), true,
                                   kStaffKey, {}, QStringLiteral("edt_Code"))
                .must(),
            FieldDef::text(QStringLiteral("NAME"), QStringLiteral("用户名称："), QStringLiteral("edt_Name")).readonly(),
            FieldDef::text(QStringLiteral("PY"), QStringLiteral("助 记 码："), QStringLiteral("edt_PY")).readonly().noTab(),
            FieldDef::of(FieldDef::Check, col::TUSER::STOP, QStringLiteral("是否停用："), QStringLiteral("chk_Stop")),
            FieldDef::of(FieldDef::Check, QStringLiteral("ADMIN"), QStringLiteral("是否管理员："), QStringLiteral("chk_Admin")),
            FieldDef::of(FieldDef::Check, QString(), QStringLiteral("重置--密码"), QStringLiteral("chk_ResetPWD"))};
}

QCheckBox* Tfm_UserEdit::chk_ResetPWD() const {
    return qobject_cast<QCheckBox*>(field(QStringLiteral("chk_ResetPWD")));
}

void Tfm_UserEdit::onNewRecord() {
    setValue(col::TUSER::STOP, 0);
    setValue(QStringLiteral("ADMIN"), 0);
    m_typedCode.clear();
}

void Tfm_UserEdit::rememberCode() {
    m_code = text(col::TUSER::CODE);
    m_typedCode = m_code;
}

void Tfm_UserEdit::afterShow() {
    for (const char* name : {"edt_Name", "edt_PY"})
        masterdata::lineEdit(this, QLatin1String(name))->setReadOnly(true);
    // The box belongs to no column, so a tick left from an earlier record would stay without this.
    // Resetting makes sense only for an existing user; a new one gets the initial password anyway.
    chk_ResetPWD()->setChecked(false);
    chk_ResetPWD()->setVisible(EditMode == Edit);
    // Has to come before the base call, which would otherwise find the previous user's code in
    // rightsKey.
    rememberCode();
    if (EditMode == View)
        for (QListWidget* l : {lst_Role, lst_Fleet})
            l->setEnabled(false);
    Tfm_AuthEdit::afterShow();
}

void Tfm_UserEdit::fieldEdited(const QString& column) {
    if (column.compare(col::TUSER::CODE, Qt::CaseInsensitive) != 0)
        return;
    // A chosen staff member gives the code and the name.
    const QVariant key = value(kStaffKey);
    if (!key.isValid() || key.isNull()) {
        if (text(col::TUSER::CODE).isEmpty()) {
            setValue(QStringLiteral("NAME"), QVariant());
            setValue(QStringLiteral("PY"), QVariant());
            m_typedCode.clear();
        }
        return;
    }
    try {
        const std::optional<Users::StaffName> staff = Users::staffByKey(Tfm_DM::instance().connection(), key);
        if (!staff) {
            setValue(col::TUSER::CODE, m_typedCode);
            return;
        }
        setValue(col::TUSER::CODE, staff->code);
        setValue(QStringLiteral("NAME"), staff->name);
        setValue(QStringLiteral("PY"), staff->py);
        m_typedCode = text(col::TUSER::CODE);
    } catch (const db::DbError& e) {
        Msg::failed(QStringLiteral("对不起,读取数据表失败!"), e, lcUi());
        setValue(col::TUSER::CODE, m_typedCode);
    }
}

bool Tfm_UserEdit::validate() {
    const QString code = text(col::TUSER::CODE);
    if (code.isEmpty()) {
        Msg::info(QStringLiteral("对不起,用户编码不能为空!"));
        focusField(col::TUSER::CODE);
        return false;
    }
    if (text(QStringLiteral("NAME")).isEmpty() && !isAdminCode(code)) {
        Msg::info(QStringLiteral("对不起,用户名称不能为空!"));
        focusField(col::TUSER::CODE);
        return false;
    }
    db::Connection& con = Tfm_DM::instance().connection();
    QList<qint64> found;
    try {
        found = RecordStore::keysWithCode(con, QStringLiteral("TUSER"), code);
    } catch (const db::DbError& e) {
        Msg::failed(QStringLiteral("对不起,读取系统表失败!"), e, lcUi());
        return false;
    }
    if (EditMode == Add && !found.isEmpty()) {
        Msg::info(QStringLiteral("对不起,该编码已存在!"));
        return false;
    }
    if (EditMode == Edit)
        for (qint64 key : std::as_const(found))
            if (key != value(col::TUSER::AUTOID).toLongLong()) {
                Msg::info(QStringLiteral("对不起,该编码和已有用户编码重复!"));
                return false;
            }
    if (EditMode == Add || (EditMode == Edit && chk_ResetPWD()->isChecked()))
        setValue(col::TUSER::PWD, PasswordHash::make(initialPassword()));
    if (EditMode == Edit && value(col::TUSER::STOP).toInt() == 1) {
        // A stopped user's telephone receives no more pushes. The row is found by its key, so
        // a code changed in the same save is no obstacle.
        try {
            Users::forgetDevices(con, value(col::TUSER::AUTOID));
        } catch (const db::DbError& e) {
            Msg::failed(QStringLiteral("对不起，写数据表失败！"), e, lcUi());
            return false;
        }
    }
    return true;
}

void Tfm_UserEdit::afterSave() {
    // A tick left here would reset the password again at the next save.
    chk_ResetPWD()->setChecked(false);
    // The code just saved is now the stored one, and later reads of rights must use it.
    rememberCode();
    focusField(QStringLiteral("NAME"));
}

bool Tfm_UserEdit::buildSide() {
    if (m_listsBuilt)
        return true;
    db::Connection& con = Tfm_DM::instance().connection();
    try {
        const QList<Users::Grantable> roles = Users::roles(con);
        const QList<Users::Grantable> fleets = Users::fleets(con);
        lst_Role->clear();
        lst_Fleet->clear();
        for (const auto& [list, choices] : {std::pair{lst_Role, &roles}, std::pair{lst_Fleet, &fleets}})
            for (const Users::Grantable& g : *choices) {
                auto* item = new QListWidgetItem(g.name, list);
                item->setData(Qt::UserRole, g.key);
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
                item->setCheckState(Qt::Unchecked);
            }
    } catch (const db::DbError& e) {
        Msg::failed(QStringLiteral("对不起,读取权限列表失败!"), e, lcUi());
        return false;
    }
    m_listsBuilt = true;
    return true;
}

void Tfm_UserEdit::clearSide() {
    for (QListWidget* l : {lst_Role, lst_Fleet})
        for (int i = 0; i < l->count(); ++i)
            l->item(i)->setCheckState(Qt::Unchecked);
}

// Only sets ticks and removes none, so clearSide has to run first or the previous user's ticks
// remain. Keys are compared as text, and a granted key without an entry in the list is passed
// over. Database errors go to the caller.
void Tfm_UserEdit::readSide(db::Connection& con) {
    const QStringList roles = Users::rolesOf(con, m_code);
    const QStringList fleets = Users::fleetsOf(con, m_code);
    for (const auto& [list, granted] : {std::pair{lst_Role, &roles}, std::pair{lst_Fleet, &fleets}})
        for (int i = 0; i < list->count(); ++i)
            if (granted->contains(list->item(i)->data(Qt::UserRole).toString()))
                list->item(i)->setCheckState(Qt::Checked);
}

// Collects the keys of the ticked entries and hands both sets over under m_code, which must be the
// stored code by then. With nothing ticked the set is empty. Errors go to the caller here too.
void Tfm_UserEdit::writeSide(db::Connection& con) {
    auto ticked = [](QListWidget* l) {
        QVariantList keys;
        for (int i = 0; i < l->count(); ++i)
            if (l->item(i)->checkState() == Qt::Checked)
                keys << l->item(i)->data(Qt::UserRole);
        return keys;
    };
    Users::grant(con, m_code, ticked(lst_Role), ticked(lst_Fleet));
}
