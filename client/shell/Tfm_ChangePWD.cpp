#include "client/shell/Tfm_ChangePWD.h"

#include "common/Msg.h"
#include "common/PasswordHash.h"
#include "client/framework/Tfm_DM.h"
#include "common/Log.h"
#include "client/shell/SignInBook.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

Tfm_ChangePWD::Tfm_ChangePWD(QWidget* parent) : Tfm_BaseForm(parent), m_dm(Tfm_DM::instance()) {
    setObjectName(QStringLiteral("fm_ChangePWD"));
    setWindowTitle(QStringLiteral("修改密码"));

    auto* grid = new QGridLayout;
    // Adds one labelled, masked field in the given grid row and returns it, so the caller can keep
    // it in its member.
    auto field = [&](int row, const QString& caption, const QString& name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->setEchoMode(QLineEdit::Password);
        grid->addWidget(new QLabel(caption, this), row, 0);
        grid->addWidget(e, row, 1);
        return e;
    };
    edt_OldPWD = field(0, QStringLiteral("旧 密 码："), QStringLiteral("edt_OldPWD"));
    edt_NewPWD = field(1, QStringLiteral("新 密 码："), QStringLiteral("edt_NewPWD"));
    edt_ConfirmPWD = field(2, QStringLiteral("密码确认："), QStringLiteral("edt_ConfirmPWD"));

    btn_OK = new QPushButton(QStringLiteral("确定(&O)"), this);
    btn_OK->setObjectName(QStringLiteral("btn_OK"));
    btn_Exit = new QPushButton(QStringLiteral("退出(&X)"), this);
    btn_Exit->setObjectName(QStringLiteral("btn_Exit"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btn_OK);
    buttons->addWidget(btn_Exit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    setMinimumWidth(320);

    connect(btn_OK, &QPushButton::clicked, this, &Tfm_ChangePWD::change);
    connect(btn_Exit, &QPushButton::clicked, this, &QDialog::reject);
}

void Tfm_ChangePWD::change() {
    const QString oldPwd = edt_OldPWD->text().trimmed();
    const QString newPwd = edt_NewPWD->text().trimmed();
    if (newPwd != edt_ConfirmPWD->text().trimmed()) {
        Msg::info(QStringLiteral("对不起,密码确认错误!"));
        edt_ConfirmPWD->setFocus();
        return;
    }
    const QString user = m_dm.session().UserCode.trimmed().toUpper();
    db::Connection& con = m_dm.connection();
    std::optional<QString> stored;
    try {
        stored = SignIn::passwordHash(con, user);
    } catch (const db::DbError& e) {
        Msg::failed(QStringLiteral("对不起,读取用户表失败!"), e, lcUi());
        return;
    }
    if (!stored) {
        Msg::info(QStringLiteral("对不起,该用户不存在!"));
        return;
    }
    // The stored value is a salted hash of the trimmed, upper-cased password.
    if (!PasswordHash::verify(*stored, oldPwd)) {
        Msg::info(QStringLiteral("对不起,旧密码错误!"));
        edt_OldPWD->setFocus();
        return;
    }
    if (!Msg::ask(QStringLiteral("请确认是否修改密码")))
        return;
    try {
        SignIn::changePasswordHash(con, user, PasswordHash::make(newPwd));
    } catch (const db::DbError& e) {
        Msg::failed(QStringLiteral("对不起,修改密码失败!"), e, lcUi());
        return;
    }
    Msg::info(QStringLiteral("修改密码成功!"));
    accept();
}
