#pragma once
#include "client/boards/DashboardStats.h"

#include <QByteArray>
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

// An XHTML page with the library file `libraryName` (beside the page), a chart area of
// `size` pixels that follows the window, and the chart made with `option`. The page keeps the
// chart in the global `chart`; `update(option)` puts new data into it.
QByteArray page(const QString& libraryName, const QSize& size, const QByteArray& option);

}  // namespace ChartPages
