#pragma once
#include "client/dispatch/RequestBook.h"
#include "client/framework/Tfm_BaseSingleEdit.h"

#include <optional>

class QCheckBox;
class QDateEdit;
class QLabel;
class QMenu;
class QTimeEdit;
class QToolButton;
class DateBox;

// "用车申请单": one vehicle request. The requester enters it (approval mode 0), a leader opens
// it to agree or refuse (1), or anyone looks at it (10, read-only, no navigation). Saving can
// queue a text message and push notices to the approvers (new or edited request) or to the
// requester (decision); the request and its notices are written in one transaction.
class Tfm_UseDJ : public Tfm_BaseSingleEdit {
    Q_OBJECT
public:
    enum Approval { Request = 0, Decide = 1, Look = 10 };

    explicit Tfm_UseDJ(QWidget* parent = nullptr);
    void applyOptions(const EditorOptions& options) override;

    int ApprovalMode = Request;

    QLabel* lbl_BillNo;
    QWidget* pnl_Stamp;  // the approval stamp, shown on an agreed request
    QToolButton* btn_Print;
    QMenu* mnu_Print;

    DateBox* useDate() const;
    QTimeEdit* useTime() const;
    QCheckBox* chk_SMS() const;
    QCheckBox* chk_Push() const;
    // The moment the leader agreed, as it will be saved.
    std::optional<QDateTime> pendingDispatchTime() const { return m_dispatchTime; }

    // "打单" (menu " 单据打印") and " 单据下载".
    void printRequest();
    void downloadTemplate();

protected:
    // ForVehicle means opened alone here: a request names no vehicle.
    bool fillsVehicle() const override { return false; }
    QString datasetName() const override { return QStringLiteral("dst_UseCarEdit"); }
    QList<FieldDef> fields() const override;
    void onNewRecord() override;
    void afterShow() override;
    void afterWalk() override { showRowState(); }
    void fieldEdited(const QString& column) override;
    void lookupCancelled(const QString& column) override;
    bool validate() override;
    void writeRecord(db::Connection& con) override;
    void showEvent(QShowEvent* e) override;

private:
    void showRowState();
    void showNumber();
    // The notices of this save, read before the transaction so that it holds its locks briefly.
    bool readRecipients();

    bool m_mayPickPerson = false;  // administrator or right 021015
    bool m_mayNotify = false;      // right 021014
    std::optional<QDateTime> m_dispatchTime;
    struct Decision {
        bool agreed = false;
        QString remark;
    } m_decision;  // the leader's decision as last shown
    QStringList m_phones;
    QList<Requests::Recipient> m_pushTo;
};
