#pragma once
#include "client/boards/DashboardStats.h"

#include "db/Decimal.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <optional>
#include <QSize>
#include <QString>

// The chart pages of the home page: the ECharts options of the three charts (JSON) and the
// HTML page that draws one option with the chart library.
namespace ChartPages {

// "车辆状态": 可用, 出车, 维保, 其它 as a ring.
QByteArray vehiclePie(const Dashboard::FleetCounts& c);
// "司机状态": 空闲, 出车, 其它 as a pie.
QByteArray driverPie(const Dashboard::FleetCounts& c);
// "最近7天车辆的支出收入情况": costs and income per day.
QByteArray costBars(const Dashboard::Series& s);

// "车辆分析": one vehicle's consumption per fill-up (a line; `labels` the fill-ups' dates),
// with its rated figure and its type's median as flat lines (empty where unknown).
QByteArray consumptionTrend(const QString& title, const QStringList& labels, const QList<db::Decimal>& values,
                            const std::optional<db::Decimal>& rated, const std::optional<db::Decimal>& median);

// An XHTML page with the library file `libraryName` (beside the page), a chart area of
// `size` pixels that follows the window, and the chart made with `option`. The page keeps the
// chart in the global `chart`; `update(option)` puts new data into it.
QByteArray page(const QString& libraryName, const QSize& size, const QByteArray& option);

}  // namespace ChartPages
