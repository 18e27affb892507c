#pragma once
#include <QColor>
#include <QPixmap>
#include <QString>

// The pictures of the status board, drawn by the program: a car for each vehicle state and a
// person for each driver state, in the state's colour with a small sign, so that the states
// are told apart by shape as well as by colour. The colours are those of the home page's
// charts.
namespace StatusIcons {

// Vehicle states: 0 "可用", 1 "出车", 2 "维修", 3 any other status ("其它").
int vehicleImage(const QString& status);
// The state a status counts as for pictures and commands ("可用", "出车", "维修", "其它").
QString vehicleState(const QString& status);
// Driver states: 0 "空闲", 1 "出车", 2 any other status ("其它").
int driverImage(const QString& status);

QColor vehicleColour(int image);
QColor driverColour(int image);

QPixmap vehicle(int image, int size = 52);
QPixmap driver(int image, int size = 36);

}  // namespace StatusIcons
