#pragma once
#include "Tfm_BaseList.h"

class DateBox;
class QLineEdit;
class QToolButton;
class Tfm_BaseFilter;

// A business-record list: rows limited to a date range (by default DefaultStartDate up to
// today), a plate box, the fleet condition on the vehicle (joined as B), and a query dialog.
class Tfm_BaseOperate : public Tfm_BaseList {
    Q_OBJECT
public:
    explicit Tfm_BaseOperate(QWidget* parent = nullptr);

    QLineEdit* edt_CarNo;
    QToolButton* btn_CarNo;
    DateBox* dt_Begin;
    DateBox* dt_End;
    QWidget* pnl_Search;

    db::SqlWhere PanelFilter;
    db::SqlWhere DialogFilter;
    int DialogResult = 0;

    // "查询": the window's query dialog; OK replaces the panel's conditions by the dialog's.
    void openQueryDialog();
    // Enter in the plate box or its button: the dialog's conditions are dropped.
    void searchPlate();

protected:
    db::SqlWhere conditions() const override;
    // The panel's conditions: dates, plate, fleet (windows without a vehicle override).
    virtual db::SqlWhere panelConditions() const;
    virtual QString dateColumn() const { return QStringLiteral("A.DTDATE"); }
    virtual bool hasVehicle() const { return true; }
    // The window's query dialog (nullptr: none).
    virtual Tfm_BaseFilter* createQueryDialog() { return nullptr; }
    // The caption the query dialog carries ("费用管理").
    QString listCaption() const { return windowTitle(); }
    void applyListMode() override;
};
