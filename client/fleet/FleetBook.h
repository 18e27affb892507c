#pragma once
#include "db/RowSet.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

namespace db {
class Connection;
}

// The photos kept with a vehicle or staff record. Each throws db::DbError.
namespace FleetBook {

// Photos of a record: `table` ("TCARIMAGE") holds them by the owner column (`owner`, "CARID").
struct PhotoRow {
    QVariant key;
    QByteArray bytes;
};
QList<PhotoRow> photos(db::Connection& con, const QString& table, const QString& owner, const QVariant& ownerKey);
void addPhoto(db::Connection& con, const QString& table, const QString& owner, const QVariant& ownerKey, const QByteArray& bytes);
void removePhoto(db::Connection& con, const QString& table, const QVariant& key);

}  // namespace FleetBook
