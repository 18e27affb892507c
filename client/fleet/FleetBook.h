#pragma once
#include "RowSet.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

namespace db {
class Connection;
}

// The statements of the vehicle and staff registers that are not the editors' own row: codes
// already taken and the photos kept with a record. Each throws db::DbError.
namespace FleetBook {

// The keys of the vehicles with this plate (more than one only in a damaged register).
QList<qint64> vehiclesWithPlate(db::Connection& con, const QString& plate);
// Whether a staff member has this code.
bool staffCodeTaken(db::Connection& con, const QString& code);

// Photos of a record: `table` ("TCARIMAGE") holds them by the owner column (`owner`, "CARID").
struct PhotoRow {
    QVariant key;
    QByteArray bytes;
};
QList<PhotoRow> photos(db::Connection& con, const QString& table, const QString& owner, const QVariant& ownerKey);
void addPhoto(db::Connection& con, const QString& table, const QString& owner, const QVariant& ownerKey, const QByteArray& bytes);
void removePhoto(db::Connection& con, const QString& table, const QVariant& key);

}  // namespace FleetBook
