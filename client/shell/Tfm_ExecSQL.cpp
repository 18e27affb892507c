/*
 * Builds a small dialog around one text box and sends the whole text to SqlConsole::run() on the
 * connection held by Tfm_DM. execute() is the slot that reaches the database; it ends in a success
 * or a failure message, and the dialog stays open with the text for another try.
 */
#include "client/shell/Tfm_ExecSQL.h"

#include "common/Msg.h"
#include "client/framework/Tfm_DM.h"
#include "client/shell/SystemRows.h"
#include "common/Log.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

Tfm_ExecSQL::Tfm_ExecSQL(QWidget* parent) : Tfm_BaseForm(parent), m_dm(Tfm_DM::instance()) {
    setObjectName(QStringLiteral("fm_ExecSQL"));
    setWindowTitle(QStringLiteral("SQL"));

    edt_SQL = new QPlainTextEdit(this);
    edt_SQL->setObjectName(QStringLiteral("edt_SQL"));
    QFont mono(QStringLiteral("Monospace"));
    // The style hint lets Qt fall back to a typewriter face where no family named Monospace is
    // installed.
    mono.setStyleHint(QFont::TypeWriter);
    edt_SQL->setFont(mono);
    btn_Exec = new QPushButton(QStringLiteral("执行(&S)"), this);
    btn_Exec->setObjectName(QStringLiteral("btn_Exec"));
    btn_Exit = new QPushButton(QStringLiteral("退出(&X)"), this);
    btn_Exit->setObjectName(QStringLiteral("btn_Exit"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btn_Exec);
    buttons->addWidget(btn_Exit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(edt_SQL);
    layout->addLayout(buttons);
    resize(640, 400);

    connect(btn_Exec, &QPushButton::clicked, this, &Tfm_ExecSQL::execute);
    connect(btn_Exit, &QPushButton::clicked, this, &QDialog::reject);
}

void Tfm_ExecSQL::execute() {
    // Running what the administrator typed is the purpose of this console.
    try {
        SqlConsole::run(m_dm.connection(), edt_SQL->toPlainText());
    } catch (const db::DbError& e) {
        // The statement is the user's own text: only the server's answer is logged.
        Log::dbFailure(lcUi(), db::DbError(e.message(), e.sqlCode(), e.gdsCode()));
        Msg::info(QStringLiteral("对不起,执行失败失败!\r") + e.message());
        // Without this return the success message would follow the failure message.
        return;
    }
    Msg::info(QStringLiteral("执行成功!"));
}
