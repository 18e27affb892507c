#pragma once
#include "db/RowSet.h"
#include "client/boards/DueSets.h"
#include "db/SqlWhere.h"
#include "client/framework/Tfm_BaseForm.h"

#include <QDate>
#include <QList>
#include <QString>

class ListModel;
class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTableView;
class QToolButton;

// "到期提醒": how many items of each kind fall due within the days ahead (inspections,
// insurance, periodic fees and income, routine services, driving-licence checks), and below the
// focused kind's items with a tick each. Ticked items are marked as dealt with ("处理(&S)") or
// handed to the kind's group-message window ("群 发"). The main window shows it modally.
class Tfm_Note : public Tfm_BaseForm {
    Q_OBJECT
public:
    explicit Tfm_Note(QWidget* parent = nullptr);

    QSpinBox* edt_days;
    QLineEdit* edt_CD;
    QToolButton* btn_CD;
    QLabel* lbl_Hint;
    QTableView* gd_Total;             // the kinds and their counts
    QStackedWidget* pnl_Detail;       // one grid per kind, the focused kind's shown
    QList<QTableView*> gd_Details;    // in the order of DueSets::names()
    QPushButton* btn_Deal;            // "处理(&S)"
    QToolButton* btn_SMS;             // "群 发" with its menu
    QAction* act_SMS;                 // "群 发"
    QAction* act_All;                 // "全 选"
    QAction* act_None;                // "全 消"
    QPushButton* btn_Print;           // "打印(&P)"
    QPushButton* btn_Export;          // "导出(&E)", disabled
    QPushButton* btn_Exit;            // "退出(&X)"

    // The date items must fall due by: today + the days ahead.
    QDate dueBy() const;
    // The fleet chosen in the box (empty for none).
    QString fleetKey() const { return m_fleetKey; }
    void setFleet(const QString& key, const QString& name);
    void clearFleet();
    // The fleet conditions on B: the chosen fleet, then the user's FleetFilter.
    db::SqlWhere fleetCondition() const;

    // The summary: the count of a kind ("年检到期"), -1 when not loaded.
    int countOf(const QString& type) const;
    QStringList types() const;  // the kinds in the summary's order
    // The focused kind (its DQTYPE) and its detail set name ("dst_DQMX_NJ").
    QString focusedType() const;
    QString focusedSet() const;
    void focusType(const QString& type);
    ListModel* detail(const QString& type) const;
    // Ticks a row of a kind's detail grid.
    void setTick(const QString& type, int row, bool on);

public slots:
    // Reads the summary and the six detail sets; stops at the first failure with its message.
    void load();
    void deal();          // "处理(&S)"
    void groupMessage();  // "群 发"
    void tickAll();       // "全 选"
    void tickNone();      // "全 消"
    void print();         // "打印(&P)": the focused kind's items (report 03001)

public:
    // The focused kind's items as the report lists them: tick, vehicle (driver), item, due date,
    // amount, partner (mobile), handler, remarks.
    db::RowSet printRows(const QString& set) const;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ListModel* m_total;
    QList<ListModel*> m_details;
    QString m_fleetKey;
    bool m_loaded = false;
    int kindIndex(const QString& type) const;
    void chooseFleet();
    void showFocusedDetail();
    QList<qint64> tickedKeys(int kind) const;
    void openLicenceEditor();
};
