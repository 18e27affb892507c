/*
 * Runs small statements on behalf of the record editors: two lookups that return nothing when no
 * row matches, and one repair of a database trigger. Each works on the caller's connection and
 * starts no transaction of its own.
 */
#include "client/records/RecordBook.h"

#include "db/Connection.h"

namespace RecordBook {

std::optional<Vehicle> vehicleOfDriver(db::Connection& con, const QVariant& driver, const db::SqlWhere& scope) {
    db::SqlWhere sql(QStringLiteral("SELECT FIRST 1 AutoID,Code FROM TCAR WHERE DriverID=?"), {driver});
    // The scope goes in before the ordering because it extends the WHERE clause. The table has no
    // alias here, so the scope must name its columns without one.
    sql.add(scope);
    sql.add(QStringLiteral(" ORDER BY AutoID"));
    const db::RowSet rows = con.select(sql.text, sql.params);
    if (rows.isEmpty())
        return std::nullopt;
    return Vehicle{rows.value(0, 0), rows.value(0, 1)};
}

std::optional<Part> part(db::Connection& con, qint64 key) {
    const db::RowSet p = con.select(QStringLiteral("SELECT CODE,NAME,SPEC,DW,PRICE FROM TPJ WHERE AUTOID=?"), {key});
    if (p.isEmpty())
        return std::nullopt;
    return Part{p.value(0, 0), p.value(0, 1), p.value(0, 2), p.value(0, 3), p.value(0, 4)};
}

void activateVisitNumbering(db::Connection& con) {
    const QVariant inactive = con.scalar(QStringLiteral("SELECT RDB$TRIGGER_INACTIVE FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME=?"),
                                         {QStringLiteral("TWXGL_BI0")});
    // Reading the flag first avoids altering the schema when the trigger is already active. A null
    // flag converts to 0 and changes nothing.
    if (inactive.toInt() == 1)
        con.execute(QStringLiteral("ALTER TRIGGER TWXGL_BI0 ACTIVE"));
}

}  // namespace RecordBook
