/*
 * Builds the search panel and the re-send command that both queue windows use. The constructor
 * adds the search text and status box; their signals reload the list, and panelConditions turns
 * their contents into SQL conditions. A subclass supplies the columns to search and the rule for
 * re-sending one row, which resend calls for the selected rows between opening and committing one
 * transaction.
 */
#include "client/messaging/MessageQueueList.h"

#include "client/framework/DateBox.h"
#include "common/Msg.h"
#include "client/framework/Tfm_BaseFilter.h"
#include "client/framework/Tfm_DM.h"
#include "common/Log.h"
#include "db/Transaction.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

MessageQueueList::MessageQueueList(const QString& searchLabel, const QString& dateColumn, QWidget* parent)
    : Tfm_BaseOperate(parent), m_dateColumn(dateColumn) {
    hidePlate();
    lbl_Date->setText(QStringLiteral("创建日期："));

    edt_Search = new QLineEdit(pnl_Search);
    edt_Search->setObjectName(QStringLiteral("edt_Search"));
    edt_Search->setMinimumWidth(160);
    addSearchItem(searchLabel, edt_Search);
    cmb_State = new QComboBox(pnl_Search);
    cmb_State->setObjectName(QStringLiteral("cmb_State"));
    // The blank first entry stands for no status filter, and shifts the status texts to index 1
    // and up.
    cmb_State->addItem(QString());
    cmb_State->addItems(stateTexts());
    cmb_State->setMinimumWidth(72);
    addSearchItem(QStringLiteral("状态："), cmb_State);

    onEnter(edt_Search, [this] { LoadList(); });
    connect(cmb_State, &QComboBox::activated, this, [this] { LoadList(); });

    btn_Add->setText(QStringLiteral(" 新 建 "));
    btn_Edit->setText(QStringLiteral(" 重 发 "));
    // Drops the button's existing connections to this window, so that a click runs resend alone.
    // It must precede the connect below, which it would otherwise undo.
    disconnect(btn_Edit, nullptr, this, nullptr);
    connect(btn_Edit, &QToolButton::clicked, this, &MessageQueueList::resend);
}

// A text's position is its SENDFLAG number, so the order here must not change.
const QStringList& MessageQueueList::stateTexts() {
    static const QStringList texts = {QStringLiteral("待发"), QStringLiteral("成功"), QStringLiteral("失败")};
    return texts;
}

void MessageQueueList::applyListMode() {
    Tfm_BaseOperate::applyListMode();
    showButton(btn_Query, false);
    showButton(btn_Print, false);
}

db::SqlWhere MessageQueueList::panelConditions() const {
    db::SqlWhere w = Tfm_BaseFilter::dateRange(dateColumn(), dt_Begin->date(), dt_End->date());
    const QString text = edt_Search->text().trimmed();
    if (!text.isEmpty())
        w.add(db::SqlWhere::containingAny(searchColumns(), text));
    // "成功" sits at index 2 and so asks for flag 1. Through coalesce, "待发" (index 1, flag 0) also
    // finds rows whose flag is null.
    if (cmb_State->currentIndex() > 0)
        w.add(QStringLiteral(" AND coalesce(A.SENDFLAG,0)=?"), {cmb_State->currentIndex() - 1});
    return w;
}

void MessageQueueList::resend() {
    if (!checkRight(QStringLiteral("02")))
        return;
    if (rowCount() == 0) {
        Msg::info(QStringLiteral("对不起,当前无数据!"));
        return;
    }
    const QList<int> rows = selectedRows();  // the focused row when none is selected
    // The key is remembered, as a row number may point to another record after the reload.
    const QVariant current = keyOf(currentRow());
    if (!Msg::ask(QStringLiteral("请确认是否重发当前选中的［") + QString::number(rows.size()) + QStringLiteral("］条记录")))
        return;
    db::Connection& con = Tfm_DM::instance().connection();
    // Another write of this workstation holds a transaction: nothing is changed.
    if (con.inTransaction()) {
        LoadList();
        selectKey(current);
        return;
    }
    try {
        db::Transaction tx(con);
        // An exception from one row skips the commit for the whole selection.
        for (int r : rows)
            resendRow(keyOf(r));
        tx.commit();
    } catch (const db::DbError& e) {
        Log::dbFailure(lcDispatch(), e);
        Msg::info(QStringLiteral("对不起,写数据表失败\r\r") + e.message());
        return;
    } catch (...) {
        Msg::info(QStringLiteral("对不起,设置失败!"));
        return;
    }
    Msg::info(QStringLiteral("设置成功!"));
    LoadList();
    selectKey(current);
}
