#pragma once
#include "db/Decimal.h"
#include "client/boards/DueSets.h"
#include "db/RowSet.h"
#include "db/SqlWhere.h"

#include <QDate>
#include <QList>
#include <QStringList>

// The statements and figures of the home page, built with every value bound. `scope` is the
// user's fleet condition on B (the vehicle, or the staff row for drivers and requesters). Date
// conditions select the same days as a cast to DATE would, as half-open ranges of timestamps
// (col >= first day AND col < the day after the last), so that they read the date indexes.
namespace db {
class Connection;
}

namespace Dashboard {

struct FleetCounts {
    qint64 carFree = 0, carOut = 0, carWorkshop = 0, carOther = 0;
    qint64 drvFree = 0, drvOut = 0, drvOther = 0;
    qint64 carTotal() const { return carFree + carOut + carWorkshop + carOther; }
    qint64 drvTotal() const { return drvFree + drvOut + drvOther; }
};
// KIND 1 vehicles, 2 drivers; STATUS; TJ.
db::SqlWhere vehicleCounts(const db::SqlWhere& scope);
db::SqlWhere driverCounts(const db::SqlWhere& scope);
void takeVehicleCounts(const db::RowSet& rows, FleetCounts& into);
void takeDriverCounts(const db::RowSet& rows, FleetCounts& into);

enum class Period { Today = 0, Week = 1, Month = 2 };
struct Span {
    QDate first;
    QDate last;
};
// Today; the Monday-to-Sunday week holding today; the calendar month holding today.
Span spanOf(Period period, const QDate& today);

struct Figures {
    qint64 applied = 0, unchecked = 0, checked = 0, dispatched = 0;  // requests
    qint64 out = 0, back = 0;                                          // trips out and back
    db::Decimal distance;                                              // km driven on the trips back
};
// STATUS, TJ of the open requests made in the span.
db::SqlWhere requestFigures(const Span& span, const db::SqlWhere& scope);
// CCCS trips out in the span, HCCS trips back in the span, GLS their distance.
db::SqlWhere tripFigures(const Span& span, const db::SqlWhere& scope);
void takeRequestFigures(const db::RowSet& rows, Figures& into);
void takeTripFigures(const db::RowSet& rows, Figures& into);

// The last seven days (today − 6 … today): RQ (the day) and ZC (costs) / SR (income) per day.
db::SqlWhere sevenDayCosts(const QDate& today, const db::SqlWhere& scope);
db::SqlWhere sevenDayIncome(const QDate& today, const db::SqlWhere& scope);
struct Series {
    QStringList labels;          // "yyyyMMdd"
    QList<db::Decimal> costs;    // 0 for a day without any
    QList<db::Decimal> income;
};
// Seven labels and zeros from today − 6 to today.
Series emptySeries(const QDate& today);
// Puts one statement's sums (column ZC or SR) into the series, rounded to 4 places.
void takeDays(const db::RowSet& rows, const QDate& today, const QString& column, QList<db::Decimal>& into);

// The trips still out: DTDATE, CARNO, DRIVERNAME, DESTINATION, oldest first.
db::SqlWhere vehiclesOut(const db::SqlWhere& scope);

// ---- the reads of the home page: each runs its statement and takes its figures (throws
// db::DbError)
void readVehicleCounts(db::Connection& con, const db::SqlWhere& scope, FleetCounts& into);
void readDriverCounts(db::Connection& con, const db::SqlWhere& scope, FleetCounts& into);
void readRequestFigures(db::Connection& con, const Span& span, const db::SqlWhere& scope, Figures& into);
void readTripFigures(db::Connection& con, const Span& span, const db::SqlWhere& scope, Figures& into);
void readCosts(db::Connection& con, const QDate& today, const db::SqlWhere& scope, Series& into);
void readIncome(db::Connection& con, const QDate& today, const db::SqlWhere& scope, Series& into);
db::RowSet readVehiclesOut(db::Connection& con, const db::SqlWhere& scope);
// Runs a statement of the due-date reminders (DueSets::summary, dueDetail).
db::RowSet readDue(db::Connection& con, const db::SqlWhere& statement);

}  // namespace Dashboard
