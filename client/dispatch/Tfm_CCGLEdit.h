#pragma once
#include "client/dispatch/TripBook.h"
#include "client/framework/Tfm_BaseSingleEdit.h"
#include "schema/Columns.h"

class QCheckBox;
class QMenu;
class QPushButton;
class QTimeEdit;
class QToolButton;
class DateBox;

// "出车登记": a vehicle leaves. One dispatch is one row of TCCGL; the return registration later
// completes the same row. A new dispatch refuses a vehicle that is not available and a reading
// below the vehicle's last one, may serve an agreed request, and can queue text messages and
// push notices to the passenger and the driver: the trip and its notices are written in one
// transaction that re-checks vehicle, request and reading under a lock.
// Opened alone for a vehicle (ForVehicle, VehiclePlate, RecordKey = the vehicle's key) the
// vehicle is fixed.
class Tfm_CCGLEdit : public Tfm_BaseSingleEdit {
    Q_OBJECT
public:
    explicit Tfm_CCGLEdit(QWidget* parent = nullptr);

    QCheckBox* chk_SMSYCR;
    QCheckBox* chk_TSYCR;
    QCheckBox* chk_SMSSJ;
    QCheckBox* chk_TSSJ;
    QPushButton* btn_ResendYCR;
    QPushButton* btn_RepushYCR;
    QPushButton* btn_ResendSJ;
    QPushButton* btn_RepushSJ;
    QToolButton* btn_Print;
    QMenu* mnu_Print;

    DateBox* outDate() const;
    QTimeEdit* outTime() const;
    DateBox* backDate() const;
    QTimeEdit* backTime() const;

    // "重发": the message window for the passenger or the driver, with a copy of the row.
    void resendPassenger() { resend(QStringLiteral("Tfm_CCSMSYCR")); }
    void resendDriver() { resend(QStringLiteral("Tfm_CCSMSSJ")); }
    // "重推": one push notice at once.
    void repushPassenger();
    void repushDriver();
    // "打单" (menu " 单据打印") and " 单据下载".
    void printSlip();
    void downloadTemplate();

protected:
    QString datasetName() const override { return QStringLiteral("dst_CCGLEdit"); }
    QList<FieldDef> fields() const override;
    FieldDef chooserOf(const FieldDef& declared) const override;
    bool looksUp(const QString& column) const override { return column != col::TCCGL::SXRY; }
    void onNewRecord() override;
    void afterShow() override;
    void afterWalk() override { showTimes(); }
    void afterSave() override;
    void fieldEdited(const QString& column) override;
    bool validate() override;
    void writeRecord(db::Connection& con) override;
    void done(int r) override;

private:
    bool isVip() const;
    Trips::Trip trip() const;
    void showTimes();
    // The vehicle field was set: availability, default driver and reading (while adding).
    void vehicleChosen();
    // The vehicle and the driver it filled are emptied.
    void clearVehicle();
    void companionsTyped(const QString& shown);
    void takeRequest();
    // The four notices of a new dispatch, read before the transaction.
    bool prepareNotices();
    void writeDispatchTimes();
    void resend(const QString& windowClass);
    void storeBoxes();

    bool m_mayNotify = false;  // right 020114
    QString m_companions;      // SXRY before the staff chooser appends a name
    QList<SmsQueue::Message> m_sms;
    QList<PushQueue::Notice> m_push;
};
