#pragma once
#include "client/dispatch/RequestBook.h"
#include "client/framework/Tfm_BaseOperate.h"

class QCheckBox;
class QComboBox;

// "用车申请单管理": the vehicle requests and the commands that move them on — entry, the
// leader's decision, cancelling a dispatch, closing and reopening, deleting. As a chooser it
// offers the agreed, open requests not yet dispatched.
class Tfm_UseDJList : public Tfm_BaseOperate {
    Q_OBJECT
public:
    explicit Tfm_UseDJList(QWidget* parent = nullptr);

    QComboBox* cmb_Status;
    QCheckBox* chk_ShowClosed;
    QToolButton* btn_Manage;

    // The commands of "管理".
    void approve();
    void cancelDispatch();
    void closeRequest();
    void reopenRequest();

    // The text colour of a refused request (red 218, green 86, blue 38).
    static QColor refusedColour() { return QColor(218, 86, 38); }

protected:
    QString datasetName() const override { return QStringLiteral("dst_UseCar"); }
    QList<ListColumn> listColumns() const override;
    QString editorClass() const override { return QStringLiteral("Tfm_UseDJ"); }
    QString dateColumn() const override { return QStringLiteral("A.MKDATE"); }
    bool hasVehicle() const override { return false; }
    db::SqlWhere panelConditions() const override;
    void prepareEditor(Tfm_BaseSingleEdit* editor) override;
    bool beforeEdit() override;
    bool CheckBeforeDelete(const QList<int>& rows) override;
    void applyListMode() override;
    void beforeFirstLoad() override;
    void saveWindowSettings() override;

private:
    // The focused request as it is in the database now; nullopt after a message.
    std::optional<Requests::State> currentState();
    bool isOwner(const Requests::State& s) const;
    // Reloads and returns to the request that was focused.
    void reloadAt(const QVariant& key);
    // "关闭申请" (true) and "打开申请" (false).
    void setClosed(bool close);

    int m_approvalMode = 0;
};
