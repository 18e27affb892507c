/*
 * Builds the home page's SQL and turns the rows that come back into counts, sums and a seven-day
 * series. The builders append the fleet condition `scope` and the date conditions in the order of
 * the text, so that the bound values line up with the question marks. The take functions read the
 * rows by the column names those statements give. The read functions near the end join the two
 * halves: build, run on the given connection, take. Nothing is kept between calls, and a select
 * that throws does so before its figures are touched.
 */
#include "client/boards/DashboardStats.h"

#include "db/Connection.h"

#include "client/framework/Tfm_DM.h"

#include <QDateTime>

namespace Dashboard {
namespace {
QDateTime startOf(const QDate& d) {
    return QDateTime(d, QTime(0, 0));
}
// " AND col >= ? AND col < ?" for the days of a span.
db::SqlWhere days(const QString& column, const Span& s) {
    // The span Monday the 4th to Sunday the 10th binds the 4th 00:00 and the 11th 00:00, so a trip
    // at 23:59 on the 10th still counts. The column name goes into the text unbound, so it must be
    // a fixed name from the code.
    return db::SqlWhere(QStringLiteral(" AND ") + column + QStringLiteral(" >= ? AND ") + column + QStringLiteral(" < ?"),
                        {startOf(s.first), startOf(s.last.addDays(1))});
}
// The same for DATE columns: whole days, read by the column's index.
db::SqlWhere dateDays(const QString& column, const Span& s) {
    // BETWEEN includes both ends, so the last day is bound as it is, without the added day.
    return db::SqlWhere(QStringLiteral(" AND ") + column + QStringLiteral(" BETWEEN ? AND ?"), {s.first, s.last});
}
// Used both as the amount and as the non-zero test in sevenDayCosts. Each part is coalesced
// because a single NULL would make the whole sum NULL. The names carry no alias, so it belongs in
// a select that reads TCCGL alone.
const QString kTripCost = QStringLiteral(
    "coalesce(BZJE,0)+coalesce(CLBT,0)+coalesce(JBBT,0)+coalesce(QTF,0)+coalesce(JSF,0)+coalesce(TCF,0)+coalesce(XCF,0)+"
    "coalesce(GLF,0)+coalesce(ETCGLF,0)");

db::Decimal decimalOf(const QVariant& v) {
    // SUM over no rows gives NULL, which becomes zero here.
    if (!v.isValid() || v.isNull())
        return {};
    // canConvert alone would also accept types that merely convert to a Decimal; the type test
    // lets through only a value that already is one.
    if (v.canConvert<db::Decimal>() && v.metaType() == QMetaType::fromType<db::Decimal>())
        return v.value<db::Decimal>();
    if (v.metaType().id() == QMetaType::Double)
        return db::Decimal::fromDouble(v.toDouble(), 8);
    return db::Decimal::fromInt(v.toLongLong());
}
}  // namespace

// `scope` lands behind an existing WHERE, so it must be empty or begin with AND. A status without
// vehicles yields no row at all.
db::SqlWhere vehicleCounts(const db::SqlWhere& scope) {
    db::SqlWhere w(QStringLiteral("SELECT B.STATUS,COUNT(B.AUTOID) TJ FROM TCAR B WHERE B.STOP=0"));
    w.add(scope);
    w.add(QStringLiteral(" GROUP BY B.STATUS"));
    return w;
}

db::SqlWhere driverCounts(const db::SqlWhere& scope) {
    db::SqlWhere w(QStringLiteral("SELECT B.STATUS,COUNT(B.AUTOID) TJ FROM TDRIVER B WHERE B.SJFLAG=1 AND B.STOP=0"));
    w.add(scope);
    w.add(QStringLiteral(" GROUP BY B.STATUS"));
    return w;
}

void takeVehicleCounts(const db::RowSet& rows, FleetCounts& c) {
    // Zeroed first, because a status missing from the rows would otherwise keep its figure from
    // the previous read.
    c.carFree = c.carOut = c.carWorkshop = c.carOther = 0;
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QString s = rows.text(r, QStringLiteral("STATUS")).trimmed();
        const qint64 n = rows.int64(r, QStringLiteral("TJ"));
        // A status other than these four is counted nowhere, so it is missing from carTotal() too.
        if (s == QStringLiteral("可用"))
            c.carFree = n;
        else if (s == QStringLiteral("出车"))
            c.carOut = n;
        else if (s == QStringLiteral("维修"))
            c.carWorkshop = n;
        else if (s == QStringLiteral("其它"))
            c.carOther = n;
    }
}

