#pragma once
#include "client/framework/Tfm_BaseOperate.h"

class QComboBox;

// What the two message-queue lists share (text messages and push notices): rows of a queue
// table by creation date, a search text over the queue's text columns, a status box, the
// add button as " 新 建 " and the edit button as " 重 发 ", which puts the selected rows back
// into the waiting state in one transaction.
class MessageQueueList : public Tfm_BaseOperate {
    Q_OBJECT
public:
    QLineEdit* edt_Search;
    QComboBox* cmb_State;

    // " 重 发 ".
    void resend();

    // The status texts of SENDFLAG 0, 1, 2 (an empty flag counts as waiting).
    static const QStringList& stateTexts();

protected:
    // `searchLabel` names the search text ("号码或消息："); `dateColumn` the creation time.
    MessageQueueList(const QString& searchLabel, const QString& dateColumn, QWidget* parent);

    // The columns the search text looks in.
    virtual QStringList searchColumns() const = 0;
    // The queue's re-send rule for one row (inside the command's transaction).
    virtual void resendRow(const QVariant& key) = 0;

    db::SqlWhere panelConditions() const override;
    QString dateColumn() const override { return m_dateColumn; }
    bool hasVehicle() const override { return false; }
    void applyListMode() override;

private:
    QString m_dateColumn;
};
