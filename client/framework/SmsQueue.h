#pragma once
#include "db/RowSet.h"

#include <QDateTime>
#include <QString>
#include <QVariantList>

#include <functional>

// The one way the client queues text messages: rows of TSMSTASK that the outside SMS sender
// picks up. A batch is all or nothing:
//  1. the database server's time is read once; every row of the batch carries it as DTDATE
//     (a failed read: "对不起,读取数据表失败!", nothing queued);
//  2. with a transaction already open on the connection nothing is queued (see Outcome::Busy);
//  3. one transaction; `produce` adds the messages in order; a recipient whose trimmed number
//     is empty is skipped without a word; every value is a bound parameter, so any text is
//     stored as typed; OPTNAME is the signed-in user's name, SENDFLAG and SENDCOUNT 0;
//  4. a failed insert rolls everything back: "对不起,写数据表失败\r\r" + the server's message;
//     a failed read of recipient data (Batch::read): "对不起,读取数据表失败!"; anything else:
//     "对不起,写任务队列失败!";
//  5. commit and "写任务队列成功!" — also when every recipient was skipped.
namespace SmsQueue {

enum class Outcome {
    Queued,       // committed (possibly with no row at all)
    TimeFailed,   // the server time could not be read
    Busy,         // a transaction was already open: nothing queued, "对不起,写任务队列失败!"
    ReadFailed,   // reading recipient data failed
    WriteFailed,  // an insert failed
    Failed,       // any other failure (start, commit, an exception of the producer)
};

// What the producer of a batch works with, inside the batch's transaction.
class Batch {
public:
    // DTDATE of every row of the batch (the server's time, to the second).
    const QDateTime& time() const { return m_time; }
    // Reads recipient data inside the transaction; a failure ends the batch (ReadFailed).
    db::RowSet read(const QString& sql, const QVariantList& params = {});
    // Queues one message to `phone` (trimmed); an empty number is skipped. Returns whether a
    // row was written. A failure ends the batch (WriteFailed).
    bool add(const QString& phone, const QString& message);
    // Rows written so far.
    int count() const { return m_count; }

private:
    friend Outcome queue(const std::function<void(Batch&)>& produce);
    friend int queueWithin(const std::function<void(Batch&)>& produce);
    Batch() = default;
    QDateTime m_time;
    QString m_optName;
    int m_count = 0;
};

// The server's time as a queued row carries it ("yyyy-mm-dd hh:nn:ss"). Throws db::DbError.
QDateTime stamp();

// Runs one batch by the rule above on the data module's connection and shows its message.
Outcome queue(const std::function<void(Batch&)>& produce);

struct Message {
    QString phone;
    QString text;
};
// A batch of prepared messages.
Outcome queue(const QList<Message>& messages);

// The silent form, for a window that queues messages as part of its own write: the rows are
// written inside the transaction the caller holds (one of their own when none is open), so
// they stand or fall with the caller's rows. The same rows as above (one server time for the
// batch, empty numbers skipped, bound values), but no message box is shown — a box must not
// wait for the user while the caller's transaction holds its locks. Any failure throws
// db::DbError with the server's message and leaves the rolling back to the caller (a
// transaction of its own is rolled back here). Returns the number of rows written.
int queueWithin(const std::function<void(Batch&)>& produce);
int queueWithin(const QList<Message>& messages);

// The re-send rule: the row waits again, with no attempts, no send time and no error; its
// creation time and creator stay. Runs in the connection's open transaction when there is one.
// Throws db::DbError.
void resend(const QVariant& key);

// ---- shared by the windows that queue messages from a template

// A group-message window takes a complete copy of its caller's rows (ticked or not) through
// this interface, so a caller of another module needs only the window's class name:
//   auto* w = Windows::create("Tfm_DriverSMS", this);
//   dynamic_cast<SmsQueue::RowsInput*>(w)->setRows(rows);
class RowsInput {
public:
    virtual ~RowsInput() = default;
    virtual void setRows(const db::RowSet& rows) = 0;
};

// `text` with the first occurrence of `placeholder` (letters in any case) replaced by `value`;
// a second occurrence stays as typed.
QString fillOnce(const QString& text, const QString& placeholder, const QString& value);

// The stored template of a message window: Config.ini, section SysSet, under `key`.
// The value is kept as a quoted literal — enclosed in single quotes, every single quote inside
// doubled. Since a settings value is one line, a line break is kept as "\n" and a backslash as
// "\\" inside the quotes; reading turns both back. Reading gives "" for a missing key.
QString storedTemplate(const QString& key);
void storeTemplate(const QString& key, const QString& text);
// The two directions of that form (for tests and for windows that keep templates elsewhere).
QString encodeTemplate(const QString& text);
QString decodeTemplate(const QString& stored);

}  // namespace SmsQueue
