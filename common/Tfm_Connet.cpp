/*
 * Edits the database connection settings in an ini file. The constructor builds the form and fills
 * it from the file; save() checks the fields, in backup mode tries a real connection, and only
 * then writes. An empty server name stands for a local database file, which the check box shows
 * and sets. The dialog is accepted only after a successful write, so an accepted result means the
 * settings are on disk.
 */
#include "common/Tfm_Connet.h"

#include "common/ConnectSettings.h"
#include "common/Msg.h"
#include "common/Log.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

Tfm_Connet::Tfm_Connet(Mode mode, const QString& iniPath, QWidget* parent)
    : QDialog(parent), m_mode(mode), m_iniPath(iniPath) {
    setObjectName(QStringLiteral("fm_Connet"));
    setWindowTitle(QStringLiteral("连接参数设置"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* grid = new QGridLayout;
    // Returns the edit so that each member can be set; the object names let code find the widgets
    // by name.
    auto addRow = [&](int row, const QString& label, const QString& name) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(name);
        grid->addWidget(new QLabel(label, this), row, 0);
        grid->addWidget(edit, row, 1);
        return edit;
    };
    edt_ServerName = addRow(0, QStringLiteral("服 务 器 IP："), QStringLiteral("edt_ServerName"));
    edt_UserName = addRow(1, QStringLiteral("数据库.用户："), QStringLiteral("edt_UserName"));
    edt_PWD = addRow(2, QStringLiteral("用 户 密 码："), QStringLiteral("edt_PWD"));
    edt_PWD->setEchoMode(QLineEdit::Password);
    edt_DBAlias = addRow(3, QStringLiteral("数据库.别名："), QStringLiteral("edt_DBAlias"));
    btn_DBFile = new QPushButton(QStringLiteral("…"), this);
    btn_DBFile->setObjectName(QStringLiteral("btn_DBFile"));
    btn_DBFile->setFixedWidth(32);
    grid->addWidget(btn_DBFile, 3, 2);
    chk_Embedded = new QCheckBox(QStringLiteral("本机数据库文件(不经服务器)"), this);
    chk_Embedded->setObjectName(QStringLiteral("chk_Embedded"));
    grid->addWidget(chk_Embedded, 4, 1);
    auto* note = new QLabel(QStringLiteral("提示：用户密码区别大小写，请注意！"), this);
    note->setStyleSheet(QStringLiteral("color: #b00000;"));

    auto* save = new QPushButton(QStringLiteral("保存(&S)"), this);
    save->setObjectName(QStringLiteral("btn_Save"));
    auto* quit = new QPushButton(QStringLiteral("退出(&X)"), this);
    quit->setObjectName(QStringLiteral("btn_Exit"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(quit);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(note);
    layout->addLayout(buttons);
    setMinimumWidth(380);

    // Must follow the creation of the fields it fills.
    const ConnectSettings s = ConnectSettings::load(IniFile(m_iniPath));
    edt_ServerName->setText(s.serverName);
    edt_UserName->setText(s.userName);
    edt_PWD->setText(s.password);
    edt_DBAlias->setText(s.dbAlias);
    // The mode is not read as a setting of its own but derived: no server with a database named
    // means a local file. With both empty, as in a new file, the box stays clear and a server is
    // asked for.
    chk_Embedded->setChecked(s.serverName.trimmed().isEmpty() && !s.dbAlias.trimmed().isEmpty());
    // Only disables the server field, so a typed address is still there when the box is cleared
    // again.
    auto showMode = [this] {
        const bool embedded = chk_Embedded->isChecked();
        edt_ServerName->setEnabled(!embedded);
        btn_DBFile->setVisible(embedded);
    };
    // Called once by hand, because the signal is connected after the box got its first state.
    showMode();
    connect(chk_Embedded, &QCheckBox::toggled, this, showMode);
    // The current path is passed as the starting point; cancelling returns an empty string and
    // leaves the field alone.
    connect(btn_DBFile, &QPushButton::clicked, this, [this] {
        const QString file = Msg::openFile(QStringLiteral("选择数据库文件"), edt_DBAlias->text().trimmed(),
                                           QStringLiteral("FB数据库文件 (*.fdb);;所有文件 (*)"));
        if (!file.isEmpty())
            edt_DBAlias->setText(file);
    });

    connect(save, &QPushButton::clicked, this, &Tfm_Connet::save);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
}

void Tfm_Connet::save() {
    ConnectSettings s;
    // Trimming also applies to the password, so spaces around it are lost.
    s.serverName = edt_ServerName->text().trimmed();
    s.userName = edt_UserName->text().trimmed();
    s.password = edt_PWD->text().trimmed();
    s.dbAlias = edt_DBAlias->text().trimmed();
    if (chk_Embedded->isChecked()) {
        // Clears only the copy to be saved; the field keeps its text if a later check fails.
        s.serverName.clear();  // the embedded engine opens the file itself
    } else if (s.serverName.isEmpty()) {
        Msg::info(QStringLiteral("对不起,服务器IP不能为空!"));
        return;
    }
    if (s.userName.isEmpty()) {
        Msg::info(QStringLiteral("对不起,数据库用户不能为空!"));
        return;
    }
    if (s.dbAlias.isEmpty()) {
        Msg::info(QStringLiteral("对不起,数据库别名不能为空!"));
        return;
    }
    // Tested before anything is written, so a failed connection leaves the file unchanged and the
    // dialog open. Other modes save without trying.
    if (m_mode == Mode::Backup) {
        try {
            db::Connection test;
            test.open(s.params(m_iniPath));
            test.close();
        } catch (const db::DbError& e) {
            Msg::failed(QStringLiteral("对不起,连接数据库失败!"), e, lcUi());
            return;
        }
    }
    IniFile ini(m_iniPath);
    // On failure the dialog stays open with the entries, so the user can try again.
    if (!s.save(ini)) {
        Msg::info(QStringLiteral("对不起,写配置文件失败!"));
        return;
    }
    Msg::info(QStringLiteral("设置成功!"));
    accept();
}
