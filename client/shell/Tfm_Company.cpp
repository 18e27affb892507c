#include "client/shell/Tfm_Company.h"

#include "common/Msg.h"
#include "client/framework/Tfm_DM.h"
#include "common/Log.h"
#include "client/shell/SystemRows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The same row that SignIn::companyName reads, so both have to keep the same code.
const QString kCompany = QStringLiteral("A999");  // the company name's row
}

Tfm_Company::Tfm_Company(QWidget* parent) : Tfm_BaseForm(parent), m_dm(Tfm_DM::instance()) {
    setObjectName(QStringLiteral("fm_Company"));
    setWindowTitle(QStringLiteral("单位信息"));

    edt_Name = new QLineEdit(this);
    edt_Name->setObjectName(QStringLiteral("edt_Name"));
    edt_Name->setMinimumWidth(300);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("单位名称："), this));
    nameRow->addWidget(edt_Name, 1);

    auto* noteTitle = new QLabel(QStringLiteral("提示："), this);
    auto* note = new QLabel(QStringLiteral("单位信息是指本单位信息，在打印报表时会用到。"), this);
    note->setWordWrap(true);
    for (QLabel* l : {noteTitle, note})
        l->setStyleSheet(QStringLiteral("color: #1d4f91;"));
    auto* noteRow = new QHBoxLayout;
    noteRow->addWidget(noteTitle, 0, Qt::AlignTop);
    noteRow->addWidget(note, 1);

    btn_Save = new QPushButton(QStringLiteral("保存(&S)"), this);
    btn_Save->setObjectName(QStringLiteral("btn_Save"));
    btn_Exit = new QPushButton(QStringLiteral("退出(&X)"), this);
    btn_Exit->setObjectName(QStringLiteral("btn_Exit"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btn_Save);
    buttons->addWidget(btn_Exit);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(nameRow);
    layout->addLayout(noteRow);
    layout->addLayout(buttons);

    connect(btn_Save, &QPushButton::clicked, this, &Tfm_Company::save);
    connect(btn_Exit, &QPushButton::clicked, this, &QDialog::reject);

    try {
        const QHash<QString, QString> rows = SystemRows::read(m_dm.connection(), {kCompany});
        if (rows.contains(kCompany))
            edt_Name->setText(rows.value(kCompany));
    } catch (const db::DbError& e) {
        Msg::failed(QStringLiteral("对不起,读取单位信息失败!"), e, lcUi());
    }
}

void Tfm_Company::save() {
    if (!m_dm.HasRight(m_dm.session().UserCode, QStringLiteral("050602"))) {
        Msg::info(QStringLiteral("对不起,您无该项操作权限!"));
        return;
    }
    db::Connection& con = m_dm.connection();
    bool exists = false;
    try {
        exists = SystemRows::read(con, {kCompany}).contains(kCompany);
    } catch (const db::DbError& e) {
        Msg::failed(QStringLiteral("对不起,读取单位信息失败!"), e, lcUi());
        return;
    }
    const QString name = edt_Name->text().trimmed();
    try {
        SystemRows::write(con, kCompany, name, exists);
    } catch (const db::DbError& e) {
        Msg::failed(QStringLiteral("对不起,更新单位信息失败!"), e, lcUi());
        return;
    }
    Msg::info(QStringLiteral("操作成功!"));
    accept();
}
