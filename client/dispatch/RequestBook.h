#pragma once
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

namespace db {
class Connection;
}

// The rules of vehicle requests (TUSEQUESTION) apart from any window: numbers, who approves,
// the texts of their notices, and the commands that move a request on. Every command that
// changes a request locks its row, re-reads it and decides on what it read, so a decision
// taken meanwhile at another workstation is never overwritten.
namespace Requests {

enum Status { New = 0, Decided = 1, Dispatched = 2 };

// "新申请单", "领导审批", "已经出车" (empty for anything else).
QString statusName(int status);

// ---- numbers
// Request numbers come from the sequence GEN_TUSEQUESTION_BILLNO, so two workstations never
// get the same one. The sequence is moved above the highest number in use when it lags behind
// (numbers typed in elsewhere or imported), and a number in use is skipped.
// The number a new request shows on opening: nothing is taken from the sequence.
qint64 proposeNumber(db::Connection& con);
// Takes the next free number. Throws db::DbError.
qint64 takeNumber(db::Connection& con);

// ---- approvers
// A member of staff who receives a request's notices.
struct Recipient {
    QString name;
    QString mobile;    // trimmed; may be empty
    QString deviceId;  // the user account's push device (TUSER.CID), trimmed; may be empty
};
// Who approves a request of the staff member `userCode`: holders of the approval right 021010
// by a grant of their own or through a role, limited to the requester's fleet when the
// requester has one, and every administrator (whatever the fleet). Throws db::DbError.
QList<Recipient> approvers(db::Connection& con, const QString& userCode);
// The requester, as the receiver of the decision (empty when no such staff member).
QList<Recipient> requester(db::Connection& con, const QString& userCode);
// The numbers to text, each once (compared as whole trimmed numbers), in the order found.
QStringList mobiles(const QList<Recipient>& recipients);
// The push receivers, each device once, those without a device left out.
QList<Recipient> devices(const QList<Recipient>& recipients);

// ---- notice texts
struct RequestText {
    qint64 number = 0;
    QString department;
    QString person;
    QDateTime when;
    QString destination;
    QString cause;
};
QString requestMessage(const RequestText& r);
QString decisionMessage(qint64 number, bool agreed, const QString& remark);
QString requestPushTitle();
QString requestPushContent(qint64 number);
QString decisionPushTitle();
QString decisionPushContent(qint64 number, bool agreed);

// ---- the row as it is now
struct State {
    bool closed = false;
    int status = New;
    QString owner;     // OPTNAME
    QString deciderName;  // DDNAME
    QVariant trip;     // CCDID
    bool agreed = false;  // DDCHECK: the leader agreed
};
// Reads the request's state; nullopt when it no longer exists. With `lock` the row is locked
// for the caller's open transaction. Throws db::DbError.
// A staff member (TDRIVER) as a request or a trip names its user: code, name, department.
// nullopt for an unknown key. Throws db::DbError.
struct Staff {
    QVariant code, name, deptId, deptName;
};
std::optional<Staff> staff(db::Connection& con, const QVariant& key);

std::optional<State> readState(db::Connection& con, const QVariant& key, bool lock = false);

// Whether a trip made from the request has come back. Throws db::DbError.
bool hasReturnedTrip(db::Connection& con, const QVariant& key);

// ---- commands (each in a transaction of its own; nothing is asked or shown here)
enum class Outcome {
    Done,
    Missing,        // the request no longer exists
    Closed,         // closed meanwhile
    AlreadyOpen,    // reopening an open request
    NotDispatched,  // cancelling a request that is not dispatched
    TripReturned,   // cancelling a request whose trip has come back
    Busy,           // a transaction of this workstation is open
    Failed,         // the database refused; see the error text
};
struct Result {
    Outcome outcome = Outcome::Failed;
    QString error;
};
// "取消出车": back to the leader's decision; the open trip made from the request is deleted
// (the database then frees vehicle and driver). A trip that has come back is never deleted.
Result cancelDispatch(db::Connection& con, const QVariant& key);
// "关闭申请" / "打开申请".
Result setClosed(db::Connection& con, const QVariant& key, bool closed);

// Runs `work` in a transaction of its own, once more when it met a row another workstation
// was changing at the same moment. Busy when a transaction is already open; a DbError rolls
// back and gives Failed with the server's text.
Result inTransaction(db::Connection& con, const std::function<Outcome()>& work);

}  // namespace Requests
