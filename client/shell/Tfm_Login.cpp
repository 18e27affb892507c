/*
 * Shows the sign-in dialog and turns a typed name and password into an open connection and a
 * filled Session in Tfm_DM. login() drives the steps in a fixed order: regional formats,
 * connection, user row, password, stop flag, operator context, password rehash, login context and
 * last the remembered input. A step that fails tells the user and returns, which leaves the dialog
 * open for another try. The exceptions are a failed rehash, which is just logged, and changed
 * formats, which reject the dialog.
 */
#include "client/shell/Tfm_Login.h"

#include "common/ConnectSettings.h"
#include "common/Msg.h"
#include "common/OperatorContext.h"
#include "common/PasswordHash.h"
#include "platform/RegionalFormats.h"
#include "common/TSecurity.h"
#include "common/Tfm_Connet.h"
#include "client/framework/Tfm_DM.h"
#include "common/Log.h"
#include "client/shell/SignInBook.h"
#include "client/masterdata/UserBook.h"

#include <QScopeGuard>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString kSysSet = QStringLiteral("SysSet");
const QString kShortDate = QStringLiteral("yyyy-MM-dd");
const QString kLongDate = QStringLiteral("yyyy'年'M'月'd'日'");
const QString kTime = QStringLiteral("HH:mm:ss");
}  // namespace

