/*
 * Reads, adds and deletes photo rows in whichever table and owner column the caller names.
 */
#include "client/fleet/FleetBook.h"

#include "db/Connection.h"

namespace FleetBook {

// The table and owner column come from the program's own photo kinds, never from input.
QList<PhotoRow> photos(db::Connection& con, const QString& table, const QString& owner, const QVariant& ownerKey) {
    // Names cannot be bound as parameters, so they are joined into the text while the key is
    // bound. Sorting by AUTOID keeps the photos in a fixed order.
    const db::RowSet rows = con.select(
        QStringLiteral("SELECT AUTOID,IMG FROM ") + table + QStringLiteral(" WHERE ") + owner + QStringLiteral("=? ORDER BY AUTOID"),
        {ownerKey});
    QList<PhotoRow> out;
    for (int r = 0; r < rows.rowCount(); ++r)
        out.append({rows.value(r, QStringLiteral("AUTOID")), rows.value(r, QStringLiteral("IMG")).toByteArray()});
    return out;
}

void addPhoto(db::Connection& con, const QString& table, const QString& owner, const QVariant& ownerKey, const QByteArray& bytes) {
    // AUTOID is not supplied here, so the database has to assign it.
    con.execute(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + owner + QStringLiteral(",IMG) VALUES (?,?)"),
                {ownerKey, bytes});
}

// `key` is the photo's own AUTOID, as photos() returns it, not the owner's key.
void removePhoto(db::Connection& con, const QString& table, const QVariant& key) {
    con.execute(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE AUTOID=?"), {key});
}

}  // namespace FleetBook