// Writes the driver half of FleetCounts only, so this and takeVehicleCounts can fill the same
// object in either order.
void takeDriverCounts(const db::RowSet& rows, FleetCounts& c) {
    c.drvFree = c.drvOut = c.drvOther = 0;
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QString s = rows.text(r, QStringLiteral("STATUS")).trimmed();
        const qint64 n = rows.int64(r, QStringLiteral("TJ"));
        if (s == QStringLiteral("空闲"))
            c.drvFree = n;
        else if (s == QStringLiteral("出车"))
            c.drvOut = n;
        else if (s == QStringLiteral("其它"))
            c.drvOther = n;
    }
}

Span spanOf(Period period, const QDate& today) {
    switch (period) {
    case Period::Week: {
        // Qt counts Monday as 1 and Sunday as 7: a Wednesday goes back 1 - 3 = -2 days, a Sunday 1
        // - 7 = -6.
        const QDate monday = today.addDays(1 - today.dayOfWeek());
        return {monday, monday.addDays(6)};
    }
    case Period::Month: {
        const QDate first(today.year(), today.month(), 1);
        return {first, first.addDays(today.daysInMonth() - 1)};
    }
    case Period::Today:
        break;
    }
    return {today, today};
}

db::SqlWhere requestFigures(const Span& span, const db::SqlWhere& scope) {
    // B is the requester's staff row here, which lets the same kind of condition on B apply. The
    // left join keeps a request without a staff row as long as `scope` does not test B.
    db::SqlWhere w(QStringLiteral("SELECT A.STATUS,COUNT(A.AUTOID) TJ FROM TUSEQUESTION A LEFT JOIN TDRIVER B ON A.USERCODE=B.CODE"
                                  " WHERE coalesce(A.STOP,0)=0"));
    w.add(scope);
    w.add(days(QStringLiteral("A.MKDATE"), span));
    w.add(QStringLiteral(" GROUP BY A.STATUS"));
    return w;
}

// Trips out and trips back are counted separately, by DTDATE and by SCDATE: a trip that left in
// the span and returned after it adds to CCCS only. `scope` stands in both selects, so its values
// are bound twice, each time ahead of that select's two dates. Without a GROUP BY both aggregates
// give exactly one row, even when no trip matches.
db::SqlWhere tripFigures(const Span& span, const db::SqlWhere& scope) {
    db::SqlWhere w(QStringLiteral("SELECT (SELECT COUNT(A.AUTOID) FROM TCCGL A LEFT JOIN TCAR B ON A.CARID=B.AUTOID WHERE 1=1"));
    w.add(scope);
    w.add(days(QStringLiteral("A.DTDATE"), span));
    w.add(QStringLiteral(") CCCS,H.TJ HCCS,H.GLS FROM (SELECT COUNT(A.AUTOID) TJ,SUM(coalesce(A.SCLC,0)-coalesce(A.CCLC,0)) GLS"
                         " FROM TCCGL A LEFT JOIN TCAR B ON A.CARID=B.AUTOID WHERE 1=1"));
    w.add(scope);
    w.add(days(QStringLiteral("A.SCDATE"), span));
    w.add(QStringLiteral(") H"));
    return w;
}