Tfm_Login::Tfm_Login(Tfm_DM& dm, const QString& iniPath, QWidget* parent)
    : Tfm_BaseForm(parent), m_dm(dm), m_iniPath(iniPath) {
    setObjectName(QStringLiteral("fm_Login"));
    setWindowTitle(QStringLiteral("登录系统"));
    setKeyNavigation(false);

    auto* welcome = new QLabel(QStringLiteral("欢迎使用景辕车辆管理系统"), this);
    welcome->setObjectName(QStringLiteral("lbl_Welcome"));
    QFont f = welcome->font();
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    welcome->setFont(f);
    welcome->setStyleSheet(QStringLiteral("color: #1d4f91;"));
    auto* version = new QLabel(QStringLiteral("Ver26.1"), this);
    version->setObjectName(QStringLiteral("lbl_Version"));
    version->setAlignment(Qt::AlignRight);

    edt_Code = new QLineEdit(this);
    edt_Code->setObjectName(QStringLiteral("edt_Code"));
    edt_PWD = new QLineEdit(this);
    edt_PWD->setObjectName(QStringLiteral("edt_PWD"));
    edt_PWD->setEchoMode(QLineEdit::Password);
    for (QLineEdit* e : {edt_Code, edt_PWD})
        e->setStyleSheet(QStringLiteral("QLineEdit { background: white; } QLineEdit:disabled { background: white; }"));
    chk_PWD = new QCheckBox(QStringLiteral(" 是否保存密码"), this);
    chk_PWD->setObjectName(QStringLiteral("chk_PWD"));
    sbtnLogin = new QPushButton(QStringLiteral("登录"), this);
    sbtnLogin->setObjectName(QStringLiteral("sbtnLogin"));
    sbtnCancel = new QPushButton(QStringLiteral("取消"), this);
    sbtnCancel->setObjectName(QStringLiteral("sbtnCancel"));
    btn_Connect = new QToolButton(this);
    btn_Connect->setObjectName(QStringLiteral("btn_Connect"));
    btn_Connect->setText(QStringLiteral("…"));
    btn_Connect->setToolTip(QStringLiteral("连接参数"));

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("用户名："), this), 0, 0);
    grid->addWidget(edt_Code, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("密   码："), this), 1, 0);
    grid->addWidget(edt_PWD, 1, 1);
    grid->addWidget(chk_PWD, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btn_Connect);
    buttons->addStretch();
    buttons->addWidget(sbtnLogin);
    buttons->addWidget(sbtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(welcome, 0, Qt::AlignHCenter);
    layout->addWidget(version);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    setMinimumWidth(400);

    // Remembered user and password.
    IniFile ini(m_iniPath);
    // These are the keys that remember() writes after a successful sign-in.
    edt_Code->setText(ini.readString(kSysSet, QStringLiteral("UserName")).trimmed());
    chk_PWD->setChecked(ini.readBool(kSysSet, QStringLiteral("PWDFlag"), false));
    if (chk_PWD->isChecked())
        edt_PWD->setText(TSecurity().Decrypt(ini.readString(kSysSet, QStringLiteral("UserPWD"))));

    onEnter(edt_Code, [this] { edt_PWD->setFocus(); });
    onEnter(edt_PWD, [this] { login(); });
    connect(sbtnLogin, &QPushButton::clicked, this, &Tfm_Login::login);
    connect(sbtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The dialog works on the same ini file, and connectDatabase() loads that file anew at each
    // attempt, so settings saved there count from the next press of the login button.
    connect(btn_Connect, &QToolButton::clicked, this, [this] {
        Tfm_Connet dlg(Tfm_Connet::Mode::Client, m_iniPath, this);
        dlg.exec();
    });
}

// Shared end of the failing steps. A null focus means that no input field is to blame, as with a
// lost connection; the focus then stays where it is.
void Tfm_Login::fail(const QString& text, QWidget* focus) {
    Msg::info(text);
    if (focus)
        focus->setFocus();
}

// Returns true when the sign-in may go on. The short date and the time are compared; a differing
// long date alone passes, though all three are written once one of the compared two differs.
bool Tfm_Login::checkRegionalFormats() {
    const RegionalFormats::Formats f = RegionalFormats::current();
    if (f.shortDate == kShortDate && f.time == kTime)
        return true;
    RegionalFormats::write({kShortDate, kLongDate, kTime});
    Msg::info(QStringLiteral("修改系统日期时间格式成功,请重新运行软件!"));
    // Set before the signal and reject(), so that a slot, or the code that runs after the dialog,
    // already reads terminateRequested() as true.
    m_terminate = true;
    emit terminateApplication();
    reject();
    return false;
}

bool Tfm_Login::connectDatabase() {
    // Each attempt starts from a closed connection, because the settings may have changed since
    // the last one and a retry must not go on with the old database.
    m_dm.connection().close();
    IniFile ini(m_iniPath);
    const ConnectSettings s = ConnectSettings::load(ini);
    m_dm.changeSession([&](Session& session) {
        session.QueryLength = ini.readInteger(kSysSet, QStringLiteral("QuerySL"), 1);
        session.QueryUnit = ini.readInteger(kSysSet, QStringLiteral("QueryDW"), 1);
    });
    setWindowTitle(QStringLiteral("登录系统 ") + s.serverName.trimmed());
    // How long a save waits for a record another workstation is changing (seconds, 0: no limit).
    m_dm.connection().setLockWait(ini.readInteger(kSysSet, QStringLiteral("LockWait"), db::Connection::kDefaultLockWaitSeconds));
    try {
        m_dm.connection().open(s.params(m_iniPath));
    } catch (const db::DbError& e) {
        Log::dbFailure(lcUi(), e);
        fail(QStringLiteral("对不起,连接数据库失败!"), nullptr);
        return false;
    }
    return true;
}

// Looks the user up by the trimmed, upper-case input, so "ab1 " is searched as "AB1". An empty
// result means that there is no such user, which has its own message apart from a failed read.
bool Tfm_Login::findUser(QVariantMap& row) {
    const QString typed = edt_Code->text().trimmed().toUpper();
    QVariantMap found;
    try {
        found = SignIn::findUser(m_dm.connection(), typed);
    } catch (const db::DbError& e) {
        Log::dbFailure(lcUi(), e);
        fail(QStringLiteral("对不起,读取用户表失败!"), edt_Code);
        return false;
    }
    if (found.isEmpty()) {
        fail(QStringLiteral("对不起,该用户不存在!"), edt_Code);
        return false;
    }
    // Columns already present in row win over those just read. login() passes an empty map, so
    // there it receives all of them.
    for (auto it = found.cbegin(); it != found.cend(); ++it)
        if (!row.contains(it.key()))
            row.insert(it.key(), it.value());
    return true;
}

bool Tfm_Login::loadContext(const QVariantMap& row) {
    const QString code = row.value(QStringLiteral("CODE")).toString().trimmed();
    // What is read is kept also when a later read fails, as far as it got.
    Session context = m_dm.session();
    // The guard writes the working copy back on every way out, early returns included. It has to
    // be declared after context, since it refers to it and must run before context is destroyed.
    const auto keep = qScopeGuard([&] { m_dm.setSession(context); });
    context.UserCode = code;
    // A code that reads ADMIN in any case gets the fixed name admin; other users show their
    // trimmed NAME column.
    context.UserName = code.toUpper() == QStringLiteral("ADMIN") ? QStringLiteral("admin")
                                                               : row.value(QStringLiteral("NAME")).toString().trimmed();
    context.UserSex = row.value(QStringLiteral("SEX")).toString().trimmed();
    // A NULL department becomes an empty text, because toLongLong() would turn it into 0, which
    // looks like an id.
    context.UserDeptID = row.value(QStringLiteral("DEPTID")).isNull() ? QString() : QString::number(row.value(QStringLiteral("DEPTID")).toLongLong());
    context.UserDeptName = row.value(QStringLiteral("DEPTNAME")).toString().trimmed();
    context.IsAdmin = row.value(QStringLiteral("ADMIN")).toInt() == 1;

    db::Connection& con = m_dm.connection();
    try {
        context.CompanyName = SignIn::companyName(con);
    } catch (const db::DbError& e) {
        Log::dbFailure(lcUi(), e);
        fail(QStringLiteral("对不起,读取公司信息失败!"), nullptr);
        return false;
    }
    try {
        const SignIn::Settings settings = SignIn::settings(con);
        context.CommissionRate = settings.commissionRate;
        context.GPSWebAddress = settings.gpsWebAddress;
    } catch (const db::DbError& e) {
        Log::dbFailure(lcUi(), e);
        fail(QStringLiteral("对不起,读取系统参数表失败!"), nullptr);
        return false;
    }
    bool anyFleet = false;
    try {
        anyFleet = SignIn::anyFleet(con);
    } catch (const db::DbError& e) {
        Log::dbFailure(lcUi(), e);
        fail(QStringLiteral("对不起,读取字典表失败!"), nullptr);
        return false;
    }
    // With no fleet defined there is nothing to restrict by: the filter is ALL for everybody and
    // the grants are not read.
    if (!anyFleet) {
        context.FleetFilter = QStringLiteral("ALL");
        return true;
    }
    try {
        // FleetFilter ends in one of three forms: ALL for an administrator, an empty text for a
        // user without grants, or a bracketed list, so that keys 3 and 7 give (3,7). The grants
        // are read for an administrator too, so a failure here stops that sign-in as well.
        const QStringList keys = Users::fleetsOf(con, code);
        if (context.IsAdmin)
            context.FleetFilter = QStringLiteral("ALL");
        else
            context.FleetFilter = keys.isEmpty() ? QString() : u'(' + keys.join(u',') + u')';
    } catch (const db::DbError& e) {
        Log::dbFailure(lcUi(), e);
        fail(QStringLiteral("对不起,读取车队授权表失败!"), nullptr);
        return false;
    }
    return true;
}

// Runs after the other steps have succeeded, so a mistyped name is not stored. The name is kept as
// typed and not replaced by the CODE found, so a user who signs in by initials sees the initials
// again.
void Tfm_Login::remember() {
    IniFile ini(m_iniPath);
    ini.writeString(kSysSet, QStringLiteral("UserName"), edt_Code->text().trimmed());
    ini.writeBool(kSysSet, QStringLiteral("PWDFlag"), chk_PWD->isChecked());
    if (chk_PWD->isChecked())
        ini.writeString(kSysSet, QStringLiteral("UserPWD"), TSecurity().Encrypt(PasswordHash::normalise(edt_PWD->text())));
}

void Tfm_Login::login() {
    if (!checkRegionalFormats())
        return;
    if (!connectDatabase())
        return;
    // Tested after the connection, so with an unreachable server even an empty name reports the
    // connection failure.
    if (edt_Code->text().trimmed().isEmpty()) {
        fail(QStringLiteral("对不起,用户名不能为空!"), edt_Code);
        return;
    }
    QVariantMap row;
    if (!findUser(row))
        return;
    const QString stored = row.value(QStringLiteral("PWD")).toString();
    // Checked before STOP, so a wrong password on a stopped account gives the password message and
    // not the one about the account.
    if (!PasswordHash::verify(stored, edt_PWD->text())) {
        fail(QStringLiteral("对不起,密码错误!"), edt_PWD);
        return;
    }
    if (row.value(QStringLiteral("STOP")).toInt() == 1) {
        fail(QStringLiteral("对不起,该用户已停用!"), edt_Code);
        return;
    }
    // From here on the database's operation log names this user at this workstation.
    try {
        // Takes the CODE column and not the typed text, which may have been a name or initials.
        OperatorContext::set(m_dm.connection(), row.value(QStringLiteral("CODE")).toString().trimmed());
    } catch (const db::DbError& e) {
        Log::dbFailure(lcUi(), e);
        fail(QStringLiteral("对不起,连接数据库失败!"), nullptr);
        return;
    }
    // An older enciphered password becomes a salted hash at its first use.
    if (PasswordHash::needsRehash(stored)) {
        try {
            // The new hash can be made at this point because the plain password is at hand and has
            // just been verified; AUTOID picks the row.
            SignIn::storePasswordHash(m_dm.connection(), row.value(QStringLiteral("AUTOID")), PasswordHash::make(edt_PWD->text()));
        } catch (const db::DbError& e) {
            Log::dbFailure(lcUi(), e);
            // The sign-in does not depend on it; the next one tries again.
        }
    }
    // On failure the connection stays open and the dialog waits; the next attempt closes it and
    // starts afresh.
    if (!loadContext(row))
        return;
    remember();
    accept();
}
