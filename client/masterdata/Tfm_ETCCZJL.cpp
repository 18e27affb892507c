/*
 * Lists the top-ups of ETC cards and records new ones. The list is filtered by date and by part of
 * the card number. The editor lays out boxes inherited from Tfm_TopUpEdit, and topUp() runs the
 * checks in turn, stopping at the first that fails, before it hands the complete entry to CardBook
 * through recordTopUp().
 */
#include "client/masterdata/Tfm_ETCCZJL.h"

#include "client/framework/DateBox.h"
#include "common/Msg.h"
#include "client/framework/TextWidth.h"
#include "client/framework/Tfm_DM.h"
#include "client/masterdata/CardBook.h"
#include "schema/Columns.h"

#include <QLineEdit>

Tfm_ETCCZJL::Tfm_ETCCZJL(QWidget* parent) : Tfm_TopUpList(parent) {
    setObjectName(QStringLiteral("fm_ETCCZJL"));
    setWindowTitle(QStringLiteral("ETC充值"));
    RightCode = QStringLiteral("0513");
    ReportCode = QStringLiteral("02012");
}

QList<ListColumn> Tfm_ETCCZJL::listColumns() const {
    using C = ListColumn;
    return {C::text(col::TETCCZJL::CODE, QStringLiteral("ETC卡号")).width(120).count(QStringLiteral("记录数：0")),
            C::text(col::TETCCZJL::OPTDATE, QStringLiteral("充值日期")).width(90),
            C::number(col::TETCCZJL::FSE, QStringLiteral("充值金额"), QStringLiteral("0.##")).sum(QStringLiteral("0.00")),
            C::text(col::TETCCZJL::MEMO, QStringLiteral("备注")).width(200),
            C::text(col::TETCCZJL::OPTNAME, QStringLiteral("操作员"))};
}

// Builds the whole filter from the date range and the search text, without calling the inherited
// conditions(). The text matches anywhere in the card number, so 123 finds 99123 as well as 12345.
db::SqlWhere Tfm_ETCCZJL::conditions() const {
    db::SqlWhere w = dateCondition();
    w.add(db::SqlWhere::containing(QStringLiteral("A.CODE"), edt_Value->text().trimmed()));
    return w;
}

Tfm_ETCCZJLEdit::Tfm_ETCCZJLEdit(QWidget* parent) : Tfm_TopUpEdit(QStringLiteral("TETC"), QStringLiteral("fm_ETC"), parent) {
    setObjectName(QStringLiteral("fm_ETCCZJLEdit"));
    setWindowTitle(QStringLiteral("ETC充值"));
    // The rows passed true are the ones topUp() insists on: card number, date and amount. The
    // balance before the top-up and the memo are optional as far as the checks go.
    addRow(QStringLiteral("ETC 卡号："), edt_Code, true);
    addRow(QStringLiteral("充值日期："), dt_JYDate, true);
    addRow(QStringLiteral("充前余额："), edt_YE, false);
    addRow(QStringLiteral("充值金额："), edt_FSE, true);
    addRow(QStringLiteral("备    注："), edt_MEMO, false);
    finishLayout();
    TextWidth::limit(edt_MEMO, TextWidth::ofColumn(QStringLiteral("TETCCZJL"), col::TETCCZJL::MEMO));
}

// Nothing is recorded unless every check passes. settleCode() comes first because the checks after
// it read the card number.
void Tfm_ETCCZJLEdit::topUp() {
    settleCode();
    if (!checkCodeAndDate(QStringLiteral("对不起,ETC卡号不能为空!")))
        return;
    const std::optional<db::Decimal> fse = checkedAmount();
    if (!fse)
        return;
    const QString code = edt_Code->text().trimmed();
    // Looks the card up again just before recording, so a number that does not exist or a card
    // marked as stopped ends here.
    if (!readCard(QStringLiteral("STOP"), code, QStringLiteral("对不起,该卡号不存在!"), QStringLiteral("对不起,该卡号已停用!")))
        return;
    const CardBook::TopUp t{code, *fse, edt_MEMO->text().trimmed(), Tfm_DM::instance().session().UserName.trimmed(), dt_JYDate->date()};
    // The lambda holds t by reference, so it has to run before topUp() returns and must not be
    // kept for later.
    recordTopUp([&](db::Connection& con) { CardBook::topUpEtcCard(con, t); }, code);
}
