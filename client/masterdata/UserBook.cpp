/*
 * Reads and writes the staff lookup, the role and fleet grants and the rights grants through a
 * connection the caller passes in. The module keeps no state and opens no transaction, so the
 * replacing functions, which delete first and insert after, rely on the caller to make the two
 * steps one. Values reach the SQL as bound parameters, and the two local helpers turn row sets
 * into plain lists.
 */
#include "client/masterdata/UserBook.h"

#include "db/Connection.h"

namespace Users {
namespace {

// The statement must return columns called AUTOID and NAME, since they are fetched by name. The
// key stays a QVariant while the name becomes text.
QList<Grantable> grantable(db::Connection& con, const QString& sql) {
    const db::RowSet rows = con.select(sql);
    QList<Grantable> out;
    out.reserve(rows.rowCount());
    for (int r = 0; r < rows.rowCount(); ++r)
        out.append({rows.value(r, QStringLiteral("AUTOID")), rows.value(r, QStringLiteral("NAME")).toString()});
    return out;
}

// Reads by position, so the wanted column must come first in the SELECT. A null value would turn
// into an empty string.
QStringList firstColumn(const db::RowSet& rows) {
    QStringList out;
    for (int r = 0; r < rows.rowCount(); ++r)
        out << rows.value(r, 0).toString();
    return out;
}

}  // namespace

std::optional<StaffName> staffByKey(db::Connection& con, const QVariant& key) {
    const db::RowSet rows = con.select(QStringLiteral("SELECT A.CODE,A.NAME,A.PY FROM TDRIVER A WHERE A.AUTOID=?"), {key});
    if (rows.isEmpty())
        return std::nullopt;
    return StaffName{rows.value(0, QStringLiteral("CODE")), rows.value(0, QStringLiteral("NAME")),
                     rows.value(0, QStringLiteral("PY"))};
}

void forgetDevices(db::Connection& con, const QVariant& userKey) {
    con.execute(QStringLiteral("UPDATE TUSER SET TOKEN=null,CID=null WHERE AUTOID=?"), {userKey});
}

QList<Grantable> roles(db::Connection& con) {
    return grantable(con, QStringLiteral("SELECT AUTOID,NAME FROM TRole ORDER BY AUTOID"));
}

QList<Grantable> fleets(db::Connection& con) {
    return grantable(con, QStringLiteral("SELECT AUTOID,NAME FROM TDICTIONARY WHERE CCODE='020' ORDER BY AUTOID"));
}

QStringList rolesOf(db::Connection& con, const QString& code) {
    return firstColumn(con.select(QStringLiteral("SELECT ROLEID FROM TUSERROLE WHERE CODE=?"), {code}));
}

// Null fleets are filtered out in the SQL, because firstColumn would list them as empty keys.
QStringList fleetsOf(db::Connection& con, const QString& code) {
    return firstColumn(con.select(QStringLiteral("SELECT SSCD FROM TRUCDAUTH WHERE CODE=? AND SSCD IS NOT NULL ORDER BY AUTOID"), {code}));
}

// Both deletes run before the inserts, so an empty list leaves the user without any role or fleet.
// A key listed twice is inserted twice.
void grant(db::Connection& con, const QString& code, const QVariantList& roleKeys, const QVariantList& fleetKeys) {
    con.execute(QStringLiteral("DELETE FROM TUSERROLE WHERE CODE=?"), {code});
    con.execute(QStringLiteral("DELETE FROM TRUCDAUTH WHERE CODE=?"), {code});
    for (const QVariant& role : roleKeys)
        con.execute(QStringLiteral("INSERT INTO TUSERROLE (CODE,ROLEID) VALUES (?,?)"), {code, role});
    for (const QVariant& fleet : fleetKeys)
        con.execute(QStringLiteral("INSERT INTO TRUCDAUTH (CODE,SSCD) VALUES (?,?)"), {code, fleet});
}

db::RowSet rightsCatalogue(db::Connection& con) {
    return con.select(QStringLiteral("SELECT CODE,PCODE,PATH,NAME FROM TAUTHLIST ORDER BY CODE"));
}

QList<QPair<QString, int>> grantsOf(db::Connection& con, const QString& key, int flag) {
    const db::RowSet rows =
        con.select(QStringLiteral("SELECT AUTHCODE,STATEINDEX FROM TRUAUTH WHERE PID=? AND FLAG=?"), {key, flag});
    QList<QPair<QString, int>> out;
    for (int r = 0; r < rows.rowCount(); ++r)
        out.append({rows.value(r, 0).toString(), rows.value(r, 1).toInt()});
    return out;
}

// The delete matches PID and FLAG together: writing key "5" under flag 1 leaves the rows of key
// "5" under flag 0 alone.
void writeGrants(db::Connection& con, const QString& key, int flag, const QList<QPair<QString, int>>& grants) {
    con.execute(QStringLiteral("DELETE FROM TRUAUTH WHERE PID=? AND FLAG=?"), {key, flag});
    for (const auto& [code, state] : grants)
        con.execute(QStringLiteral("INSERT INTO TRUAUTH (PID,AUTHCODE,STATEINDEX,FLAG) VALUES (?,?,?,?)"), {key, code, state, flag});
}

}  // namespace Users
