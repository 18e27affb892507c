/*
 * Holds the rules for sending a vehicle out and registering its return, the lookups that prefill
 * the trip forms, and the texts sent to passenger and driver. The refusal functions return an
 * empty text when nothing stands in the way, so forms can ask beforehand and the write functions
 * can ask again under lock. writeDispatch() saves a trip with its messages in one transaction;
 * writeReturn() and deleteReturn() pass their own checks to lockedSave(). These writers open their
 * own transaction, so they answer Busy when the connection is already in one. After a failure the
 * caller's record holds the values it came with.
 */
#include "client/dispatch/TripBook.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "client/framework/EditRecord.h"
#include "client/framework/Formats.h"
#include "client/framework/RecordStore.h"
#include "client/dispatch/RequestBook.h"
#include "common/Log.h"
#include "db/Transaction.h"

#include <functional>

namespace Trips {

namespace {

const QString kAvailable = QStringLiteral("可用");
const QString kVip = QStringLiteral("贵宾");

// Tells an entered value from an empty one. A Decimal counts as set even when it is 0, while text
// made up of blanks does not.
bool isSet(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return false;
    return v.metaType() == QMetaType::fromType<db::Decimal>() || !v.toString().trimmed().isEmpty();
}

QString reading(const QVariant& v) {
    return Formats::toDecimal(v).format(0, 4);
}

// Minutes since 1899-12-30 00:00, the seconds dropped.
qint64 wholeMinutes(const QDateTime& t) {
    // Days are counted from the origin and turned into minutes: 1900-01-01 01:30 is 2 * 1440 + 90
    // = 2970. The origin cancels out when two results are subtracted, as daysOut() does.
    static const QDate origin(1899, 12, 30);
    return origin.daysTo(t.date()) * 1440 + t.time().hour() * 60 + t.time().minute();
}

// An invalid time becomes an empty text, which the messages then show in place of the time.
QString dispatchMinute(const QDateTime& t) {
    return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QString();
}

// First column of the first row, trimmed. No row and an empty value give the same result, so
// callers cannot tell them apart.
QString firstText(db::Connection& con, const QString& sql, const QVariantList& params) {
    const db::RowSet r = con.select(sql, params);
    return r.isEmpty() ? QString() : r.value(0, 0).toString().trimmed();
}

}  // namespace

// Compares the vehicle's stored status with the one the operation needs: available for a dispatch,
// out for a return. Without a status the result keeps its initial kind and an empty status text.
// With lock the status is read for a write that follows in the same transaction.
Availability availabilityFor(db::Connection& con, const QVariant& car, const QString& wanted, bool lock) {
    const std::optional<QString> status = RecordStore::vehicleStatus(con, car, lock);
    Availability a;
    if (!status)
        return a;
    a.status = *status;
    a.kind = a.status == wanted ? Availability::Available : Availability::NotAvailable;
    return a;
}

Availability availability(db::Connection& con, const QVariant& car, bool lock) {
    return availabilityFor(con, car, kAvailable, lock);
}

// An empty text means the vehicle may go out. Only the NotAvailable case reaches the last line,
// where the status found is quoted to the user.
QString dispatchRefusal(const Availability& a) {
    switch (a.kind) {
    case Availability::Available:
        return QString();
    case Availability::Missing:
        return QStringLiteral("对不起,该车牌不存在!");
    case Availability::NotAvailable:
        break;
    }
    return QStringLiteral("对不起,该车辆当前处于〖") + a.status + QStringLiteral("〗状态,不能出车!");
}

// Proposes the return reading of the trip entered last, by AUTOID and not by date. If that trip is
// still out its reading is empty and is returned as such; the vehicle's initial reading is used
// only when it has no trip at all.
QVariant defaultReading(db::Connection& con, const QVariant& car) {
    const db::RowSet last = con.select(QStringLiteral("SELECT FIRST 1 SCLC FROM TCCGL WHERE CARID=? ORDER BY AUTOID DESC"), {car});
    if (!last.isEmpty())
        return last.value(0, 0);
    return con.scalar(QStringLiteral("SELECT INITLC FROM TCAR WHERE AUTOID=?"), {car});
}

// Finds the reading a trip starting at the given time may not fall below. It looks at the trip
// before that time, not at the newest one, so a trip entered late is measured against its real
// predecessor. Among trips with the same time the one entered last counts.
ReadingFloor readingFloor(db::Connection& con, const QVariant& car, const QDateTime& when) {
    const db::RowSet before = con.select(
        // "DTDATE+0": the vehicle's trips are found by its key; a range on the date index would
        // mark nearly every trip of every vehicle first.
        QStringLiteral("SELECT FIRST 1 SCLC FROM TCCGL WHERE CARID=? AND DTDATE+0<? ORDER BY DTDATE DESC,AUTOID DESC"),
        {car, when});
    ReadingFloor f;
    if (!before.isEmpty()) {
        // Set even when that trip has no return reading yet; it selects the wording of the
        // refusal, last return or initial reading.
        f.fromTrip = true;
        f.reading = before.value(0, 0);
        return f;
    }
    f.reading = con.scalar(QStringLiteral("SELECT INITLC FROM TCAR WHERE AUTOID=?"), {car});
    return f;
}

QString readingRefusal(const ReadingFloor& floor, const QVariant& value) {
    // An unknown floor (a trip before that is still out, a vehicle without initial reading)
    // counts as 0, as does an empty reading.
    const db::Decimal least = isSet(floor.reading) ? Formats::toDecimal(floor.reading) : db::Decimal();
    const db::Decimal now = isSet(value) ? Formats::toDecimal(value) : db::Decimal();
    // An equal reading is accepted. With a floor of 12000.5 a reading of 12000 is refused and
    // 12000.5 passes; an empty reading counts as 0 and is refused as soon as the floor is above 0.
    if (!(now < least))
        return QString();
    return (floor.fromTrip ? QStringLiteral("对不起,当前出车里程不能小于上次回车里程〖")
                           : QStringLiteral("对不起,当前出车里程不能小于初始里程〖")) +
           reading(floor.reading) + QStringLiteral("〗!");
}

// The first reason that applies is returned, from deleted through closed and dispatched to not
// agreed. A linked trip counts as dispatched whatever the status says. writeDispatch() passes lock
// as true inside its transaction and false when it merely looks for the cause of a conflict.
QString requestRefusal(db::Connection& con, const QVariant& request, bool lock) {
    const std::optional<Requests::State> s = Requests::readState(con, request, lock);
    if (!s)
        return QStringLiteral("对不起,当前用车申请单已被删除!");
    if (s->closed)
        return QStringLiteral("对不起,当前用车申请单已为关闭状态!");
    if (s->status == Requests::Dispatched || isSet(s->trip))
        return QStringLiteral("对不起,当前用车申请单已经出车,不能再次出车!");
    if (!s->agreed)
        return QStringLiteral("对不起,当前用车申请单领导未同意,不能出车!");
    return QString();
}

// The time out in days with four decimals: from 08:00 to 14:00 the next day is 1800 minutes, 1800
// / 1440 = 1.25. Both ends lose their seconds first, so 08:00:59 to 08:01:00 counts as one minute.
// A return before the departure gives a negative result. The quotient can be dereferenced because
// the divisor is a constant other than 0.
db::Decimal daysOut(const QDateTime& out, const QDateTime& back) {
    const qint64 minutes = wholeMinutes(back) - wholeMinutes(out);
    return *db::Decimal::fromInt(minutes).dividedBy(db::Decimal::fromInt(1440), 4);
}

// Rounded once, after multiplying: 0.333 * 100.1 = 33.3333 becomes 33.33.
db::Decimal subsidy(const db::Decimal& rate, const db::Decimal& distance) {
    return (rate * distance).rounded(2);
}

// The names in brackets are the ones users write in the settings, so renaming one here would leave
// it unfilled in existing templates. The passenger is told the driver's name and number.
QString passengerText(const QString& templ, const Trip& t, const QString& driverMobile, const QString& company) {
    QString s = templ;  // decoded once, when it was read from the settings
    s = SmsQueue::fillOnce(s, QStringLiteral("[cph]"), t.plate);
    s = SmsQueue::fillOnce(s, QStringLiteral("[sqdh]"), t.billNo);
    s = SmsQueue::fillOnce(s, QStringLiteral("[dept]"), t.department);
    s = SmsQueue::fillOnce(s, QStringLiteral("[sxry]"), t.companions);
    // "[jsydh]" before "[jsy]": the shorter name is not a part of the longer one's brackets,
    // but the order keeps the replacement independent of it.
    s = SmsQueue::fillOnce(s, QStringLiteral("[jsydh]"), driverMobile);
    s = SmsQueue::fillOnce(s, QStringLiteral("[jsy]"), t.driver);
    s = SmsQueue::fillOnce(s, QStringLiteral("[mdd]"), t.destination);
    s = SmsQueue::fillOnce(s, QStringLiteral("[cause]"), t.cause);
    s = SmsQueue::fillOnce(s, QStringLiteral("[ccsj]"), dispatchMinute(t.when));
    s = SmsQueue::fillOnce(s, QStringLiteral("[gsm]"), company);
    return s;
}

// The counterpart for the driver, who gets the passenger's name and number through [ycr] and
// [ycrdh]. The driver placeholders [jsy] and [jsydh] are not filled here and would stay in the
// text as written.
QString driverText(const QString& templ, const Trip& t, const QString& passengerMobile, const QString& company) {
    QString s = templ;  // decoded once, when it was read from the settings
    s = SmsQueue::fillOnce(s, QStringLiteral("[cph]"), t.plate);
    s = SmsQueue::fillOnce(s, QStringLiteral("[sqdh]"), t.billNo);
    s = SmsQueue::fillOnce(s, QStringLiteral("[dept]"), t.department);
    s = SmsQueue::fillOnce(s, QStringLiteral("[sxry]"), t.companions);
    s = SmsQueue::fillOnce(s, QStringLiteral("[ycrdh]"), passengerMobile);
    s = SmsQueue::fillOnce(s, QStringLiteral("[ycr]"), t.passenger);
    s = SmsQueue::fillOnce(s, QStringLiteral("[mdd]"), t.destination);
    s = SmsQueue::fillOnce(s, QStringLiteral("[cause]"), t.cause);
    s = SmsQueue::fillOnce(s, QStringLiteral("[ccsj]"), dispatchMinute(t.when));
    s = SmsQueue::fillOnce(s, QStringLiteral("[gsm]"), company);
    return s;
}

QString pushTitle() {
    return QStringLiteral("出车提示");
}

// Name and number are joined by a space and then trimmed, so a missing number leaves no gap before
// the comma.
QString passengerPush(const Trip& t, const QString& driverMobile) {
    return QStringLiteral("驾驶员：") + QString(t.driver + u' ' + driverMobile).trimmed() + QStringLiteral("，车牌：") + t.plate +
           QStringLiteral("，用车人：") + t.passenger + QStringLiteral("，目的地：") + t.destination + QStringLiteral("，时间：") +
           dispatchMinute(t.when);
}

QString driverPush(const Trip& t, const QString& passengerMobile) {
    return QStringLiteral("用车人：") + QString(t.passenger + u' ' + passengerMobile).trimmed() + QStringLiteral("，车牌：") + t.plate +
           QStringLiteral("，驾驶员：") + t.driver + QStringLiteral("，目的地：") + t.destination + QStringLiteral("，时间：") +
           dispatchMinute(t.when);
}

// The vip flag selects the table searched, TGBXX instead of TDRIVER. With withMobile, people of
// that name without a number are passed over, so a namesake who has one can be found. Stopped
// entries are left out.
QString passengerMobile(db::Connection& con, const QString& name, bool vip, bool withMobile) {
    if (name.trimmed().isEmpty())
        return QString();
    const QString table = vip ? QStringLiteral("TGBXX") : QStringLiteral("TDRIVER");
    const QString mobile = withMobile ? QStringLiteral("coalesce(A.MOBILE,'')<>'' AND ") : QString();
    return firstText(con,
                     QStringLiteral("SELECT A.MOBILE FROM ") + table + QStringLiteral(" A WHERE ") + mobile +
                         QStringLiteral("coalesce(A.STOP,0)<>1 AND A.NAME=?"),
                     {name.trimmed()});
}

QString driverMobile(db::Connection& con, qint64 driverId) {
    // An id of 0 or less means no driver is chosen, and no query is made.
    if (driverId <= 0)
        return QString();
    return firstText(con, QStringLiteral("SELECT A.MOBILE FROM TDRIVER A WHERE coalesce(A.STOP,0)<>1 AND A.AUTOID=?"),
                     {driverId});
}

// The condition on B.CID drops people without a user account or without a device, although the
// join is a LEFT JOIN. A result with a name therefore also has a device id.
Device passengerDevice(db::Connection& con, const QString& name) {
    const db::RowSet r = con.select(
        QStringLiteral("SELECT A.NAME,B.CID FROM TDRIVER A LEFT JOIN TUSER B ON A.CODE=B.CODE WHERE coalesce(B.CID,'')<>'' "
                       "AND coalesce(A.STOP,0)<>1 AND A.NAME=?"),
        {name.trimmed()});
    if (r.isEmpty())
        return {};
    return {r.value(0, 0).toString().trimmed(), r.value(0, 1).toString().trimmed()};
}

// Unlike passengerDevice() this keeps a driver without a device: the name is filled and the device
// id may be empty, so a caller must test the id before sending.
Device driverDevice(db::Connection& con, qint64 driverId) {
    if (driverId <= 0)
        return {};
    const db::RowSet r = con.select(
        QStringLiteral("SELECT A.NAME,B.CID FROM TDRIVER A LEFT JOIN TUSER B ON A.CODE=B.CODE WHERE coalesce(A.STOP,0)<>1 "
                       "AND A.AUTOID=?"),
        {driverId});
    if (r.isEmpty())
        return {};
    return {r.value(0, 0).toString().trimmed(), r.value(0, 1).toString().trimmed()};
}

// The LEFT JOIN keeps a vehicle whose driver is not set or no longer exists; the name is then
// null. Both values are empty when the vehicle itself is not found.
VehicleDriver vehicleDriver(db::Connection& con, const QVariant& car) {
    const db::RowSet r = con.select(
        QStringLiteral("SELECT A.DRIVERID,B.NAME DRIVERNAME FROM TCAR A LEFT JOIN TDRIVER B ON A.DRIVERID=B.AUTOID "
                       "WHERE A.AUTOID=?"),
        {car});
    if (r.isEmpty())
        return {};
    return {r.value(0, 0), r.value(0, 1)};
}

// The joins do not remove a request whose department or requester is gone, so nullopt means the
// request itself does not exist. The requester is joined by CODE, the department by AUTOID.
std::optional<RequestDetails> requestDetails(db::Connection& con, const QVariant& request) {
    const db::RowSet r = con.select(
        QStringLiteral("SELECT A.DEPTID,A.CAUSE,A.DESTINATION,A.CMEMO,B.NAME DEPTNAME,C.NAME USENAME FROM TUSEQUESTION A "
                       "LEFT JOIN TDEPARTMENT B ON A.DEPTID=B.AUTOID LEFT JOIN TDRIVER C ON A.USERCODE=C.CODE "
                       "WHERE A.AUTOID=?"),
        {request});
    if (r.isEmpty())
        return std::nullopt;
    return RequestDetails{r.value(0, QStringLiteral("DEPTID")), r.value(0, QStringLiteral("DEPTNAME")),
                          r.value(0, QStringLiteral("CAUSE")),  r.value(0, QStringLiteral("DESTINATION")),
                          r.value(0, QStringLiteral("CMEMO")),  r.value(0, QStringLiteral("USENAME"))};
}

bool requestNumberRequired(db::Connection& con) {
    const db::RowSet sp = con.select(QStringLiteral("SELECT CODE FROM TDICTIONARY WHERE CCODE='SYS_SP'"));
    // Only the first character counts: "1" and "10" switch the requirement on, "01" does not.
    // Without the entry no number is required.
    return !sp.isEmpty() && sp.value(0, 0).toString().startsWith(u'1');
}

// Takes the fees of the latest returned trip of this vehicle to exactly this destination. Trips
// still out have no SCDATE and are skipped, as their fees are not yet entered.
std::optional<LastFees> lastFees(db::Connection& con, const QVariant& car, const QString& destination) {
    const db::RowSet r = con.select(QStringLiteral("SELECT FIRST 1 GLF,ETCGLF FROM TCCGL WHERE CARID=? AND DESTINATION=? AND "
                                                   "(SCDATE IS NOT NULL) ORDER BY SCDATE DESC"),
                                    {car, destination});
    if (r.isEmpty())
        return std::nullopt;
    return LastFees{r.value(0, QStringLiteral("GLF")), r.value(0, QStringLiteral("ETCGLF"))};
}

// A card with no entry in TETC passes, because its missing STOP counts as 0; a stopped card does
// not. The result is empty for a stopped card as well as for a vehicle without one.
QVariant vehicleEtcCard(db::Connection& con, const QVariant& car) {
    const db::RowSet r = con.select(
        QStringLiteral("SELECT A.ETC FROM TCAR A LEFT JOIN TETC B ON A.ETC=B.CODE WHERE coalesce(B.STOP,0)=0 AND A.AUTOID=?"),
        {car});
    return r.isEmpty() ? QVariant() : r.value(0, 0);
}

WriteResult writeDispatch(db::Connection& con, EditRecord& record, const QList<SmsQueue::Message>& sms,
                          const QList<PushQueue::Notice>& push) {
    // The function commits and rolls back on its own, which it could not do inside a transaction
    // begun by the caller.
    if (con.inTransaction())
        return {WriteResult::Busy, QStringLiteral("对不起,写短信或推送表失败!")};
    // Saving may change the record before a later step fails. The copy lets a retry, or the user's
    // next attempt, start from the values entered.
    const EditRecord before = record;
    const QVariant car = record.value(QStringLiteral("CARID"));
    const QVariant request = record.value(QStringLiteral("APPID"));
    // Runs at most twice: each path returns except the first conflict without a visible reason.
    for (int attempt = 0;; ++attempt) {
        // Tells the handler below whether the trip itself had been written when the error came.
        bool saved = false;
        try {
            db::Transaction tx(con);
            WriteResult refused;
            // Vehicle and request are read with lock inside the transaction, so the answers given
            // to the form earlier are not relied on. The vehicle comes first; keeping one order
            // for all writers avoids two of them waiting for each other.
            const Availability a = availability(con, car, true);
            if (!a.ok()) {
                refused = {WriteResult::VehicleRefused, dispatchRefusal(a)};
            } else if (isSet(request)) {
                refused.message = requestRefusal(con, request, true);
                refused.outcome = WriteResult::RequestRefused;
            }
            // The message alone decides. The outcome is set beforehand even when the check found
            // nothing, and is then overwritten by the next check or dropped.
            if (refused.message.isEmpty()) {
                refused.message = readingRefusal(
                    readingFloor(con, car, record.value(QStringLiteral("DTDATE")).toDateTime()), record.value(QStringLiteral("CCLC")));
                refused.outcome = WriteResult::ReadingRefused;
            }
            if (!refused.message.isEmpty())
                return refused;  // rolled back
            record.save(con);
            saved = true;
            // Queued before the commit, so an error here leaves the trip uncommitted too.
            if (!sms.isEmpty())
                SmsQueue::queueWithin(sms);
            for (const PushQueue::Notice& n : push)
                PushQueue::add(n);
            tx.commit();
            return {WriteResult::Done, QString()};
        } catch (const db::DbError& e) {
            // Rolled back by now; the form keeps what the user entered.
            record = before;
            // Once the record was saved, any error up to and including the commit is reported as a
            // message failure, and no second attempt is made.
            if (saved) {
                Log::dbFailure(lcDispatch(), e);
                return {WriteResult::MessagesFailed, QStringLiteral("对不起,写短信或推送表失败!")};
            }
            if (!e.isConflict()) {
                Log::dbFailure(lcDispatch(), e);
                return {WriteResult::Failed, e.message()};
            }
            // Another workstation wrote the vehicle or the request at the same moment: its
            // write decides. The vehicle as it is now tells the user why; a second conflict
            // without a visible reason gives up.
            try {
                // Looks for the reason after the rollback: first the vehicle's status, then the
                // request. If either now refuses, the user gets that text instead of a database
                // error.
                const Availability now = availability(con, car);
                if (!now.ok())
                    return {WriteResult::VehicleRefused, dispatchRefusal(now)};
                if (isSet(request)) {
                    const QString r = requestRefusal(con, request, false);
                    if (!r.isEmpty())
                        return {WriteResult::RequestRefused, r};
                }
            } catch (const db::DbError& again) {
                Log::dbFailure(lcDispatch(), again);
                return {WriteResult::Failed, again.message()};
            }
            if (attempt == 0) {
                db::pauseBeforeRetry(db::kRetryOnce, 1);  // no pause: the other has committed
                continue;
            }
            Log::dbFailure(lcDispatch(), e);
            return {WriteResult::Failed, e.message()};
        }
    }
}

namespace {

// Runs `check` and the save of `record` in one transaction, tried again after an update
// conflict (a return books the toll card and meets other bookings of the same card);
// `check` returns a refusal (rolled back) or an empty text.
WriteResult lockedSave(db::Connection& con, EditRecord& record, const std::function<WriteResult()>& check) {
    if (con.inTransaction())
        return {WriteResult::Busy, QStringLiteral("对不起,写数据表失败!")};
    const EditRecord before = record;
    try {
        // A conflict means another workstation wrote the same rows first: the second try
        // checks again on what it committed.
        return db::inTransaction(con, db::kRetryShared, [&](db::Transaction& tx) -> WriteResult {
            // A failed try may have left changes from save() in the record, so each try starts
            // again from the copy. The check comes after this line and sees the restored values.
            record = before;
            const WriteResult refused = check();
            if (!refused.message.isEmpty())
                return refused;  // rolled back
            record.save(con);
            tx.commit();
            return {WriteResult::Done, QString()};
        });
    } catch (const db::DbError& e) {
        // Reached when the tries are used up or the error is not one that is tried again.
        record = before;
        Log::dbFailure(lcDispatch(), e);
        return {WriteResult::Failed, e.message()};
    }
}

}  // namespace

// The columns that belong to the return and not to the dispatch. deleteReturn() empties exactly
// these, so a column added to the return registration must be added here or its value survives the
// deletion.
const QStringList& returnColumns() {
    static const QStringList c = {QStringLiteral("SCDATE"), QStringLiteral("SCLC"),  QStringLiteral("TS"),
                                  QStringLiteral("YFSR"),   QStringLiteral("BZBZ"),  QStringLiteral("BZJE"),
                                  QStringLiteral("CLBT"),   QStringLiteral("JBBT"),  QStringLiteral("ETC"),
                                  QStringLiteral("ETCGLF"), QStringLiteral("GLF"),   QStringLiteral("XCF"),
                                  QStringLiteral("TCF"),    QStringLiteral("JSF"),   QStringLiteral("QTF"),
                                  QStringLiteral("POS"),    QStringLiteral("INMEMO")};
    return c;
}

WriteResult writeReturn(db::Connection& con, EditRecord& record, bool first) {
    // A correction of a return already registered needs no check of the vehicle, which may be out
    // again by now. The empty message lets lockedSave() go straight to the save.
    if (!first)
        return lockedSave(con, record, [] { return WriteResult{WriteResult::Done, QString()}; });
    return lockedSave(con, record, [&]() -> WriteResult {
        // The lock on the trip's row makes two workstations registering the same return take
        // turns; the later one finds SCDATE filled and is refused. The vehicle is taken from the
        // stored row, not from the form.
        const db::RowSet now =
            con.select(QStringLiteral("SELECT SCDATE,CARID FROM TCCGL WHERE AUTOID=? WITH LOCK"), {record.key()});
        if (now.isEmpty())
            return {WriteResult::Failed, QStringLiteral("对不起,该出车记录已被删除!")};
        if (!now.value(0, 0).isNull())
            return {WriteResult::VehicleRefused, QStringLiteral("对不起,该出车记录已在别处回车登记,不能重复登记!")};
        // A first return needs the vehicle to be out, the opposite of the status that a dispatch
        // asks for.
        const Availability a = availabilityFor(con, now.value(0, 1), QStringLiteral("出车"));
        if (a.kind == Availability::Missing)
            return {WriteResult::VehicleRefused, QStringLiteral("对不起,该车牌不存在!")};
        if (!a.ok())
            return {WriteResult::VehicleRefused, QStringLiteral("对不起,该车辆当前不是出车状态,\r\r不能进行回车登记!")};
        return {WriteResult::Done, QString()};
    });
}

WriteResult deleteReturn(db::Connection& con, EditRecord& record) {
    const EditRecord before = record;
    // Emptied before lockedSave(), which takes its own copy on entry: the copy it restores for
    // each try is then the emptied record. Clearing afterwards would save the old values.
    for (const QString& c : returnColumns())
        record.setValue(c, QVariant());
    const WriteResult r = lockedSave(con, record, [&]() -> WriteResult {
        const db::RowSet now =
            con.select(QStringLiteral("SELECT SCDATE,CARID FROM TCCGL WHERE AUTOID=? WITH LOCK"), {record.key()});
        if (now.isEmpty())
            return {WriteResult::Failed, QStringLiteral("对不起,该出车记录已被删除!")};
        if (now.value(0, 0).isNull())
            return {WriteResult::VehicleRefused, QStringLiteral("对不起,该出车记录的回车登记信息已被删除!")};
        // The vehicle must still be available. If it has gone out again since, undoing this return
        // would leave it with two open trips.
        const Availability a = availability(con, now.value(0, 1), true);
        if (a.kind == Availability::Missing)
            return {WriteResult::VehicleRefused, QStringLiteral("对不起,该车牌不存在!")};
        if (!a.ok())
            return {WriteResult::VehicleRefused,
                    QStringLiteral("对不起,该车辆当前不是\"可用\"状态,\r\r不能删除其回车登记信息!")};
        return {WriteResult::Done, QString()};
    });
    // lockedSave() puts back the emptied record at best, so the values shown before the deletion
    // are restored here for refusals and errors alike.
    if (r.outcome != WriteResult::Done)
        record = before;
    return r;
}

}  // namespace Trips
