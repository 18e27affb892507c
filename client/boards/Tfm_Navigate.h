#pragma once
#include "client/boards/DashboardStats.h"
#include "client/framework/Tfm_BaseForm.h"

#include <QHash>
#include <QTimer>

class ChartView;
class QLabel;
class QPushButton;
class QTableWidget;
class RefreshTimer;
class StatTile;

// "主窗体", the home tab: the fleet's vehicles and drivers by state with two pie charts, the
// items falling due within the days ahead, the requests and trips of today, this week or this
// month, the costs and income of the last seven days as bars, and a scrolling list of the
// vehicles out. Statistics are read again on a timer; the list scrolls on its own timer. The
// figures and charts are shown to holders of right 0604; anybody else sees the background
// picture only. The tab cannot be closed.
class Tfm_Navigate : public Tfm_BaseForm {
    Q_OBJECT
public:
    explicit Tfm_Navigate(QWidget* parent = nullptr);
    ~Tfm_Navigate() override;

    QWidget* pnl_Board;
    QLabel* pnl_Picture;
    QLabel* lbl_NoteDays;  // "提前7天提醒"
    QPushButton* btn_RefreshAll;
    QPushButton* btn_Today;
    QPushButton* btn_Week;
    QPushButton* btn_Month;
    QTableWidget* gd_Out;
    ChartView* web_Car;
    ChartView* web_Drv;
    ChartView* web_Bar;

    // A counter by its caption ("可用", "年检到期", "已申请", "出车次数" …); the vehicle and
    // driver counters share captions and are named by group: "车辆:可用", "司机:空闲".
    StatTile* tile(const QString& key) const;
    QString tileText(const QString& key) const;

    const Dashboard::FleetCounts& counts() const { return m_counts; }
    const Dashboard::Series& series() const { return m_series; }
    const Dashboard::Figures& figures() const { return m_figures; }
    Dashboard::Period period() const { return m_period; }
    bool isBoardShown() const { return m_allowed; }
    bool chartsReady() const;
    RefreshTimer* statisticsTimer() const { return m_stats; }
    QTimer* scrollTimer() { return &m_scroll; }
    // Starts the charts shortly after the counters are shown (never without the right).
    QTimer* chartStartTimer() { return &m_chartStart; }

    // One statistics tick (counts, due items, seven days, period figures, charts). False when
    // a read failed.
    bool statisticsTick(bool byTimer = false);
    // The period buttons.
    void selectPeriod(Dashboard::Period p);
    // One step of the list of vehicles out (reloads an empty list or one at its end).
    void scrollTick();
    // "全屏数据刷新".
    void refreshAll();
    void toggleScrolling();

    void tabActivated() override;
    void tabDeactivated() override;
    void pauseAnimation() override;
    void resumeAnimation() override;
    void loadThemePicture(const QString& file) override;

signals:
    // All three charts have loaded their pages and show the latest figures.
    void chartsShown();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    // Escape does not close the home tab either.
    void reject() override {}
    void resizeEvent(QResizeEvent* e) override;

private:
    QWidget* buildBoard();
    QWidget* vehicleCard();
    QWidget* driverCard();
    QWidget* dueCard();
    QWidget* usageCard();
    QWidget* outCard();
    QWidget* chartCard();
    bool readCounts(bool byTimer);
    bool readDue(bool byTimer);
    bool readSeries(bool byTimer);
    bool readFigures(bool byTimer);
    void showCounts();
    void showFigures();
    void showCharts();
    void loadOut(bool byTimer);
    void failed(const QString& text, bool byTimer);
    void showPicture();

    bool m_allowed = false;
    bool m_shown = false;
    bool m_chartsStarted = false;
    int m_noteDays = 7;
    QString m_picture;
    Dashboard::Period m_period = Dashboard::Period::Today;
    Dashboard::FleetCounts m_counts;
    Dashboard::Series m_series;
    Dashboard::Figures m_figures;
    QHash<QString, StatTile*> m_tiles;
    RefreshTimer* m_stats;
    QTimer m_scroll;
    QTimer m_chartStart;
    bool m_reload = false;
    bool m_scrollPaused = false;
    int m_outRows = 0;
};
