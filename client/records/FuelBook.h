#pragma once
#include <QDate>
#include <QString>
#include <QVariant>

#include <optional>

namespace db {
class Connection;
}

// The statements of the fuel and charging editor (TJYGL) apart from its window. A vehicle's
// records are read newest key first down its own index; the date only filters them
// (DTDATE+0 keeps the engine from scanning the date index as well). Each throws db::DbError.
namespace Fuel {

// The fuel card (YCODE) and charging card (DCODE) kept with the vehicle, trimmed.
struct VehicleCards {
    QString fuel, charge;
};
VehicleCards vehicleCards(db::Connection& con, const QVariant& car);
// The kind (0 fuel, 1 charging) of the vehicle's latest record up to `date`; nullopt for none.
std::optional<int> latestKind(db::Connection& con, const QVariant& car, const QDate& date);
// The reading (JYLC) of the vehicle's latest record of `kind` up to `date`; nullopt for none.
std::optional<QVariant> lastReading(db::Connection& con, const QVariant& car, const QDate& date, int kind);
// The vehicle's initial reading (TCAR.INITLC).
QVariant initialReading(db::Connection& con, const QVariant& car);
// The price of the latest record of a fuel grade; nullopt when the grade has none.
std::optional<QVariant> lastPrice(db::Connection& con, const QString& grade);
// A fuel or charging card as a payment needs it; nullopt for an unknown card.
struct Card {
    bool stopped = false;
    QVariant balance;
    int kind = 0;  // 0 fuel, 1 charging
};
std::optional<Card> card(db::Connection& con, const QString& code);

}  // namespace Fuel