void takeRequestFigures(const db::RowSet& rows, Figures& f) {
    f.unchecked = f.checked = f.dispatched = 0;
    for (int r = 0; r < rows.rowCount(); ++r) {
        const qint64 n = rows.int64(r, QStringLiteral("TJ"));
        switch (rows.int64(r, QStringLiteral("STATUS"))) {
        case 0:
            f.unchecked = n;
            break;
        case 1:
            f.checked = n;
            break;
        case 2:
            f.dispatched = n;
            break;
        default:
            break;
        }
    }
    // The total is built from the three known statuses, so requests in another status are left out
    // of it as well.
    f.applied = f.unchecked + f.checked + f.dispatched;
}

void takeTripFigures(const db::RowSet& rows, Figures& f) {
    if (rows.isEmpty())
        return;
    f.out = rows.int64(0, QStringLiteral("CCCS"));
    f.back = rows.int64(0, QStringLiteral("HCCS"));
    // GLS is NULL when no trip came back in the span; decimalOf makes that zero.
    f.distance = Tfm_DM::RoundTo(4, decimalOf(rows.value(0, QStringLiteral("GLS"))));
}

// Gathers the costs of five dated tables and of the trips into one derived table A, then sums them
// per day. The fleet condition is applied once, outside, where the vehicle is joined as B; its
// values therefore follow all the dates of the inner selects.
db::SqlWhere sevenDayCosts(const QDate& today, const db::SqlWhere& scope) {
    // Both ends count: with today the 10th the span is the 4th to the 10th, seven days.
    const Span s{today.addDays(-6), today};
    db::SqlWhere w(QStringLiteral("SELECT A.DTDATE RQ,SUM(coalesce(A.MONEY,0)) ZC FROM ("));
    // Table and the column that dates its costs. TWXGL goes by QCDATE, which is renamed to DTDATE
    // below so that the outer grouping fits every part.
    const char* dated[][2] = {{"TJYGL", "DTDATE"}, {"TWXGL", "QCDATE"}, {"TFEE", "DTDATE"}, {"TNJGL", "DTDATE"}, {"TBXGL", "DTDATE"}};
    bool first = true;
    for (const auto& d : dated) {
        // UNION ALL keeps equal rows: two fees of the same vehicle, day and amount both count,
        // where a plain UNION would merge them.
        if (!first)
            w.add(QStringLiteral(" UNION ALL "));
        first = false;
        const QString col = QLatin1String(d[1]);
        w.add(QStringLiteral("SELECT CARID,") + col + QStringLiteral(" DTDATE,MONEY FROM ") + QLatin1String(d[0]) +
              QStringLiteral(" WHERE 1=1"));
        w.add(dateDays(col, s));
        w.add(QStringLiteral(" AND coalesce(MONEY,0)<>0"));
    }
    // SCDATE carries a time, so it is cut to the day for grouping; otherwise each return time
    // would form its own group. The condition below still compares the bare column.
    w.add(QStringLiteral(" UNION ALL SELECT CARID,CAST(SCDATE AS DATE),") + kTripCost + QStringLiteral(" FROM TCCGL WHERE 1=1"));
    w.add(days(QStringLiteral("SCDATE"), s));
    w.add(QStringLiteral(" AND (") + kTripCost + QStringLiteral(")<>0"));
    w.add(QStringLiteral(") A LEFT JOIN TCAR B ON A.CARID=B.AUTOID WHERE 1=1"));
    w.add(scope);
    w.add(QStringLiteral(" GROUP BY A.DTDATE"));
    return w;
}

// Same shape as sevenDayCosts with two sources: the income table by DTDATE, and the trips' YFSR on
// the day of return.
db::SqlWhere sevenDayIncome(const QDate& today, const db::SqlWhere& scope) {
    const Span s{today.addDays(-6), today};
    db::SqlWhere w(QStringLiteral("SELECT A.DTDATE RQ,SUM(coalesce(A.MONEY,0)) SR FROM (SELECT CARID,DTDATE,MONEY FROM TSRGL WHERE 1=1"));
    w.add(dateDays(QStringLiteral("DTDATE"), s));
    w.add(QStringLiteral(" AND coalesce(MONEY,0)<>0 UNION ALL SELECT CARID,CAST(SCDATE AS DATE),YFSR FROM TCCGL WHERE 1=1"));
    w.add(days(QStringLiteral("SCDATE"), s));
    w.add(QStringLiteral(" AND coalesce(YFSR,0)<>0) A LEFT JOIN TCAR B ON A.CARID=B.AUTOID WHERE 1=1"));
    w.add(scope);
    w.add(QStringLiteral(" GROUP BY A.DTDATE"));
    return w;
}

