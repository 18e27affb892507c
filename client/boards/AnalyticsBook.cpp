/*
 * Computes three vehicle reports from the database: fuel economy with its anomalies, costs grouped
 * by vehicle, type, department or month, and a forecast of due services. Each report has one
 * function that builds its statements and one that runs them by position, so the order of the list
 * is a contract between the two. Fill-ups are sorted and passed to walk, whose distances the fuel
 * and cost reports share. Those two match records to vehicles in memory and drop records of
 * vehicles outside the filter. Nothing is kept between calls.
 */
#include "client/boards/AnalyticsBook.h"

#include "client/framework/Formats.h"
#include "db/Connection.h"
#include "db/RowSet.h"

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QSet>

#include <algorithm>

using db::Decimal;

namespace Analytics {
namespace {

const Decimal kHundred = Decimal::fromInt(100);

QDateTime startOf(const QDate& d) {
    return QDateTime(d, QTime(0, 0));
}

// Null counts as zero here, which suits sums; optDec keeps null apart where no value and zero mean
// different things.
Decimal dec(const db::RowSet& r, int row, int col) {
    return r.isNull(row, col) ? Decimal() : Formats::toDecimal(r.value(row, col));
}

std::optional<Decimal> optDec(const db::RowSet& r, int row, int col) {
    if (r.isNull(row, col))
        return std::nullopt;
    return Formats::toDecimal(r.value(row, col));
}

QDate dateOf(const QVariant& v) {
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return v.toDate();
}

// amount × 100 / distance at four places; empty for no distance.
std::optional<Decimal> per100Of(const Decimal& amount, const Decimal& distance) {
    // A zero distance cannot be divided by, and a negative one would give a negative consumption.
    // Example: 45.5 over 650 gives 4550 / 650 = 7.0000.
    if (distance <= Decimal())
        return std::nullopt;
    return (amount * kHundred).dividedBy(distance, 4);
}

// 2024-03-15 becomes 202403, the same number monthOf computes in SQL. The two must agree, or fuel
// money would land in other cells than the rest of the month's costs.
int yearMonth(const QDate& d) {
    return d.year() * 100 + d.month();
}

// --- fill-up chains ---------------------------------------------------------------------------

struct FillUp {
    qint64 key = 0;
    qint64 car = 0;
    int energy = Fuel;
    QDate date;
    Decimal amount;
    Decimal money;
    // readFillUps leaves this empty for a null, zero or negative reading, so walk never measures
    // from one.
    std::optional<Decimal> reading;
};

// What the chain says about one fill-up.
struct Link {
    std::optional<Decimal> distance;  // from the last reading known (none without a reading or going back)
    std::optional<Decimal> per100;
    std::optional<Decimal> median;
    bool backwards = false;
    bool sameDay = false;
    bool largest = false;
    bool deviates = false;
    Decimal largestBefore;
    Decimal previousReading;
};

// The fill-ups, ordered here by vehicle, energy, date, key (cheaper than by the server).
QList<FillUp> readFillUps(db::Connection& con, const db::SqlWhere& s) {
    // Columns are read by position, so this loop and the select list in fillUps must change
    // together.
    const db::RowSet r = con.select(s.text, s.params);
    QList<FillUp> out;
    out.reserve(r.rowCount());
    for (int i = 0; i < r.rowCount(); ++i) {
        FillUp f;
        f.key = r.value(i, 0).toLongLong();
        f.car = r.value(i, 1).toLongLong();
        // YDFLAG 1 is Charge and anything else Fuel. readHistory maps it the same way, since walk
        // looks histories up by this value.
        f.energy = r.value(i, 2).toInt() == 1 ? Charge : Fuel;
        f.date = dateOf(r.value(i, 3));
        f.amount = dec(r, i, 4);
        const std::optional<Decimal> reading = optDec(r, i, 5);
        if (reading && *reading > Decimal())
            f.reading = reading;
        f.money = dec(r, i, 6);
        out << f;
    }
    // walk takes a run of neighbours with equal car and energy as one chain, so this order is its
    // precondition. The key settles the order of fill-ups on the same day, which keeps the result
    // repeatable.
    std::sort(out.begin(), out.end(), [](const FillUp& a, const FillUp& b) {
        if (a.car != b.car)
            return a.car < b.car;
        if (a.energy != b.energy)
            return a.energy < b.energy;
        if (a.date != b.date)
            return a.date < b.date;
        return a.key < b.key;
    });
    return out;
}

// What a vehicle took before the fill-ups read: its largest fill-up and how many (per energy).
struct Before {
    Decimal largest;
    int count = 0;
};
using History = QHash<std::pair<qint64, int>, Before>;

// Walks each vehicle's chain of each energy: links[i] belongs to fills[i].
QList<Link> walk(const QList<FillUp>& fills, int thresholdPercent, const History& history = {}) {
    // Each pass of the outer loop takes one run of equal car and energy and starts afresh, so no
    // reading, date or median passes from one vehicle to the next. Unsorted fill-ups would break
    // into several short chains.
    QList<Link> links(fills.size());
    qsizetype start = 0;
    while (start < fills.size()) {
        qsizetype end = start;
        while (end < fills.size() && fills[end].car == fills[start].car && fills[end].energy == fills[start].energy)
            ++end;
        std::optional<Decimal> lastReading;
        QDate lastDate;
        // A pair without history yields an empty Before, with count 0. The history must end where
        // the fill-ups begin, or some would count twice in earlier.
        const Before before = history.value({fills[start].car, fills[start].energy});
        Decimal largest = before.largest;
        int earlier = before.count;
        bool first = true;
        QList<Decimal> recent;  // the last consumptions, oldest first
        for (qsizetype i = start; i < end; ++i) {
            const FillUp& f = fills[i];
            Link& l = links[i];
            l.sameDay = !first && f.date == lastDate;
            // Nothing is flagged until kLargestHistory fill-ups went before. The test multiplies
            // instead of dividing: with a margin of 10 percent and a largest of 50, an amount of
            // 56 gives 5600 > 5500 and is flagged, while 55 is not.
            l.largest = earlier >= kLargestHistory && f.amount * kHundred > largest * Decimal::fromInt(100 + kLargestMarginPercent);
            l.largestBefore = largest;
            if (f.reading) {
                // With readings 1000, 1500, 200, 700 the third goes backwards and gets no
                // distance, yet it becomes the new lastReading, so the fourth measures 500 instead
                // of being flagged as well.
                if (lastReading && *f.reading < *lastReading) {
                    l.backwards = true;
                    l.previousReading = *lastReading;
                } else if (lastReading) {
                    l.distance = *f.reading - *lastReading;
                    l.per100 = per100Of(f.amount, *l.distance);
                }
                lastReading = f.reading;
            }
            if (l.per100) {
                // The median is taken before this consumption joins recent, so a fill-up is judged
                // against its predecessors and cannot pull the median towards itself.
                if (recent.size() >= kMinHistory) {
                    l.median = median(recent);
                    if (l.median && *l.median > Decimal()) {
                        // With a median of 10, a consumption of 13 and a threshold of 25, 3 × 100
                        // = 300 exceeds 10 × 25 = 250, so it deviates; 12.5 gives exactly 250 and
                        // does not. Too low counts like too high.
                        Decimal off = *l.per100 - *l.median;
                        if (off < Decimal())
                            off = -off;
                        // off / median > threshold / 100, without dividing
                        l.deviates = off * kHundred > *l.median * Decimal::fromInt(thresholdPercent);
                    }
                }
                recent << *l.per100;
                if (recent.size() > kRollingWindow)
                    recent.removeFirst();
            }
            if (earlier == 0 || f.amount > largest)
                largest = f.amount;
            ++earlier;
            lastDate = f.date;
            first = false;
        }
        start = end;
    }
    return links;
}

// The join to the vehicle (B) where a condition on it needs one; without one the records are
// read alone (a record of a vehicle no longer there is left out when the vehicles are matched).
QString vehicleJoin(const Filter& f) {
    return vehicleCondition(f).isEmpty() ? QString() : QStringLiteral(" INNER JOIN TCAR B ON B.AUTOID=A.CARID");
}

// The largest fill-up and the number of fill-ups of each vehicle and energy before `before`.
db::SqlWhere fillUpHistory(const Filter& f, const QDate& before) {
    db::SqlWhere s(QStringLiteral("SELECT A.CARID,COALESCE(A.YDFLAG,0) YDFLAG,MAX(A.ACOUNT) LARGEST,COUNT(*) N FROM TJYGL A") +
                       vehicleJoin(f) + QStringLiteral(" WHERE A.DTDATE<?"),
                   {before});
    s.add(vehicleCondition(f));
    s.add(QStringLiteral(" GROUP BY 1,2"));
    return s;
}

History readHistory(db::Connection& con, const db::SqlWhere& s) {
    const db::RowSet r = con.select(s.text, s.params);
    History out;
    out.reserve(r.rowCount());
    for (int i = 0; i < r.rowCount(); ++i)
        out.insert({r.value(i, 0).toLongLong(), r.value(i, 1).toInt() == 1 ? Charge : Fuel},
                   Before{dec(r, i, 2), r.value(i, 3).toInt()});
    return out;
}

db::SqlWhere fillUps(const Filter& f, const QDate& from) {
    db::SqlWhere s(QStringLiteral("SELECT A.AUTOID,A.CARID,COALESCE(A.YDFLAG,0) YDFLAG,A.DTDATE,A.ACOUNT,A.JYLC,A.MONEY FROM TJYGL A") +
                       vehicleJoin(f) + QStringLiteral(" WHERE A.DTDATE BETWEEN ? AND ?"),
                   {from, f.to});
    s.add(vehicleCondition(f));
    return s;
}

QString percentText(const Decimal& v) {
    return Formats::number(v, QStringLiteral("0.0")) + QStringLiteral("%");
}

// The vehicles of the filter with their plate, type, department and rated consumption.
struct Vehicle {
    QString code;
    qint64 typeId = 0;
    QString typeName;
    qint64 deptId = 0;
    QString deptName;
    std::optional<Decimal> rated;
};

db::SqlWhere vehiclesStatement(const Filter& f) {
    db::SqlWhere s(QStringLiteral("SELECT B.AUTOID,B.CODE,B.LXID,C.NAME TYPENAME,B.YH,B.DEPTID,D.NAME DEPTNAME FROM TCAR B"
                                  " LEFT JOIN TDICTIONARY C ON C.AUTOID=B.LXID LEFT JOIN TDEPARTMENT D ON D.AUTOID=B.DEPTID"
                                  " WHERE 1=1"));
    s.add(vehicleCondition(f));
    return s;
}

QHash<qint64, Vehicle> readVehicles(db::Connection& con, const db::SqlWhere& s) {
    const db::RowSet r = con.select(s.text, s.params);
    QHash<qint64, Vehicle> out;
    out.reserve(r.rowCount());
    for (int i = 0; i < r.rowCount(); ++i) {
        Vehicle v;
        v.code = r.value(i, 1).toString();
        v.typeId = r.value(i, 2).toLongLong();
        v.typeName = r.value(i, 3).toString();
        const std::optional<Decimal> rated = optDec(r, i, 4);
        if (rated && *rated > Decimal())
            v.rated = rated;
        v.deptId = r.value(i, 5).toLongLong();
        v.deptName = r.value(i, 6).toString();
        out.insert(r.value(i, 0).toLongLong(), v);
    }
    return out;
}

// Returned trips from a day to a day: their distance SCLC − CCLC (each empty taken as 0),
// trips whose return reading is below the departure reading left out.
QString tripDistance() {
    return QStringLiteral("COALESCE(A.SCLC,0)-COALESCE(A.CCLC,0)");
}
QString tripRange() {
    // Takes two parameters: midnight of the first day and midnight of the day after the last. The
    // half-open range covers any hour of the last day: for a range up to 31 March the bound is 1
    // April 00:00, itself excluded.
    return QStringLiteral(" AND A.SCDATE IS NOT NULL AND A.DTDATE>=? AND A.DTDATE<? AND COALESCE(A.SCLC,0)>=COALESCE(A.CCLC,0)");
}

db::SqlWhere driverTrips(const Filter& f) {
    // Trips without a driver gather under DRIVERID 0, and MAX picks one name where a driver's
    // trips carry several. The vehicle stays in the grouping because fuelEconomy values the
    // distance at that vehicle's consumption.
    db::SqlWhere s(QStringLiteral("SELECT A.CARID,COALESCE(A.DRIVERID,0) DRIVERID,MAX(A.DRIVERNAME) DRIVERNAME,SUM(") +
                   tripDistance() + QStringLiteral(") KM FROM TCCGL A") + vehicleJoin(f) + QStringLiteral(" WHERE 1=1"));
    s.add(tripRange(), {startOf(f.from), startOf(f.to.addDays(1))});
    s.add(vehicleCondition(f));
    s.add(QStringLiteral(" GROUP BY A.CARID,2"));
    return s;
}

}  // namespace

db::SqlWhere vehicleCondition(const Filter& f) {
    // Works on a copy, so the filter's own fleet conditions stay unchanged. A key that is not set
    // adds nothing; if the fleet conditions are empty too, vehicleJoin sees an empty result and
    // leaves the join out.
    db::SqlWhere w = f.fleet;
    if (f.fleetKey)
        w.add(QStringLiteral(" AND B.SSCD=?"), {f.fleetKey});
    if (f.deptKey)
        w.add(QStringLiteral(" AND B.DEPTID=?"), {f.deptKey});
    return w;
}

QString anomalyText(AnomalyKind kind) {
    switch (kind) {
    case AnomalyKind::Deviation:
        return QStringLiteral("油耗偏离");
    case AnomalyKind::Backwards:
        return QStringLiteral("里程倒退");
    case AnomalyKind::Largest:
        return QStringLiteral("超出最大加注量");
    case AnomalyKind::SameDay:
        return QStringLiteral("同日重复加注");
    }
    return {};
}

std::optional<Decimal> median(QList<Decimal> values, int places) {
    if (values.isEmpty())
        return std::nullopt;
    // The list is a by-value copy, so sorting it does not disturb the caller; walk relies on this,
    // since recent has to stay in order of age.
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    // {4, 8, 5} sorts to 4, 5, 8 and gives 5; {4, 5, 8, 9} gives (5 + 8) / 2 = 6.5.
    if (n % 2)
        return values[n / 2].rounded(places);
    return (values[n / 2 - 1] + values[n / 2]).dividedBy(Decimal::fromInt(2), places);
}

std::optional<Decimal> percentAgainst(const Decimal& value, const Decimal& reference) {
    // A reference of zero or below gives no percentage. 12 against 10 gives 200 / 10 = 20.00, and
    // 8 against 10 gives -20.00.
    if (reference <= Decimal())
        return std::nullopt;
    return ((value - reference) * kHundred).dividedBy(reference, 2);
}

// --- 油耗分析 -------------------------------------------------------------------------------

QList<db::SqlWhere> fuelStatements(const Filter& f) {
    // Fill-ups are read from kLookbackMonths before the range, so that the first one inside it can
    // already have a reading and earlier consumptions to compare with. fillUpHistory sums up what
    // lies strictly before that day, so no fill-up is counted twice.
    const QDate historyStart = f.from.addMonths(-kLookbackMonths);
    // fuelEconomy takes these by index: 0 vehicles, 1 fill-ups, 2 driver trips, 3 history.
    return {vehiclesStatement(f), fillUps(f, historyStart), driverTrips(f), fillUpHistory(f, historyStart)};
}

FuelEconomy fuelEconomy(db::Connection& con, const Filter& f, int thresholdPercent) {
    const QList<db::SqlWhere> statements = fuelStatements(f);
    const QHash<qint64, Vehicle> vehicles = readVehicles(con, statements[0]);
    const QList<FillUp> fills = readFillUps(con, statements[1]);
    const QList<Link> links = walk(fills, thresholdPercent, readHistory(con, statements[3]));

    FuelEconomy out;
    // One row per vehicle and energy with fill-ups in the range.
    QList<VehicleEconomy> rows;
    QHash<std::pair<qint64, int>, int> indexOf;
    for (qsizetype i = 0; i < fills.size(); ++i) {
        const FillUp& fu = fills[i];
        // Fill-ups from before the range only fed walk; they add neither quantity nor anomalies.
        if (fu.date < f.from)
            continue;
        const Link& l = links[i];
        const auto known = vehicles.constFind(fu.car);
        if (known == vehicles.cend())
            continue;
        const Vehicle& v = *known;
        const auto id = std::make_pair(fu.car, fu.energy);
        auto it = indexOf.find(id);
        if (it == indexOf.end()) {
            VehicleEconomy e;
            e.car = fu.car;
            e.carNo = v.code;
            e.typeId = v.typeId;
            e.typeName = v.typeName;
            e.energy = fu.energy;
            e.rated = v.rated;
            rows << e;
            it = indexOf.insert(id, int(rows.size() - 1));
        }
        VehicleEconomy& e = rows[*it];
        e.quantity = e.quantity + fu.amount;
        // measured holds just the amounts that have a distance, so that per100 divides matching
        // parts. The fill-up a chain starts with counts in quantity but not here.
        if (l.distance && *l.distance > Decimal()) {
            e.distance = e.distance + *l.distance;
            e.measured = e.measured + fu.amount;
        }
        if (l.per100)
            e.trend << TrendPoint{fu.date, *l.per100};
        e.backwards = e.backwards || l.backwards;

        auto flag = [&](AnomalyKind kind, const QString& detail) {
            Anomaly a;
            a.key = fu.key;
            a.car = fu.car;
            a.carNo = v.code;
            a.energy = fu.energy;
            a.date = fu.date;
            a.amount = fu.amount;
            a.reading = fu.reading;
            a.per100 = l.per100;
            a.median = l.median;
            a.kind = kind;
            a.detail = detail;
            out.anomalies << a;
            ++e.anomalies;
        };
        const QString readingPattern = QStringLiteral("0.#"), figurePattern = QStringLiteral("0.##");
        // The dereferences in these branches hold by walk's rules: backwards is set only with a
        // reading, and deviates only with a consumption and a median above zero.
        if (l.backwards)
            flag(AnomalyKind::Backwards, QStringLiteral("本次 ") + Formats::number(*fu.reading, readingPattern) +
                                             QStringLiteral(" 低于上次 ") + Formats::number(l.previousReading, readingPattern));
        if (l.deviates)
            flag(AnomalyKind::Deviation, Formats::number(*l.per100, figurePattern) + QStringLiteral(" / 中位 ") +
                                             Formats::number(*l.median, figurePattern) + QStringLiteral(" (") +
                                             percentText(*percentAgainst(*l.per100, *l.median)) + QStringLiteral(")"));
        if (l.largest)
            flag(AnomalyKind::Largest, Formats::number(fu.amount, figurePattern) + QStringLiteral(" > 以往最大 ") +
                                           Formats::number(l.largestBefore, figurePattern));
        if (l.sameDay)
            flag(AnomalyKind::SameDay, Formats::display(fu.date));
    }

    // Consumption, and the medians of each type and energy over vehicles with one.
    QHash<std::pair<qint64, int>, QList<Decimal>> byType;
    for (VehicleEconomy& e : rows) {
        // Once a reading went back in the range the vehicle gets no consumption, and so stays out
        // of the type medians and the driver figures as well.
        if (!e.backwards)
            e.per100 = per100Of(e.measured, e.distance);
        if (e.per100) {
            byType[{e.typeId, e.energy}] << *e.per100;
            if (e.rated)
                e.vsRated = percentAgainst(*e.per100, *e.rated);
        }
    }
    QHash<std::pair<qint64, int>, Decimal> typeMedian;
    for (auto it = byType.cbegin(); it != byType.cend(); ++it)
        if (const auto m = median(it.value()))
            typeMedian.insert(it.key(), *m);
    // A second pass, because a type's median needs the consumption of all its vehicles first. The
    // vehicle's own figure is part of that median, so the only vehicle of a type is compared with
    // itself.
    for (VehicleEconomy& e : rows) {
        const auto m = typeMedian.constFind({e.typeId, e.energy});
        if (m == typeMedian.cend())
            continue;
        e.typeMedian = *m;
        if (e.per100)
            e.vsType = percentAgainst(*e.per100, *m);
    }
    out.vehicles = rows;
    std::sort(out.vehicles.begin(), out.vehicles.end(), [](const VehicleEconomy& a, const VehicleEconomy& b) {
        if (a.carNo != b.carNo)
            return a.carNo < b.carNo;
        if (a.car != b.car)
            return a.car < b.car;
        return a.energy < b.energy;
    });
    std::stable_sort(out.anomalies.begin(), out.anomalies.end(), [](const Anomaly& a, const Anomaly& b) {
        if (a.date != b.date)
            return a.date < b.date;
        if (a.carNo != b.carNo)
            return a.carNo < b.carNo;
        return a.key < b.key;
    });

    // Drivers: their trips on each vehicle with a consumption, at that vehicle's consumption.
    const db::RowSet trips = con.select(statements[2].text, statements[2].params);
    QMap<std::tuple<QString, qint64, int, qint64>, DriverEconomy> drivers;
    for (int i = 0; i < trips.rowCount(); ++i) {
        const qint64 car = trips.value(i, 0).toLongLong();
        const Decimal km = dec(trips, i, 3);
        if (km <= Decimal())
            continue;
        // A vehicle with a consumption for both energies adds its distance to one driver row for
        // each.
        for (int energy : {int(Fuel), int(Charge)}) {
            const auto it = indexOf.constFind({car, energy});
            if (it == indexOf.cend() || !rows[*it].per100)
                continue;
            const VehicleEconomy& e = rows[*it];
            DriverEconomy& d = drivers[{e.typeName, e.typeId, energy, trips.value(i, 1).toLongLong()}];
            d.typeId = e.typeId;
            d.typeName = e.typeName;
            d.energy = energy;
            d.driver = trips.value(i, 1).toLongLong();
            if (d.driverName.isEmpty())
                d.driverName = trips.value(i, 2).toString();
            d.distance = d.distance + km;
            // 200 at 10 plus 300 at 12 sums to 5600; divided by 100 that is 56, and 56 over 500
            // makes 11.2, a mean weighted by distance.
            d.quantity = d.quantity + km * *e.per100;  // × 100 too large; divided below
        }
    }
    for (DriverEconomy d : drivers) {
        d.quantity = *d.quantity.dividedBy(kHundred, 4);
        d.per100 = per100Of(d.quantity, d.distance);
        const auto m = typeMedian.constFind({d.typeId, d.energy});
        if (d.per100 && m != typeMedian.cend())
            d.vsType = percentAgainst(*d.per100, *m);
        out.drivers << d;
    }
    std::stable_sort(out.drivers.begin(), out.drivers.end(), [](const DriverEconomy& a, const DriverEconomy& b) {
        if (a.typeName != b.typeName)
            return a.typeName < b.typeName;
        if (a.energy != b.energy)
            return a.energy < b.energy;
        // Drivers without a figure go last. Past this test either both have one or neither does,
        // so the dereferences below hold.
        if (a.per100.has_value() != b.per100.has_value())
            return a.per100.has_value();
        return a.per100 && *a.per100 < *b.per100;
    });
    return out;
}

// --- 费用分析 -------------------------------------------------------------------------------

QStringList costCaptions() {
    return {QStringLiteral("燃料"), QStringLiteral("维修保养"), QStringLiteral("费用"), QStringLiteral("保险"),
            QStringLiteral("年检"), QStringLiteral("事故"), QStringLiteral("违章"), QStringLiteral("过路费"),
            QStringLiteral("补贴")};
}

QString kmSourceRule() {
    // Puts into words the choice costs() makes between tripKm and fuelKm; the text and that code
    // need changing together.
    return QStringLiteral("里程:一辆车一个月内有回车记录时按出车记录(回车里程−出车里程),否则按加油充电的里程读数");
}

namespace {
// (table, amount, date column) of each money column read from one table.
struct MoneySource {
    CostColumn column;
    const char* table;
    const char* amount;
    const char* date;
};
// Fuel money comes with the fill-ups, read for their readings anyway.
const MoneySource kMoney[] = {
    {CostMaintenance, "TWXGL", "A.MONEY", "A.QCDATE"},
    {CostFees, "TFEE", "A.MONEY", "A.DTDATE"},        {CostInsurance, "TBXGL", "A.MONEY", "A.DTDATE"},
    {CostInspections, "TNJGL", "A.MONEY", "A.DTDATE"}, {CostAccidents, "TSGCL", "A.MYMONEY", "A.DTDATE"},
    {CostViolations, "TWZGL", "A.MONEY", "A.DTDATE"},
};

QString monthOf(const QString& column) {
    return QStringLiteral("EXTRACT(YEAR FROM ") + column + QStringLiteral(")*100+EXTRACT(MONTH FROM ") + column +
           QStringLiteral(")");
}

// Table and column names cannot be bound as parameters, so they go into the text as they are; the
// callers here pass fixed literals. The result's columns are CARID, YM and the sum, the order
// readCells counts on.
db::SqlWhere moneyStatement(const Filter& f, const char* table, const char* amount, const char* date) {
    const QString d = QLatin1String(date);
    db::SqlWhere s(QStringLiteral("SELECT A.CARID,") + monthOf(d) + QStringLiteral(" YM,SUM(") + QLatin1String(amount) +
                   QStringLiteral(") AMOUNT FROM ") + QLatin1String(table) + QStringLiteral(" A") + vehicleJoin(f) +
                   QStringLiteral(" WHERE ") + d + QStringLiteral(" BETWEEN ? AND ?"),
                   {f.from, f.to});
    s.add(vehicleCondition(f));
    s.add(QStringLiteral(" GROUP BY 1,2"));
    return s;
}

// Trips: tolls, subsidies, freight income and distance per vehicle and month.
db::SqlWhere tripMoney(const Filter& f) {
    // Columns 2 to 5 are tolls, subsidies, income and distance, read by position in costs().
    // Without the COALESCE around each part, one null would make the trip's whole sum null and
    // lose its other parts.
    db::SqlWhere s(QStringLiteral("SELECT A.CARID,") + monthOf(QStringLiteral("A.DTDATE")) +
                   QStringLiteral(" YM,SUM(COALESCE(A.GLF,0)+COALESCE(A.ETCGLF,0)) TOLLS,"
                                  "SUM(COALESCE(A.BZJE,0)+COALESCE(A.CLBT,0)+COALESCE(A.JBBT,0)) SUBSIDIES,"
                                  "SUM(COALESCE(A.YFSR,0)) INCOME,SUM(") +
                   tripDistance() + QStringLiteral(") KM FROM TCCGL A") + vehicleJoin(f) + QStringLiteral(" WHERE 1=1"));
    s.add(tripRange(), {startOf(f.from), startOf(f.to.addDays(1))});
    s.add(vehicleCondition(f));
    s.add(QStringLiteral(" GROUP BY 1,2"));
    return s;
}

struct Cell {
    std::array<Decimal, kCostColumns> costs{};
    Decimal income;
    // Kept apart from fuelKm until everything is read, because only then is it known whether the
    // month has a trip distance.
    Decimal tripKm;
    Decimal fuelKm;
};
}  // namespace

QList<db::SqlWhere> costStatements(const Filter& f) {
    // costs() goes through this list with a running index: vehicles, one statement per entry of
    // kMoney, income, trips, fill-ups. A statement added here needs its read at the same place
    // there.
    QList<db::SqlWhere> out{vehiclesStatement(f)};
    for (const MoneySource& m : kMoney)
        out << moneyStatement(f, m.table, m.amount, m.date);
    out << moneyStatement(f, "TSRGL", "A.MONEY", "A.DTDATE");
    out << tripMoney(f);
    // The fill-ups of the range and of the months before, for the reading each segment starts
    // from (and the fuel money).
    out << fillUps(f, f.from.addMonths(-kLookbackMonths));
    return out;
}

QList<CostRow> costs(db::Connection& con, const Filter& f, Grouping grouping) {
    // Everything is first gathered into cells per vehicle and month, and only then are cells
    // merged into rows by label. The distance source is chosen per cell, so the row of a
    // department or month can mix trips and fill-up readings.
    const QList<db::SqlWhere> st = costStatements(f);
    const QHash<qint64, Vehicle> vehicles = readVehicles(con, st[0]);
    QHash<std::pair<qint64, int>, Cell> cells;
    // Runs the next statement (CARID, YM, sums…) and hands each row to `take` with its cell.
    int next = 1;
    auto readCells = [&](auto&& take) {
        const db::RowSet r = con.select(st[next].text, st[next].params);
        ++next;
        for (int i = 0; i < r.rowCount(); ++i)
            take(cells[{r.value(i, 0).toLongLong(), r.value(i, 1).toInt()}], r, i);
    };
    for (const MoneySource& m : kMoney)
        readCells([&](Cell& c, const db::RowSet& r, int i) { c.costs[m.column] = c.costs[m.column] + dec(r, i, 2); });
    readCells([](Cell& c, const db::RowSet& r, int i) { c.income = c.income + dec(r, i, 2); });
    readCells([](Cell& c, const db::RowSet& r, int i) {
        c.costs[CostTolls] = c.costs[CostTolls] + dec(r, i, 2);
        c.costs[CostSubsidies] = c.costs[CostSubsidies] + dec(r, i, 3);
        c.income = c.income + dec(r, i, 4);
        c.tripKm = c.tripKm + dec(r, i, 5);
    });
    {
        const QList<FillUp> fills = readFillUps(con, st[next]);
        // No history is passed: only distance and backwards are used here, and neither depends on
        // it or on the threshold.
        const QList<Link> links = walk(fills, kDefaultThresholdPercent);
        // A vehicle whose readings go back in the range counts no fuel kilometres.
        QSet<qint64> backwards;
        // Needs a pass of its own, since a backwards reading late in the range also cancels the
        // vehicle's distances of earlier months.
        for (qsizetype i = 0; i < fills.size(); ++i)
            if (fills[i].date >= f.from && links[i].backwards)
                backwards.insert(fills[i].car);
        for (qsizetype i = 0; i < fills.size(); ++i) {
            if (fills[i].date < f.from)
                continue;
            Cell& c = cells[{fills[i].car, yearMonth(fills[i].date)}];
            c.costs[CostFuel] = c.costs[CostFuel] + fills[i].money;
            // The whole distance goes to the month of the later fill-up: readings of 10000 on 28
            // January and 10600 on 5 February put 600 into February.
            if (links[i].distance && !backwards.contains(fills[i].car))
                c.fuelKm = c.fuelKm + *links[i].distance;
        }
    }

    QMap<QString, CostRow> rows;
    for (auto it = cells.cbegin(); it != cells.cend(); ++it) {
        const auto known = vehicles.constFind(it.key().first);
        if (known == vehicles.cend())
            continue;  // a record of a vehicle outside the filter (or no longer there)
        const Vehicle& v = *known;
        const int ym = it.key().second;
        QString label;
        switch (grouping) {
        case Grouping::Vehicle:
            label = v.code;
            break;
        case Grouping::Type:
            label = v.typeName;
            break;
        case Grouping::Department:
            label = v.deptName;
            break;
        case Grouping::Month:
            // 202403 becomes 2024-03; the padded month makes the map's text order the order of
            // time.
            label = QStringLiteral("%1-%2").arg(ym / 100).arg(ym % 100, 2, 10, QLatin1Char('0'));
            break;
        }
        // Cells with equal labels merge, so two types of the same name share a row, and vehicles
        // without a department gather under the empty label.
        CostRow& row = rows[label];
        row.label = label;
        const Cell& c = it.value();
        for (int k = 0; k < kCostColumns; ++k)
            row.costs[k] = row.costs[k] + c.costs[k];
        row.income = row.income + c.income;
        KmSource cellSource = KmSource::None;
        // Trips win for the month even when fill-up readings exist; adding both would count the
        // same kilometres twice.
        if (c.tripKm > Decimal()) {
            row.km = row.km + c.tripKm;
            cellSource = KmSource::Trips;
        } else if (c.fuelKm > Decimal()) {
            row.km = row.km + c.fuelKm;
            cellSource = KmSource::Fuel;
        }
        // The first source found is taken over, and a different one later turns the row to Both.
        // Both then stays, as it equals neither cell source.
        if (cellSource != KmSource::None)
            row.source = row.source == KmSource::None || row.source == cellSource ? cellSource : KmSource::Both;
    }
    QList<CostRow> out;
    for (CostRow row : rows) {
        Decimal total;
        for (const Decimal& d : row.costs)
            total = total + d;
        row.total = total;
        if (row.km > Decimal()) {
            row.perKm = total.dividedBy(row.km, 4);
            row.incomePerKm = row.income.dividedBy(row.km, 4);
        }
        out << row;
    }
    return out;
}

// --- 保养预测 -------------------------------------------------------------------------------

QList<db::SqlWhere> forecastStatements(const Filter& f, const QDate& today) {
    const db::SqlWhere v = vehicleCondition(f);
    // Services still to be reminded by mileage, read through their index from the vehicles.
    db::SqlWhere open(QStringLiteral(
        "SELECT A.AUTOID,A.CARID,B.CODE,C.NAME TYPENAME,A.XCBYLC,A.DQDATE,B.MAXSCLC,A.DTDATE FROM TCAR B"
        " INNER JOIN TWXGL A ON IIF(COALESCE(A.FLAG,0)=1 AND A.NOTEFLAG<>1 AND COALESCE(A.XCBYLC,0)>0, A.CARID, NULL)"
        "=B.AUTOID+0 LEFT JOIN TDICTIONARY C ON C.AUTOID=B.LXID WHERE 1=1"));
    // The IIF above yields CARID only for services with FLAG 1, NOTEFLAG other than 1 and a
    // mileage above zero. Otherwise it is NULL, which matches no vehicle, so the join itself does
    // the filtering.
    open.add(v);
    const QDate first = today.addDays(-kForecastDays);
    db::SqlWhere trips(QStringLiteral("SELECT A.CARID,MIN(NULLIF(A.CCLC,0)) LO,MAX(A.SCLC) HI FROM TCCGL A") + vehicleJoin(f) +
                           QStringLiteral(" WHERE A.DTDATE>=? AND A.DTDATE<?"),
                       {startOf(first), startOf(today.addDays(1))});
    trips.add(v);
    trips.add(QStringLiteral(" GROUP BY 1"));
    // JYLC>0 here and NULLIF on CCLC above keep a zero reading from becoming the lowest, which
    // would inflate the daily distance.
    db::SqlWhere fuel(QStringLiteral("SELECT A.CARID,MIN(A.JYLC) LO,MAX(A.JYLC) HI FROM TJYGL A") + vehicleJoin(f) +
                          QStringLiteral(" WHERE A.DTDATE BETWEEN ? AND ? AND A.JYLC>0"),
                      {first, today});
    fuel.add(v);
    fuel.add(QStringLiteral(" GROUP BY 1"));
    return {open, trips, fuel};
}

QList<ServiceForecast> serviceForecast(db::Connection& con, const Filter& f, const QDate& today, int leadDays) {
    const QList<db::SqlWhere> st = forecastStatements(f, today);
    const db::RowSet open = con.select(st[0].text, st[0].params);
    if (open.isEmpty())
        return {};
    struct Span {
        std::optional<Decimal> lo, hi;
        // Widens the span by one row and passes over null and non-positive values, so trips and
        // fill-ups together give one lowest and one highest reading per vehicle.
        void take(const std::optional<Decimal>& l, const std::optional<Decimal>& h) {
            if (l && *l > Decimal() && (!lo || *l < *lo))
                lo = l;
            if (h && *h > Decimal() && (!hi || *h > *hi))
                hi = h;
        }
    };
    QHash<qint64, Span> spans;
    for (int k = 1; k <= 2; ++k) {
        const db::RowSet r = con.select(st[k].text, st[k].params);
        for (int i = 0; i < r.rowCount(); ++i)
            spans[r.value(i, 0).toLongLong()].take(optDec(r, i, 1), optDec(r, i, 2));
    }
    // Each vehicle's latest open service (by date, then key): the earlier ones were overtaken.
    QHash<qint64, int> latest;
    for (int i = 0; i < open.rowCount(); ++i) {
        const qint64 car = open.value(i, 1).toLongLong();
        const auto it = latest.constFind(car);
        if (it != latest.cend()) {
            const QDate was = dateOf(open.value(*it, 7)), is = dateOf(open.value(i, 7));
            // On equal dates the higher key wins, so the choice does not depend on the order in
            // which rows arrive.
            if (is < was || (is == was && open.value(i, 0).toLongLong() < open.value(*it, 0).toLongLong()))
                continue;
        }
        latest.insert(car, i);
    }
    const QDate leadBy = today.addDays(qMax(0, leadDays));
    QList<ServiceForecast> out;
    for (const int i : std::as_const(latest)) {
        ServiceForecast s;
        s.key = open.value(i, 0).toLongLong();
        s.car = open.value(i, 1).toLongLong();
        s.carNo = open.value(i, 2).toString();
        s.typeName = open.value(i, 3).toString();
        s.nextKm = dec(open, i, 4);
        if (!open.isNull(i, 5))
            s.nextDate = dateOf(open.value(i, 5));
        s.reading = dec(open, i, 6);
        const Span span = spans.value(s.car);
        // The higher of the vehicle's own reading and the span's top is used: 52000 and 52800 give
        // 52800.
        if (span.hi && *span.hi > s.reading)
            s.reading = *span.hi;
        // The divisor is the whole window, not the days between the two readings: with a window of
        // 30 days, readings from 50000 to 51500 give 50.00 a day.
        if (span.lo && span.hi && *span.hi > *span.lo)
            s.perDay = (*span.hi - *span.lo).dividedBy(Decimal::fromInt(kForecastDays), 2);
        // A tiny span can round to 0.00; without the reset it would become the divisor below.
        if (s.perDay && s.perDay->isZero())
            s.perDay.reset();
        const Decimal remaining = s.nextKm - s.reading;
        // A mileage already reached counts as due today. The overdue test asks for a day before
        // today, so such a service is overdue only if its nextDate has passed.
        if (remaining <= Decimal()) {
            s.projected = today;
        } else if (s.perDay) {
            // whole days, rounded up
            const Decimal days = *remaining.dividedBy(*s.perDay, 8);
            // 1010 left at 50.00 a day is 20.2 days: whole starts at 20, is below 20.2 and goes up
            // to 21. If rescaling has already rounded up, the test adds nothing.
            qint64 whole = days.rescaled(0).toInt64();
            if (Decimal::fromInt(whole) < days)
                ++whole;
            s.projected = today.addDays(whole);
        }
        s.due = s.projected;
        // The earlier day wins: a projection of 20 June with a nextDate of 5 June is due on 5
        // June. With neither, due stays unset.
        if (s.nextDate && (!s.due || *s.nextDate < *s.due))
            s.due = s.nextDate;
        // An overdue service counts as within the lead too, as only the upper bound is tested.
        s.withinLead = s.due && *s.due <= leadBy;
        s.overdue = s.due && *s.due < today;
        out << s;
    }
    // The hash above gives no fixed order, so this sort alone decides it: services without a due
    // day go last, and the key breaks the final tie.
    std::stable_sort(out.begin(), out.end(), [](const ServiceForecast& a, const ServiceForecast& b) {
        if (a.due.has_value() != b.due.has_value())
            return a.due.has_value();
        if (a.due && *a.due != *b.due)
            return *a.due < *b.due;
        if (a.carNo != b.carNo)
            return a.carNo < b.carNo;
        return a.key < b.key;
    });
    return out;
}

}  // namespace Analytics
