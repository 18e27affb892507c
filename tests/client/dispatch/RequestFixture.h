/*
 * Seeds and empties the tables behind the request and dispatch tests through a connection it
 * borrows, so that connection must outlive it. Helpers whose rows are referred to elsewhere hand
 * back the generated AUTOID, so a test builds from the bottom up: vehicle and request first, then
 * the trip that carries both keys. Rows left by an earlier test go with clear(), which belongs
 * before the first insert.
 */
#pragma once
#include "db/Connection.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

// Rows for the request tests: staff, user accounts, grants, roles, fleets, requests and trips.
struct RequestFixture {
    db::Connection& con;

    // Trips go first because they carry the keys of requests and vehicles (APPID, CARID); grants
    // and memberships go before the roles and users they name.
    void clear() {
        for (const char* t : {"TCCGL", "TUSEQUESTION", "TSMSTASK", "TAPPTS", "TRUAUTH", "TUSERROLE", "TROLE", "TRUCDAUTH",
                              "TUSER", "TDRIVER", "TCAR"})
            con.execute(QStringLiteral("DELETE FROM ") + QLatin1String(t));
    }
    qint64 staff(const QString& code, const QString& name, const QVariant& mobile = {}, const QVariant& fleet = {}) {
        return con.select("INSERT INTO TDRIVER (CODE,NAME,MOBILE,SSCD) VALUES (?,?,?,?) RETURNING AUTOID",
                          {code, name, mobile, fleet})
            .int64(0, "AUTOID");
    }
    void user(const QString& code, bool admin = false, const QVariant& device = {}) {
        con.execute("INSERT INTO TUSER (CODE,\"ADMIN\",STOP,CID) VALUES (?,?,0,?)", {code, admin ? 1 : 0, device});
    }
    // FLAG tells what PID holds: 2 for a user code, as here, and 1 for a role's AUTOID written as
    // text, as in role().
    void grant(const QString& code, const QString& right, int state = 2) {
        con.execute("INSERT INTO TRUAUTH (FLAG,PID,AUTHCODE,STATEINDEX) VALUES (2,?,?,?)", {code, right, state});
    }
    // The role row has to come first, because its generated key becomes the PID of the grant.
    qint64 role(const QString& code, const QString& right) {
        const qint64 id =
            con.select("INSERT INTO TROLE (CODE,NAME,STOP) VALUES (?,?,0) RETURNING AUTOID", {code, code}).int64(0, "AUTOID");
        con.execute("INSERT INTO TRUAUTH (FLAG,PID,AUTHCODE,STATEINDEX) VALUES (1,?,?,2)", {QString::number(id), right});
        return id;
    }
    void member(const QString& code, qint64 role) {
        con.execute("INSERT INTO TUSERROLE (CODE,ROLEID) VALUES (?,?)", {code, role});
    }
    void fleetOf(const QString& code, qint64 fleet) {
        con.execute("INSERT INTO TRUCDAUTH (CODE,SSCD) VALUES (?,?)", {code, fleet});
    }
    // A request of `userCode` entered by `owner`.
    qint64 request(qint64 number, const QString& userCode, const QString& owner, int status = 0, const QVariant& agreed = {},
                   int stop = 0, const QDateTime& made = QDateTime(QDate(2026, 3, 30), QTime(9, 0))) {
        // The user code fills USENAME as well, and the journey is dated one day after entry: by
        // default entered 2026-03-30 09:00 for 2026-03-31 09:00.
        return con.select("INSERT INTO TUSEQUESTION (BILLNO,MKDATE,DEPTID,DEPTNAME,USERCODE,USENAME,DTDATE,CAUSE,DESTINATION,"
                          "STATUS,STOP,OPTNAME,DDCHECK,YCTYPE,CTFLAG) VALUES (?,?,-1,'办公室',?,?,?,'开会','市政府',?,?,?,?,"
                          "'职员',1) RETURNING AUTOID",
                          {number, made, userCode, userCode, made.addDays(1), status, stop, owner, agreed})
            .int64(0, "AUTOID");
    }
    qint64 car(const QString& plate) {
        return con.select("INSERT INTO TCAR (CODE,STATUS,STOP) VALUES (?,'可用',0) RETURNING AUTOID", {plate}).int64(0, "AUTOID");
    }
    // A trip made from a request (the database then marks the request dispatched).
    qint64 trip(qint64 car, qint64 request, const QVariant& returned = {}) {
        // Without `returned`, SCDATE gets no date and the trip counts as still out.
        return con.select("INSERT INTO TCCGL (CARID,DTDATE,APPID,SCDATE) VALUES (?,?,?,?) RETURNING AUTOID",
                          {car, QDateTime(QDate(2026, 3, 31), QTime(8, 0)), request, returned})
            .int64(0, "AUTOID");
    }
    int count(const QString& table) { return con.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt(); }
};
