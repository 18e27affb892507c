#pragma once
#include "client/boards/BoardQueries.h"
#include "client/framework/Tfm_BaseForm.h"

#include <optional>

class DateBox;
class IconListModel;
class ListModel;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QPushButton;
class QRadioButton;
class QSplitter;
class QTableView;
class QToolButton;
class QTreeWidget;
class RefreshTimer;
class ScrollingText;

// "车辆状态图": every vehicle of the fleet as an icon of its state, the drivers and their
// state, and the open vehicle requests; the three parts are read again on a timer. A right
// click on a vehicle offers the commands that fit its state (dispatch, return, fuel, workshop,
// fees, leave, vehicle record).
class Tfm_CarStatus : public Tfm_BaseForm {
    Q_OBJECT
public:
    explicit Tfm_CarStatus(QWidget* parent = nullptr);
    ~Tfm_CarStatus() override;

    // Vehicle filters.
    QButtonGroup* grp_Status;  // ids 0 " 全部", 1 " 可用", 2 " 出车", 3 " 维修", 4 " 其它(病事假)"
    QLineEdit* edt_LeaveType;
    QLineEdit* edt_Brand;
    QLineEdit* edt_Model;
    QLineEdit* edt_Dept;
    QLineEdit* edt_CarNo;
    QLineEdit* edt_Fleet;
    QTreeWidget* tv_Type;
    QComboBox* cmb_Sort;
    QCheckBox* chk_Reverse;
    // The picture and its figures.
    QListView* lv_Car;
    QLabel* lbl_Count;
    ScrollingText* lbl_Dept;
    QMenu* mnu_Car;
    // Drivers.
    QWidget* pnl_Driver;
    QButtonGroup* grp_DrvStatus;  // ids 0 "全部", 1 "空闲", 2 "出车", 3 "其它(病事假)"
    QLineEdit* edt_DrvLeaveType;
    QLineEdit* edt_Driver;
    QListView* lv_Driver;
    // Requests.
    QWidget* pnl_Request;
    DateBox* dt_Begin;
    DateBox* dt_End;
    QComboBox* cmb_State;
    QCheckBox* chk_ShowClosed;
    QPushButton* btn_Refresh;
    QPushButton* btn_Add;
    QPushButton* btn_Manage;
    QTableView* gd_Request;

    IconListModel* vehicles() const { return m_cars; }
    IconListModel* drivers() const { return m_drivers; }
    ListModel* requests() const { return m_requests; }
    RefreshTimer* refreshTimer() const { return m_timer; }

    Board::VehicleFilter vehicleFilter() const;
    Board::DriverFilter driverFilter() const;
    Board::RequestFilter requestFilter() const;

    // The three parts; `byTimer` reports a failure through the data module's shared timer
    // notice instead of the part's own message. False when the read failed.
    bool refreshVehicles(bool byTimer = false);
    bool refreshDrivers(bool byTimer = false);
    bool refreshRequests(bool byTimer = false);
    // One timer tick: the three parts while the database is open.
    bool tick();

    // Runs a vehicle command (Board::vehicleCommands) on the vehicle of a picture row.
    void runVehicleCommand(const QString& id, int row);
    // The context menu's items for the vehicle of a row, enabled by its state.
    void prepareMenu(int row);
    // The selected vehicle's tip (read when a vehicle is selected).
    QString tipOf(int row) const;
    void selectVehicle(int row);
    // Double-click on a request row (the grid's row).
    void openRequest(int row);
    void addRequest();
    void manageRequests();

    void tabActivated() override;
    void tabDeactivated() override;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    // In its tab the board is closed by the tab only (it has no exit button): Escape keeps it.
    void reject() override;

private:
    QWidget* buildVehicleFilters();
    QWidget* buildPicture();
    QWidget* buildDriverPanel();
    QWidget* buildRequestPanel();
    QLineEdit* chooserBox(const QString& name, const QString& listName, const QString& kind, bool stopped,
                          const std::function<void()>& changed, QWidget* parent, QToolButton** button = nullptr);
    void rebuildTypeTree();
    void fleetChosen();
    void refreshFigures(bool byTimer, const db::RowSet& picture);
    void buildTip(int row);
    void restoreSizes();
    void storeSizes();
    void readFailed(const QString& text, bool byTimer);

    IconListModel* m_cars;
    IconListModel* m_drivers;
    ListModel* m_requests;
    RefreshTimer* m_timer;
    QSplitter* m_main = nullptr;
    QSplitter* m_left = nullptr;
    QSplitter* m_driverSplit = nullptr;
    QSplitter* m_right = nullptr;
    QWidget* m_driverFilters = nullptr;
    std::optional<qint64> m_fleet;
    bool m_showDrivers = true;
    bool m_mayRequest = false;
    bool m_shown = false;
    bool m_updating = false;
    int m_menuRow = -1;
};