Series emptySeries(const QDate& today) {
    Series s;
    // Counts down from 6 so that the oldest day comes first, the order in which takeDays numbers
    // its places.
    for (int i = 6; i >= 0; --i) {
        s.labels << today.addDays(-i).toString(QStringLiteral("yyyyMMdd"));
        s.costs << db::Decimal();
        s.income << db::Decimal();
    }
    return s;
}

void takeDays(const db::RowSet& rows, const QDate& today, const QString& column, QList<db::Decimal>& into) {
    into.clear();
    // A day without bookings has no row in the result, so all seven places start at zero.
    for (int i = 0; i < 7; ++i)
        into << db::Decimal();
    const QDate first = today.addDays(-6);
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QVariant v = rows.value(r, QStringLiteral("RQ"));
        // The day may arrive as a date or as a timestamp; both are reduced to a date.
        const QDate day = v.metaType().id() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
        // The place is the distance from the first day: with today the 10th, a row of the 7th goes
        // to place 3. Rows outside 0 to 6 are dropped.
        const qint64 i = first.daysTo(day);
        if (i >= 0 && i < 7)
            into[int(i)] = Tfm_DM::RoundTo(4, decimalOf(rows.value(r, column)));
    }
}

// A trip counts as out while it has no SCDATE. AUTOID settles the order of trips with the same
// DTDATE.
db::SqlWhere vehiclesOut(const db::SqlWhere& scope) {
    db::SqlWhere w(QStringLiteral("SELECT A.DTDATE,B.CODE CARNO,A.DRIVERNAME,A.DESTINATION FROM TCCGL A"
                                  " LEFT JOIN TCAR B ON A.CARID=B.AUTOID WHERE (A.SCDATE IS NULL)"));
    w.add(scope);
    w.add(QStringLiteral(" ORDER BY A.DTDATE,A.AUTOID"));
    return w;
}

namespace {
db::RowSet run(db::Connection& con, const db::SqlWhere& statement) {
    return con.select(statement.text, statement.params);
}
}  // namespace

void readVehicleCounts(db::Connection& con, const db::SqlWhere& scope, FleetCounts& into) {
    takeVehicleCounts(run(con, vehicleCounts(scope)), into);
}

void readDriverCounts(db::Connection& con, const db::SqlWhere& scope, FleetCounts& into) {
    takeDriverCounts(run(con, driverCounts(scope)), into);
}

void readRequestFigures(db::Connection& con, const Span& span, const db::SqlWhere& scope, Figures& into) {
    takeRequestFigures(run(con, requestFigures(span, scope)), into);
}

void readTripFigures(db::Connection& con, const Span& span, const db::SqlWhere& scope, Figures& into) {
    takeTripFigures(run(con, tripFigures(span, scope)), into);
}

void readCosts(db::Connection& con, const QDate& today, const db::SqlWhere& scope, Series& into) {
    // The same `today` must go to the statement and to takeDays, or the sums would land on the
    // wrong days; ZC is the alias given in sevenDayCosts.
    takeDays(run(con, sevenDayCosts(today, scope)), today, QStringLiteral("ZC"), into.costs);
}

void readIncome(db::Connection& con, const QDate& today, const db::SqlWhere& scope, Series& into) {
    takeDays(run(con, sevenDayIncome(today, scope)), today, QStringLiteral("SR"), into.income);
}

db::RowSet readVehiclesOut(db::Connection& con, const db::SqlWhere& scope) {
    return run(con, vehiclesOut(scope));
}

db::RowSet readDue(db::Connection& con, const db::SqlWhere& statement) {
    return run(con, statement);
}

}  // namespace Dashboard
