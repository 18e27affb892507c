/*
 * Runs the look-ups with which a fuel or charging record is prefilled and its card checked. The
 * functions are independent, keep no state and change nothing in the database. Where a record may
 * be missing, an empty optional says so, which keeps "no row" apart from a row holding null.
 */
#include "client/records/FuelBook.h"

#include "db/Connection.h"

namespace Fuel {

// An unknown vehicle yields two empty strings, the same as one without cards.
VehicleCards vehicleCards(db::Connection& con, const QVariant& car) {
    const db::RowSet cards = con.select(QStringLiteral("SELECT YCODE,DCODE FROM TCAR WHERE AUTOID=?"), {car});
    if (cards.isEmpty())
        return {};
    return {cards.value(0, 0).toString().trimmed(), cards.value(0, 1).toString().trimmed()};
}

// Latest means highest key, not latest date: with key 10 dated the 5th and key 11 dated the 3rd,
// asking for the 6th reads key 11. A flag other than 1, null included, counts as fuel.
std::optional<int> latestKind(db::Connection& con, const QVariant& car, const QDate& date) {
    const db::RowSet latest =
        con.select(QStringLiteral("SELECT FIRST 1 YDFLAG FROM TJYGL WHERE CARID=? AND DTDATE+0<=? ORDER BY AUTOID DESC"), {car, date});
    if (latest.isEmpty())
        return std::nullopt;
    return latest.value(0, 0).toInt() == 1 ? 1 : 0;
}

// The coalesce lets records with a null flag count as kind 0, matching latestKind.
std::optional<QVariant> lastReading(db::Connection& con, const QVariant& car, const QDate& date, int kind) {
    const db::RowSet rows = con.select(
        QStringLiteral("SELECT FIRST 1 JYLC FROM TJYGL WHERE CARID=? AND DTDATE+0<=? AND coalesce(YDFLAG,0)=? ORDER BY AUTOID DESC"),
        {car, date, kind});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.value(0, 0);
}

QVariant initialReading(db::Connection& con, const QVariant& car) {
    return con.scalar(QStringLiteral("SELECT INITLC FROM TCAR WHERE AUTOID=?"), {car});
}

std::optional<QVariant> lastPrice(db::Connection& con, const QString& grade) {
    const db::RowSet rows = con.select(QStringLiteral("SELECT FIRST 1 PRICE FROM TJYGL WHERE YLNAME=? ORDER BY AUTOID DESC"), {grade});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.value(0, 0);
}

std::optional<Card> card(db::Connection& con, const QString& code) {
    const db::RowSet rows = con.select(QStringLiteral("SELECT STOP,YE,YDFLAG FROM TYCARD WHERE CODE=?"), {code});
    if (rows.isEmpty())
        return std::nullopt;
    return Card{rows.value(0, 0).toInt() == 1, rows.value(0, 1), rows.value(0, 2).toInt() == 1 ? 1 : 0};
}

}  // namespace Fuel
