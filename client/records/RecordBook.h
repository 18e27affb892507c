#pragma once
#include "db/SqlWhere.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace db {
class Connection;
}

// Statements the record editors share that are no record's own row. Each throws db::DbError.
namespace RecordBook {

// The first vehicle (by key) a staff member drives regularly, within `scope` (the user's fleet
// condition on SSCD); nullopt when there is none.
struct Vehicle {
    QVariant key, plate;
};
std::optional<Vehicle> vehicleOfDriver(db::Connection& con, const QVariant& driver, const db::SqlWhere& scope);
// A spare part for a maintenance line: code, name, specification, unit and price.
struct Part {
    QVariant code, name, spec, unit, price;
};
std::optional<Part> part(db::Connection& con, qint64 key);
// Switches the rule that numbers new maintenance visits on again when it was switched off.
void activateVisitNumbering(db::Connection& con);

}  // namespace RecordBook
