#pragma once
#include "client/framework/LocalSettings.h"
#include "db/Decimal.h"
#include "db/SqlWhere.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace db {
class Connection;
}

// "车辆分析": fuel economy with its anomalies, cost per kilometre and service dates projected
// from mileage. Every statement of the window is here; the figures are worked out in decimals
// (never floating point), and a figure that would divide by an empty or zero distance is left
// empty.
//
// Readings. A fill-up (TJYGL) carries the odometer reading JYLC; a fill-up's quantity (ACOUNT:
// litres, or kWh when YDFLAG = 1) is what the vehicle used since the previous fill-up of the
// same energy, so its segment is the distance from the previous reading to its own. Fuel and
// charging are two chains of their own and never mixed. A fill-up without a reading has no
// segment (the next one is measured from the last reading known).
namespace Analytics {

enum Energy { Fuel = 0, Charge = 1 };

// Window filters. `fleet` is the user's fleet scope on B.SSCD (Tfm_DM::FleetCondition
// ("B.SSCD")); `fleetKey`/`deptKey` the fleet and the department chosen (0 = all).
struct Filter {
    QDate from;
    QDate to;  // inclusive
    db::SqlWhere fleet;
    qint64 fleetKey = 0;
    qint64 deptKey = 0;
};
// The vehicle condition (B is TCAR) of a filter: scope, fleet, department.
db::SqlWhere vehicleCondition(const Filter& f);

// --- 油耗分析 -------------------------------------------------------------------------------
enum class AnomalyKind {
    Deviation,  // consumption since the previous fill-up off the vehicle's rolling median
    Backwards,  // a reading lower than the previous one
    Largest,    // more than the vehicle has ever taken before
    SameDay,    // a second fill-up on the same day
};
QString anomalyText(AnomalyKind kind);

// The rolling median: the last kRollingWindow consumptions of the vehicle (same energy) before
// the fill-up, once there are at least kMinHistory of them, read from the range and the
// kLookbackMonths before it; "ever taken" is judged over the vehicle's whole history of that energy once it
// has kLargestHistory earlier fill-ups, and only when the fill-up exceeds the largest of them
// by more than kLargestMarginPercent.
constexpr int kRollingWindow = 5;
constexpr int kLookbackMonths = 3;
constexpr int kMinHistory = 3;
// Six earlier fill-ups: a vehicle's first ones are often short top-ups, and the first long run
// after them would otherwise look like a fill-up larger than any it could take.
constexpr int kLargestHistory = 6;
constexpr int kLargestMarginPercent = 10;
constexpr int kDefaultThresholdPercent = LocalSettings::kDefaultAnomalyPercent;

struct Anomaly {
    qint64 key = 0;  // TJYGL.AUTOID, opened in the fuel editor
    qint64 car = 0;
    QString carNo;
    int energy = Fuel;
    QDate date;
    db::Decimal amount;
    std::optional<db::Decimal> reading;
    std::optional<db::Decimal> per100;  // consumption of its segment
    std::optional<db::Decimal> median;  // the rolling median it was compared with
    AnomalyKind kind = AnomalyKind::Deviation;
    QString detail;  // what was found, for the list
};

struct TrendPoint {
    QDate date;
    db::Decimal per100;
};

struct VehicleEconomy {
    qint64 car = 0;
    QString carNo;
    qint64 typeId = 0;
    QString typeName;
    int energy = Fuel;
    db::Decimal quantity;  // every fill-up in the range (litres or kWh)
    db::Decimal distance;  // the segments of fill-ups in the range
    db::Decimal measured;  // the quantity of those segments
    std::optional<db::Decimal> per100;
    std::optional<db::Decimal> rated;        // TCAR.YH
    std::optional<db::Decimal> vsRated;      // percent above (+) or below (-) the rated figure
    std::optional<db::Decimal> typeMedian;   // median per100 of the type's vehicles (same energy)
    std::optional<db::Decimal> vsType;       // percent against it
    bool backwards = false;                  // readings went back: left out of every average
    int anomalies = 0;
    QList<TrendPoint> trend;                 // consumption of each segment in the range
};

// A driver's figure on one vehicle type: their returned trips' distance in the range on the
// type's vehicles with a consumption, and the quantity those kilometres took at each vehicle's
// own consumption; per100 = quantity × 100 / distance.
struct DriverEconomy {
    qint64 typeId = 0;
    QString typeName;
    int energy = Fuel;
    qint64 driver = 0;
    QString driverName;
    db::Decimal distance;
    db::Decimal quantity;
    std::optional<db::Decimal> per100;
    std::optional<db::Decimal> vsType;
};

struct FuelEconomy {
    QList<VehicleEconomy> vehicles;  // by plate, fuel before charging
    QList<Anomaly> anomalies;        // by date, plate
    QList<DriverEconomy> drivers;    // by type, energy, per100
};

// The statements the page runs (vehicles, fill-ups, trips, the fill-ups before), with their values.
QList<db::SqlWhere> fuelStatements(const Filter& f);
FuelEconomy fuelEconomy(db::Connection& con, const Filter& f, int thresholdPercent = kDefaultThresholdPercent);

// --- 费用分析 -------------------------------------------------------------------------------
enum CostColumn { CostFuel, CostMaintenance, CostFees, CostInsurance, CostInspections, CostAccidents, CostViolations,
                  CostTolls, CostSubsidies, kCostColumns };
QStringList costCaptions();  // one per CostColumn
enum class Grouping { Vehicle, Type, Department, Month };
enum class KmSource { None, Trips, Fuel, Both };

struct CostRow {
    QString label;
    std::array<db::Decimal, kCostColumns> costs{};
    db::Decimal total;
    db::Decimal income;
    db::Decimal km;
    KmSource source = KmSource::None;
    std::optional<db::Decimal> perKm;        // total / km
    std::optional<db::Decimal> incomePerKm;  // income / km
};
// The kilometres of a vehicle in a month: its returned trips (SCLC − CCLC) when it has any,
// otherwise its fuel and charging segments (a segment starts from the last reading of the
// range or of the kLookbackMonths before it); a row adds up its vehicles' months.
QString kmSourceRule();
QList<db::SqlWhere> costStatements(const Filter& f);
QList<CostRow> costs(db::Connection& con, const Filter& f, Grouping grouping);

// --- 保养预测 -------------------------------------------------------------------------------
constexpr int kForecastDays = 90;

struct ServiceForecast {
    qint64 key = 0;  // TWXGL.AUTOID
    qint64 car = 0;
    QString carNo;
    QString typeName;
    db::Decimal nextKm;            // XCBYLC
    std::optional<QDate> nextDate; // DQDATE
    db::Decimal reading;           // highest reading known (trips, fill-ups)
    std::optional<db::Decimal> perDay;  // (highest − lowest reading of the last 90 days) / 90
    std::optional<QDate> projected;     // today + remaining / perDay (rounded up); today when reached
    std::optional<QDate> due;           // the earlier of projected and nextDate
    bool withinLead = false;            // due by today + the reminder's days ahead
    bool overdue = false;               // due before today
};
// Each vehicle's latest routine service (FLAG 1, by visit date) not dealt with that names a
// next-service mileage, sorted by due date (those without one last), then plate.
QList<db::SqlWhere> forecastStatements(const Filter& f, const QDate& today);
QList<ServiceForecast> serviceForecast(db::Connection& con, const Filter& f, const QDate& today, int leadDays);

// Helpers the pages share (exposed for tests).
std::optional<db::Decimal> median(QList<db::Decimal> values, int places = 4);
std::optional<db::Decimal> percentAgainst(const db::Decimal& value, const db::Decimal& reference);

}  // namespace Analytics
