/*
 * Keeps the rules of vehicle requests: numbering, who is told about them, the message texts, and
 * the changes of state. cancelDispatch() and setClosed() run through inTransaction(), lock the
 * request with readState() and decide from that fresh row, so what a window showed earlier does
 * not count. Refusals come back as an Outcome and database errors as Failed with their text. The
 * recipient queries share one column order, and their lists may repeat a person until mobiles() or
 * devices() thins them out.
 */
#include "client/dispatch/RequestBook.h"

#include "db/Connection.h"
#include "common/Log.h"
#include "db/Transaction.h"

#include <QSet>

namespace Requests {
namespace {

const QString kSequence = QStringLiteral("GEN_TUSEQUESTION_BILLNO");

// Whether a request numbered `number` or higher exists (the ascending index on BILLNO answers).
bool numberAtOrAbove(db::Connection& con, qint64 number) {
    return !con.select(QStringLiteral("SELECT FIRST 1 1 FROM TUSEQUESTION WHERE BILLNO>=?"), {number}).isEmpty();
}

qint64 highestNumber(db::Connection& con) {
    return con.scalar(QStringLiteral("SELECT MAX(BILLNO) FROM TUSEQUESTION")).toLongLong();
}

// A step of 0 reads the sequence without moving it. GEN_ID works outside transaction control, so a
// number taken is not given back by a rollback and gaps can occur.
qint64 sequenceAdd(db::Connection& con, qint64 step) {
    return con.scalar(QStringLiteral("SELECT GEN_ID(") + kSequence + QStringLiteral(",") + QString::number(step) +
                      QStringLiteral(") FROM RDB$DATABASE"))
        .toLongLong();
}

// The three ways of holding the approval right. `fleet` limits users to those authorised for
// the requester's fleet (a condition on C, the user account).
const QString kRecipientColumns = QStringLiteral("SELECT B.NAME,B.MOBILE,C.CID ");
// Its placeholder stands before the one for the right in the finished SQL, so the fleet must be
// added to the parameters first. As a condition on C it also drops people without a user account.
const QString kFleetOfUser = QStringLiteral(" AND C.CODE IN (SELECT CODE FROM TRUCDAUTH WHERE SSCD=?)");
const QString kApproveRight = QStringLiteral("021010");

// Reads by position and so depends on the order in kRecipientColumns: name, mobile, device id. A
// null from the outer joins becomes an empty string, which mobiles() and devices() skip.
QList<Recipient> recipientsOf(const db::RowSet& rows) {
    QList<Recipient> out;
    for (int r = 0; r < rows.rowCount(); ++r)
        out << Recipient{rows.value(r, 0).toString().trimmed(), rows.value(r, 1).toString().trimmed(),
                         rows.value(r, 2).toString().trimmed()};
    return out;
}

}  // namespace

// The same texts as the STATUSNAME column of the request lists; change both together. An unknown
// status gives an empty text.
QString statusName(int status) {
    switch (status) {
    case New:
        return QStringLiteral("新申请单");
    case Decided:
        return QStringLiteral("领导审批");
    case Dispatched:
        return QStringLiteral("已经出车");
    default:
        return QString();
    }
}

// A preview that reserves nothing: two workstations can be shown the same number. With the
// sequence at 40 it proposes 41, or 46 if requests up to 45 exist.
qint64 proposeNumber(db::Connection& con) {
    const qint64 current = sequenceAdd(con, 0);
    if (numberAtOrAbove(con, current + 1))
        return highestNumber(con) + 1;
    return current + 1;
}

// Takes a number for good. With the sequence at 40 and requests up to 45, the first pass draws 41,
// moves the sequence on by 4 to 45, and the second pass returns 46.
qint64 takeNumber(db::Connection& con) {
    for (;;) {
        const qint64 n = sequenceAdd(con, 1);
        if (!numberAtOrAbove(con, n))
            return n;
        // The sequence lags behind the numbers in use: move it past the highest one.
        const qint64 top = highestNumber(con);
        // When n equals the highest number there is nothing to skip, and the next pass draws the
        // one after it.
        if (top > n)
            sequenceAdd(con, top - n);
    }
}

// Joins three lists: staff holding the right themselves, administrators, and staff holding it
// through a role. Someone who qualifies twice appears twice.
QList<Recipient> approvers(db::Connection& con, const QString& userCode) {
    const QVariant fleet = con.scalar(QStringLiteral("SELECT SSCD FROM TDRIVER WHERE CODE=?"), {userCode.trimmed()});
    // A requester whose fleet is null or below 1 has no fleet to match, so the approvers are then
    // not narrowed at all.
    const bool limited = fleet.isValid() && !fleet.isNull() && fleet.toLongLong() >= 1;
    QVariantList params;
    QString sql = kRecipientColumns +
                  QStringLiteral("FROM TRUAUTH A LEFT JOIN TDRIVER B ON A.PID=B.CODE LEFT JOIN TUSER C ON B.CODE=C.CODE "
                                 "WHERE A.FLAG=2 ");
    if (limited) {
        sql += kFleetOfUser;
        params << fleet;
    }
    sql += QStringLiteral(" AND A.AUTHCODE=? AND A.STATEINDEX IN (2,3)");
    params << kApproveRight;
    QList<Recipient> out = recipientsOf(con.select(sql, params));

    // Every administrator (an account is needed to be one, so the few accounts lead).
    out += recipientsOf(con.select(kRecipientColumns + QStringLiteral("FROM TUSER C JOIN TDRIVER B ON B.CODE=C.CODE "
                                                                      "WHERE C.\"ADMIN\"=1")));

    params.clear();
    sql = kRecipientColumns + QStringLiteral("FROM TUSERROLE A LEFT JOIN TDRIVER B ON A.CODE=B.CODE "
                                             "LEFT JOIN TUSER C ON B.CODE=C.CODE WHERE 1=1 ");
    if (limited) {
        sql += kFleetOfUser;
        params << fleet;
    }
    // PID holds a role id in the rows with FLAG 1 and a staff code in those with FLAG 2, hence the
    // cast to text for the comparison.
    sql += QStringLiteral(" AND CAST(A.ROLEID AS VARCHAR(60)) IN (SELECT PID FROM TRUAUTH WHERE FLAG=1 AND AUTHCODE=? "
                          "AND STATEINDEX IN (2,3))");
    params << kApproveRight;
    out += recipientsOf(con.select(sql, params));
    return out;
}

QList<Recipient> requester(db::Connection& con, const QString& userCode) {
    return recipientsOf(con.select(
        kRecipientColumns + QStringLiteral("FROM TDRIVER B LEFT JOIN TUSER C ON B.CODE=C.CODE WHERE B.CODE=?"),
        {userCode.trimmed()}));
}

// Keeps the first occurrence and the order, so a person found by several routes gets one message.
QStringList mobiles(const QList<Recipient>& recipients) {
    QStringList out;
    QSet<QString> seen;
    for (const Recipient& r : recipients)
        if (!r.mobile.isEmpty() && !seen.contains(r.mobile)) {
            seen.insert(r.mobile);
            out << r.mobile;
        }
    return out;
}

// Returns whole recipients because the name may be needed along with the device. Of two people
// sharing a device id, the first one stays.
QList<Recipient> devices(const QList<Recipient>& recipients) {
    QList<Recipient> out;
    QSet<QString> seen;
    for (const Recipient& r : recipients)
        if (!r.deviceId.isEmpty() && !seen.contains(r.deviceId)) {
            seen.insert(r.deviceId);
            out << r;
        }
    return out;
}

QString requestMessage(const RequestText& r) {
    return QStringLiteral("用车申请(单号：") + QString::number(r.number) + QStringLiteral("):") + r.department + u'-' +
           r.person + QStringLiteral("于") + r.when.toString(QStringLiteral("yyyy年MM月dd日HH时mm分")) +
           QStringLiteral("去") + r.destination + r.cause + QStringLiteral(",请审批.");
}

QString decisionMessage(qint64 number, bool agreed, const QString& remark) {
    return QStringLiteral("用车申请(单号：") + QString::number(number) +
           (agreed ? QStringLiteral(")审批已通过.") : QStringLiteral(")审批未通过.")) + remark + u'.';
}

QString requestPushTitle() {
    return QStringLiteral("审批提示");
}

QString requestPushContent(qint64 number) {
    return QStringLiteral("您有需要审批的用车申请，(单号：") + QString::number(number) + u')';
}

QString decisionPushTitle() {
    return QStringLiteral("审批结果");
}

QString decisionPushContent(qint64 number, bool agreed) {
    return (agreed ? QStringLiteral("用车申请审批已通过，(单号：") : QStringLiteral("用车申请审批未通过，(单号：")) +
           QString::number(number) + u')';
}

// With `lock` the row stays locked until the transaction ends, so ask for it only inside one. A
// null STOP or DDCHECK reads as 0, meaning not closed and not agreed.
std::optional<State> readState(db::Connection& con, const QVariant& key, bool lock) {
    const db::RowSet rows =
        con.select(QStringLiteral("SELECT STOP,STATUS,OPTNAME,DDNAME,CCDID,DDCHECK FROM TUSEQUESTION WHERE AUTOID=?") +
                       (lock ? QStringLiteral(" WITH LOCK") : QString()),
                   {key});
    if (rows.isEmpty())
        return std::nullopt;
    State s;
    s.closed = rows.value(0, 0).toInt() == 1;
    s.status = rows.value(0, 1).toInt();
    s.owner = rows.value(0, 2).toString().trimmed();
    s.deciderName = rows.value(0, 3).toString().trimmed();
    s.trip = rows.value(0, 4);
    s.agreed = rows.value(0, 5).toInt() == 1;
    return s;
}

// Looks up by AUTOID, unlike requester(), which takes the staff code. The outer join keeps a
// person without a department, whose department name is then null.
std::optional<Staff> staff(db::Connection& con, const QVariant& key) {
    const db::RowSet r = con.select(QStringLiteral("SELECT A.CODE,A.NAME,A.DEPTID,B.NAME DEPTNAME FROM TDRIVER A "
                                                   "LEFT JOIN TDEPARTMENT B ON A.DEPTID=B.AUTOID WHERE A.AUTOID=?"),
                                    {key});
    if (r.isEmpty())
        return std::nullopt;
    return Staff{r.value(0, 0), r.value(0, 1), r.value(0, 2), r.value(0, 3)};
}

// SCDATE is empty while the vehicle is out, so a filled one marks a trip as returned.
bool hasReturnedTrip(db::Connection& con, const QVariant& key) {
    return !con.select(QStringLiteral("SELECT FIRST 1 1 FROM TCCGL WHERE APPID=? AND SCDATE IS NOT NULL"), {key}).isEmpty();
}

// `work` can run twice, so it must read its state anew on each run and do nothing outside the
// database, such as sending a message.
Result inTransaction(db::Connection& con, const std::function<Outcome()>& work) {
    // Refuses to join a transaction that is already open, since the commit or rollback here would
    // otherwise decide over the caller's changes too.
    if (con.inTransaction())
        return {Outcome::Busy, {}};
    try {
        // After a conflict the second try reads what the other workstation committed.
        const Outcome o = db::inTransaction(con, db::kRetryOnce, [&](db::Transaction& tx) {
            const Outcome done = work();
            if (done == Outcome::Done)
                tx.commit();
            return done;  // anything else is rolled back
        });
        return {o, {}};
    } catch (const db::DbError& e) {
        Log::dbFailure(lcDispatch(), e);
        return {Outcome::Failed, e.message()};
    }
}

// Puts a dispatched request back to the decided state and removes its trip.
Result cancelDispatch(db::Connection& con, const QVariant& key) {
    return inTransaction(con, [&] {
        const std::optional<State> s = readState(con, key, true);
        if (!s)
            return Outcome::Missing;
        if (s->closed)
            return Outcome::Closed;
        if (s->status != Dispatched)
            return Outcome::NotDispatched;
        // A trip that has come back carries costs, readings and tolls: it stays.
        if (hasReturnedTrip(con, key))
            return Outcome::TripReturned;
        // Both statements stand or fall together: a failure in the delete also restores the status
        // and the link.
        con.execute(QStringLiteral("UPDATE TUSEQUESTION SET STATUS=1,CCDID=NULL WHERE AUTOID=?"), {key});
        con.execute(QStringLiteral("DELETE FROM TCCGL WHERE APPID=?"), {key});
        return Outcome::Done;
    });
}

Result setClosed(db::Connection& con, const QVariant& key, bool closed) {
    return inTransaction(con, [&] {
        const std::optional<State> s = readState(con, key, true);
        if (!s)
            return Outcome::Missing;
        // Closing a closed request and reopening an open one each have their own outcome, so the
        // caller can tell that nothing was changed.
        if (s->closed == closed)
            return closed ? Outcome::Closed : Outcome::AlreadyOpen;
        con.execute(QStringLiteral("UPDATE TUSEQUESTION SET STOP=? WHERE AUTOID=?"), {closed ? 1 : 0, key});
        return Outcome::Done;
    });
}

}  // namespace Requests
