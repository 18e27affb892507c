#include "Tfm_ETCCZJL.h"

#include "DateBox.h"
#include "Msg.h"
#include "TextWidth.h"
#include "Tfm_DM.h"

#include <QLineEdit>

Tfm_ETCCZJL::Tfm_ETCCZJL(QWidget* parent) : Tfm_TopUpList(parent) {
    setObjectName(QStringLiteral("fm_ETCCZJL"));
    setWindowTitle(QStringLiteral("ETC充值"));
    RightCode = QStringLiteral("0513");
    ReportCode = QStringLiteral("02012");
}

QList<ListColumn> Tfm_ETCCZJL::listColumns() const {
    ListColumn code{QStringLiteral("CODE"), QStringLiteral("ETC卡号"), {}, ListColumn::Count, QStringLiteral("记录数：0")};
    code.width = 120;
    ListColumn amount{QStringLiteral("FSE"), QStringLiteral("充值金额"), QStringLiteral("0.##"), ListColumn::Sum,
                      QStringLiteral("0.00")};
    return {code,
            {QStringLiteral("OPTDATE"), QStringLiteral("充值日期"), {}, ListColumn::NoFooter, {}, false, 90},
            amount,
            {QStringLiteral("MEMO"), QStringLiteral("备注"), {}, ListColumn::NoFooter, {}, false, 200},
            {QStringLiteral("OPTNAME"), QStringLiteral("操作员")}};
}

db::SqlWhere Tfm_ETCCZJL::conditions() const {
    db::SqlWhere w = dateCondition();
    w.add(db::SqlWhere::containing(QStringLiteral("A.CODE"), edt_Value->text().trimmed()));
    return w;
}

Tfm_ETCCZJLEdit::Tfm_ETCCZJLEdit(QWidget* parent) : Tfm_TopUpEdit(QStringLiteral("TETC"), QStringLiteral("fm_ETC"), parent) {
    setObjectName(QStringLiteral("fm_ETCCZJLEdit"));
    setWindowTitle(QStringLiteral("ETC充值"));
    addRow(QStringLiteral("ETC 卡号："), edt_Code, true);
    addRow(QStringLiteral("充值日期："), dt_JYDate, true);
    addRow(QStringLiteral("充前余额："), edt_YE, false);
    addRow(QStringLiteral("充值金额："), edt_FSE, true);
    addRow(QStringLiteral("备    注："), edt_MEMO, false);
    finishLayout();
    TextWidth::limit(edt_MEMO, TextWidth::ofColumn(QStringLiteral("TETCCZJL"), QStringLiteral("MEMO")));
}

void Tfm_ETCCZJLEdit::topUp() {
    if (edt_Code->isModified()) {
        edt_Code->setModified(false);
        if (resolveCard(edt_Code))
            checkCard();
    }
    const QString code = edt_Code->text().trimmed();
    if (code.isEmpty()) {
        Msg::info(QStringLiteral("对不起,ETC卡号不能为空!"));
        edt_Code->setFocus();
        return;
    }
    if (!dt_JYDate->date().isValid()) {
        Msg::info(QStringLiteral("对不起,充值日期不能为空!"));
        dt_JYDate->setFocus();
        return;
    }
    const db::Decimal fse = amount();
    if (fse.isZero()) {
        Msg::info(QStringLiteral("对不起,充值金额不能为空或零!"));
        edt_FSE->setFocus();
        return;
    }
    db::Connection& con = Tfm_DM::instance().sql_Con;
    db::RowSet card;
    try {
        card = con.select(QStringLiteral("SELECT STOP FROM TETC WHERE CODE=?"), {code});
    } catch (const db::DbError&) {
        Msg::info(QStringLiteral("对不起,读取数据表失败!"));
        return;
    }
    if (card.isEmpty()) {
        Msg::info(QStringLiteral("对不起,该卡号不存在!"));
        return;
    }
    if (card.value(0, 0).toInt() == 1) {
        Msg::info(QStringLiteral("对不起,该卡号已停用!"));
        return;
    }
    if (!Msg::ask(QStringLiteral("请确认是否充值")))
        return;
    try {
        con.execute(QStringLiteral("INSERT INTO TETCCZJL (CODE,FSE,MEMO,OPTNAME,OPTDATE) VALUES (?,?,?,?,?)"),
                    {code, QVariant::fromValue(fse), edt_MEMO->text().trimmed(), Tfm_DM::instance().UserName.trimmed(),
                     dt_JYDate->date()});
    } catch (const db::DbError&) {
        Msg::info(QStringLiteral("对不起,充值失败!"));
        return;
    }
    finishTopUp(code);
}
