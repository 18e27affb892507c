#pragma once
#include "db/RowSet.h"
#include "client/framework/SmsQueue.h"
#include "client/framework/Tfm_BaseForm.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The text message of a saved dispatch, edited and queued at once: the template with its
// placeholders is also kept (Config.ini, SysSet) as the default of the next dispatch. The dispatch
// window hands over a copy of its row. Two windows of one family: to the passenger
// (Tfm_CCSMSYCR) and to the driver (Tfm_CCSMSSJ).
class Tfm_CCSMS : public Tfm_BaseForm, public SmsQueue::RowsInput {
    Q_OBJECT
public:
    void setRows(const db::RowSet& rows) override { m_row = rows; }

    QPlainTextEdit* edt_Memo;
    QLabel* lbl_Help1;
    QLabel* lbl_Help2;
    QPushButton* btn_Save;
    QPushButton* btn_Exit;

    // "保存(&S)": queue the filled text and keep the template.
    void save();

protected:
    enum Recipient { Passenger, Driver };
    Tfm_CCSMS(Recipient to, QWidget* parent);
    void showEvent(QShowEvent* e) override;

private:
    QString templateKey() const;
    void produce(SmsQueue::Batch& batch);
    QString text(const char* column) const;

    Recipient m_to;
    db::RowSet m_row;
    bool m_shown = false;
};

// "出车时短信通知用车人".
class Tfm_CCSMSYCR : public Tfm_CCSMS {
    Q_OBJECT
public:
    explicit Tfm_CCSMSYCR(QWidget* parent = nullptr) : Tfm_CCSMS(Passenger, parent) {}
};

// "出车时短信通知驾驶员".
class Tfm_CCSMSSJ : public Tfm_CCSMS {
    Q_OBJECT
public:
    explicit Tfm_CCSMSSJ(QWidget* parent = nullptr) : Tfm_CCSMS(Driver, parent) {}
};
