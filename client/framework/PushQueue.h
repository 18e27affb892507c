#pragma once
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

// The one way the client queues push notices: rows of TAPPTS that the outside push service
// delivers to the receiver's device. The twin of SmsQueue.
//  - The receiver is a staff member (TDRIVER) joined to the user account with the same code
//    (TUSER): the notice carries the staff name (JSR) and the account's device id (JSRCID,
//    TUSER.CID, registered by the mobile application).
//  - A row carries the title, the text, the receiver, SENDFLAG 0, the signed-in user's name
//    (OPTNAME) and the database server's time to the second (OPTTIME, SmsQueue::stamp); PAYLOAD, SENDTIME and
//    MEMO stay empty. Every value is a bound parameter, so any text is stored as typed.
//  - Writing never shows a message: the writing window reports a failure in its own words.
namespace PushQueue {

struct Receiver {
    QVariant staffKey;  // TDRIVER.AUTOID
    QString code;       // staff (and user account) code
    QString name;       // JSR
    QString deviceId;   // JSRCID; empty when the staff member has no account or no device
    bool hasDevice() const { return !deviceId.isEmpty(); }
};

// The receiver by staff code, staff name or staff key; nullopt when there is no such staff
// member. Among staff of the same name the one with a device (then the oldest) is taken.
// Throws db::DbError when the read fails.
std::optional<Receiver> receiverByCode(const QString& code);
std::optional<Receiver> receiverByName(const QString& name);
std::optional<Receiver> receiverByKey(const QVariant& key);

struct Notice {
    QString title;
    QString content;
    QString receiver;  // JSR
    QString deviceId;  // JSRCID
};

// Inserts one notice and returns its key. It runs inside the transaction the caller holds, so
// it is rolled back with the caller's rows; with no transaction open it is written at once.
// Throws db::DbError (nothing is written).
QVariant add(const Notice& notice);
// A notice to a receiver looked up before.
QVariant add(const Receiver& to, const QString& title, const QString& content);

// The re-send rule: the row waits again, without send time and error; its creation time and
// creator stay. Runs in the connection's open transaction when there is one. Throws db::DbError.
void resend(const QVariant& key);

}  // namespace PushQueue
