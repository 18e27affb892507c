#pragma once
#include "client/boards/AnalyticsBook.h"
#include "client/framework/Tfm_BaseForm.h"
#include "db/RowSet.h"

#include <QList>

#include <array>

class ChartView;
class DateBox;
class ListModel;
struct ListColumn;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QToolButton;

// "车辆分析": fuel economy (with the fill-ups that look wrong), cost per kilometre and the
// services projected from how much each vehicle is driven, for a date range, a fleet and a
// department within the user's fleets. Every page prints through its template (04031–04033)
// and exports its grid to Excel. All figures come from Analytics (the book).
class Tfm_Analytics : public Tfm_BaseForm {
    Q_OBJECT
public:
    explicit Tfm_Analytics(QWidget* parent = nullptr);
    ~Tfm_Analytics() override;

    enum Page { FuelPage = 0, CostPage = 1, ServicePage = 2 };

    DateBox* edt_From;
    DateBox* edt_To;
    QLineEdit* edt_CD;    // fleet, chosen with btn_CD, emptied with btn_CDClear
    QToolButton* btn_CD;
    QToolButton* btn_CDClear;
    QLineEdit* edt_Dept;  // department, chosen with btn_Dept
    QToolButton* btn_Dept;
    QToolButton* btn_DeptClear;
    QPushButton* btn_Query;   // "查询(&Q)"
    QPushButton* btn_Print;   // "打印(&P)"
    QPushButton* btn_Export;  // "导出(&E)"
    QPushButton* btn_Exit;    // "退出(&X)"
    QTabWidget* tab_Pages;    // "油耗分析", "费用分析", "保养预测"

    QLabel* lbl_FuelHint;
    QTableView* gd_Fuel;
    QTableView* gd_Anomaly;
    QTableView* gd_Driver;
    QTabWidget* tab_FuelDetail;  // "异常记录", "油耗趋势", "驾驶员对比"
    ChartView* cht_Trend = nullptr;  // made when the page is first shown
    QLabel* lbl_KmRule;
    QComboBox* cmb_Group;  // 按车辆, 按车型, 按部门, 按月份
    QTableView* gd_Cost;
    QLabel* lbl_ServiceHint;
    QTableView* gd_Service;

    ListModel* fuelModel() const { return m_fuel; }
    ListModel* anomalyModel() const { return m_anomaly; }
    ListModel* driverModel() const { return m_driver; }
    ListModel* costModel() const { return m_cost; }
    ListModel* serviceModel() const { return m_service; }

    // The filter as the boxes hold it (dates unchecked).
    Analytics::Filter filter() const;
    void setFleet(qint64 key, const QString& name);
    void setDepartment(qint64 key, const QString& name);
    // "查询": takes the filter and reads the page shown (the others when they are shown); false
    // (after a message) when the dates are refused or a read failed.
    bool load();
    // The grid "导出" writes: the page's grid (on the fuel page the one last clicked).
    QTableView* exportGrid() const;
    // "打印(&P)" and "导出(&E)" of the page shown; export writes to `path` (asked when empty).
    void print();
    bool exportPage(QString path = QString());
    // Opens the fuel record of an anomaly row in the fuel editor.
    void openAnomaly(int row);
    // The trend chart's option for the vehicle row shown (empty without one).
    QByteArray trendOption() const { return m_trendOption; }
    int thresholdPercent() const { return m_threshold; }
    int leadDays() const { return m_leadDays; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    QWidget* makeFuelPage();
    QWidget* makeCostPage();
    QWidget* makeServicePage();
    void chooseFleet();
    void chooseDepartment();
    bool showPage(int page);  // reads the page when the query is newer than it
    void loadFuel();          // the pages' reads (db::DbError)
    void loadCosts();
    void loadServices();
    void showCosts();         // the grouping changed
    void showTrend();
    QString reportCode() const;

    ListModel* m_fuel;
    ListModel* m_anomaly;
    ListModel* m_driver;
    ListModel* m_cost;
    ListModel* m_service;
    QList<Analytics::VehicleEconomy> m_vehicles;
    QByteArray m_trendOption;
    qint64 m_fleetKey = 0;
    qint64 m_deptKey = 0;
    int m_threshold = Analytics::kDefaultThresholdPercent;
    int m_leadDays = 7;
    bool m_loaded = false;
    Analytics::Filter m_queried;  // the filter of the last query (no dates before the first)
    bool hasQuery() const { return m_queried.from.isValid(); }
    std::array<bool, 3> m_stale{};  // per page: read before the last query
    QTableView* m_fuelGrid = nullptr;
};
