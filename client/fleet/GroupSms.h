#pragma once
#include "db/RowSet.h"
#include "client/framework/SmsQueue.h"
#include "client/framework/Tfm_BaseForm.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// One message template turned into one queued message per ticked row of the caller's rows
// (cds_CL). The caller checks the right and that a row is ticked; "保存(&S)" queues the batch
// and keeps the template in Config.ini; "退出(&X)" leaves without either.
class GroupSmsWindow : public Tfm_BaseForm, public SmsQueue::RowsInput {
    Q_OBJECT
public:
    db::RowSet cds_CL;
    void setRows(const db::RowSet& rows) override { cds_CL = rows; }

    QLabel* lbl_Hint;
    QPlainTextEdit* edt_SMS;
    QPushButton* btn_Save;
    QPushButton* btn_Exit;

    void save();
    // The settings key of the template (may depend on the caption).
    virtual QString templateKey() const = 0;

protected:
    explicit GroupSmsWindow(QWidget* parent);
    // Placed between the message box and the buttons (the recipient choice).
    void setChoice(QWidget* choice);
    // Whether the window may queue now (the recipient choice); tells the user why not.
    virtual bool ready() { return true; }
    virtual QString tickColumn() const = 0;
    // Reads what a ticked row's number and message need, inside the batch's transaction,
    // before numberOf and messageFor are asked for that row (a failed read ends the batch).
    virtual void readRow(SmsQueue::Batch& batch, int row) {
        Q_UNUSED(batch);
        Q_UNUSED(row);
    }
    virtual QString numberOf(int row) const = 0;
    // The trimmed template with the window's placeholders replaced for one row.
    virtual QString messageFor(const QString& text, int row) const = 0;
    QString rowText(int row, const QString& column) const;

    void showEvent(QShowEvent* e) override;

private:
    bool m_loaded = false;
    class QVBoxLayout* m_layout;
};

// "车辆档案[短信群发]": to the driver or the owner of each ticked vehicle.
class Tfm_CarSMS : public GroupSmsWindow {
    Q_OBJECT
public:
    explicit Tfm_CarSMS(QWidget* parent = nullptr);
    QGroupBox* rdo_SMS;
    // -1 none, 0 " 给驾驶员发送", 1 " 给车主发送".
    int recipient() const;
    void setRecipient(int index);
    QString templateKey() const override { return QStringLiteral("CarSMS"); }

protected:
    bool ready() override;
    QString tickColumn() const override { return QStringLiteral("SMS"); }
    QString numberOf(int row) const override;
    QString messageFor(const QString& text, int row) const override;

private:
    QButtonGroup* m_choice;
};

// "职员信息[短信群发]": to each ticked member of staff; under the caption
// "驾照到期提醒[短信群发]" to each ticked driver of the licence reminder.
class Tfm_DriverSMS : public GroupSmsWindow {
    Q_OBJECT
public:
    explicit Tfm_DriverSMS(QWidget* parent = nullptr);
    // "DriverSMS" while the caption mentions the licence ("驾照"), otherwise "DriverSMS2".
    QString templateKey() const override;

protected:
    // SMS when the rows have it (staff register), otherwise EDTCHECK (licence rows).
    QString tickColumn() const override;
    QString numberOf(int row) const override { return rowText(row, QStringLiteral("MOBILE")); }
    QString messageFor(const QString& text, int row) const override;
};
