#pragma once
#include "client/framework/Tfm_BaseList.h"

class DateBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class Tfm_BaseFilter;

// A business-record list: rows limited to a date range (by default DefaultStartDate up to
// today), a plate box, the fleet condition on the vehicle (joined as B), and a query dialog.
class Tfm_BaseOperate : public Tfm_BaseList {
    Q_OBJECT
public:
    explicit Tfm_BaseOperate(QWidget* parent = nullptr);

    QLabel* lbl_CarNo;
    QLineEdit* edt_CarNo;
    QToolButton* btn_CarNo;
    DateBox* dt_Begin;
    DateBox* dt_End;
    QLabel* lbl_Date;  // "查询：" before the dates
    QWidget* pnl_Search;

    db::SqlWhere PanelFilter;
    db::SqlWhere DialogFilter;
    int DialogResult = 0;

    // "查询": the window's query dialog; OK replaces the panel's conditions by the dialog's.
    void openQueryDialog();
    // Enter in the plate box or its button: the dialog's conditions are dropped.
    void searchPlate();

    // What a kind of record puts into the panel: the caption before the dates ("交费日期："),
    // the text box's caption and the column it searches (the plate "B.CODE" by default; leave
    // is found by the driver's name), and the column that carries the fleet ("B.SSCD" by
    // default: the vehicle's; leave: the driver's "D.SSCD").
    void setDateLabel(const QString& text);
    void setSearchBox(const QString& label, const QString& column);
    void setFleetColumn(const QString& column) { m_fleetColumn = column; }
    // "批量导入" in the add button's drop-down: opens the import window `className` modally
    // (it checks its own rights; the list is not reloaded afterwards).
    void addImport(const QString& className, const QString& caption);
    // A box of the panel whose change reloads the list at once.
    void addQuickBox(const QString& label, QComboBox* box);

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
    // Lists over records without a vehicle drop the plate box.
    void hidePlate();
    // A search item of the window's own after the dates (with its label when not empty).
    void addSearchItem(const QString& label, QWidget* item);

private:
    QString m_searchColumn = QStringLiteral("B.CODE");
    QString m_fleetColumn = QStringLiteral("B.SSCD");
};
