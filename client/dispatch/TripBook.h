#pragma once
#include "db/Decimal.h"
#include "client/framework/PushQueue.h"
#include "client/framework/SmsQueue.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class EditRecord;
namespace db {
class Connection;
}

// The rules of trips (TCCGL) apart from any window: whether a vehicle may leave, the odometer
// reading a dispatch may not go below, the arithmetic of a return, the dispatch notices, and the
// writes that must re-check under a lock what the window saw before. The database keeps the
// states of vehicles, drivers, requests and ETC cards when a trip is written.
namespace Trips {

// ---- vehicle availability
struct Availability {
    enum Kind { Available, Missing, NotAvailable } kind = Missing;
    QString status;  // TCAR.STATUS as stored (trimmed)
    bool ok() const { return kind == Available; }
};
// With `lock` the vehicle row is locked for the caller's open transaction. Throws db::DbError.
Availability availability(db::Connection& con, const QVariant& car, bool lock = false);
// The refusal of a dispatch ("对不起,该车牌不存在!" / "对不起,该车辆当前处于〖…〗状态,不能出车!"); empty when available.
QString dispatchRefusal(const Availability& a);
// Whether the vehicle is in the state `wanted` ("出车" for a return, "可用" for deleting one).
Availability availabilityFor(db::Connection& con, const QVariant& car, const QString& wanted, bool lock = false);

// ---- odometer
// The reading a new dispatch starts from by default: the return reading of the vehicle's latest
// trip, or its initial reading when it has none (null when unknown). Throws db::DbError.
QVariant defaultReading(db::Connection& con, const QVariant& car);
// The floor of a dispatch at `when`: the return reading of the latest trip before that moment,
// or the vehicle's initial reading when there is none. `fromTrip` tells which.
struct ReadingFloor {
    bool fromTrip = false;
    QVariant reading;  // null: no floor
};
ReadingFloor readingFloor(db::Connection& con, const QVariant& car, const QDateTime& when);
// "对不起,当前出车里程不能小于上次回车里程〖…〗!" / "…初始里程〖…〗!"; empty when `reading` is not
// below the floor (an equal reading is accepted).
QString readingRefusal(const ReadingFloor& floor, const QVariant& reading);

// ---- the request a dispatch serves
// Empty when the request may be dispatched now (agreed, open, not dispatched); otherwise the
// refusal. With `lock` the request row is locked for the caller's transaction.
QString requestRefusal(db::Connection& con, const QVariant& request, bool lock);

// ---- what the dispatch and return forms fill in (each throws db::DbError)
// The vehicle's regular driver (TCAR.DRIVERID and the driver's name); nulls when it has none.
struct VehicleDriver {
    QVariant id;
    QVariant name;
};
VehicleDriver vehicleDriver(db::Connection& con, const QVariant& car);
// What a dispatch takes over from the request it serves; nullopt for an unknown request.
struct RequestDetails {
    QVariant deptId, deptName, cause, destination, memo, userName;
};
std::optional<RequestDetails> requestDetails(db::Connection& con, const QVariant& request);
// Whether the system settings make the request number a must for a dispatch (SYS_SP "1…").
bool requestNumberRequired(db::Connection& con);
// The fees of the vehicle's latest returned trip to the same destination; nullopt when none.
struct LastFees {
    QVariant glf, etcglf;
};
std::optional<LastFees> lastFees(db::Connection& con, const QVariant& car, const QString& destination);
// The vehicle's ETC card when the card is in use; null otherwise.
QVariant vehicleEtcCard(db::Connection& con, const QVariant& car);

// ---- return arithmetic
// Days out: whole minutes from `out` to `back` (each cut to its minute) / 1440, 4 places.
db::Decimal daysOut(const QDateTime& out, const QDateTime& back);
// Mileage subsidy: rate × distance, 2 places, half away from zero.
db::Decimal subsidy(const db::Decimal& rate, const db::Decimal& distance);

// ---- notices of a dispatch
struct Trip {
    QString plate;
    QString billNo;
    QString department;
    QString companions;  // SXRY
    QString driver;
    qint64 driverId = 0;
    QString passenger;  // USENAME
    bool vip = false;   // YCTYPE "贵宾"
    QString destination;
    QString cause;
    QDateTime when;  // DTDATE; invalid when unset
};
// A filled template (as read from the settings, decoded once): each placeholder replaced at its
// first occurrence.
QString passengerText(const QString& templ, const Trip& t, const QString& driverMobile, const QString& company);
QString driverText(const QString& templ, const Trip& t, const QString& passengerMobile, const QString& company);
QString pushTitle();  // "出车提示"
QString passengerPush(const Trip& t, const QString& driverMobile);
QString driverPush(const Trip& t, const QString& passengerMobile);

// Mobile numbers (empty when not found). Stopped persons are never found. `withMobile` limits
// the passenger lookup to persons that have a number (the form the dispatch itself uses).
// Throws db::DbError.
QString passengerMobile(db::Connection& con, const QString& name, bool vip, bool withMobile = false);
QString driverMobile(db::Connection& con, qint64 driverId);
// Push devices of the passenger (staff only) and of the driver; deviceId empty when none.
struct Device {
    QString name;
    QString deviceId;
};
Device passengerDevice(db::Connection& con, const QString& name);
Device driverDevice(db::Connection& con, qint64 driverId);

// ---- writing a new dispatch
struct WriteResult {
    enum Outcome {
        Done,
        VehicleRefused,   // the vehicle is out, in the workshop or gone (message: the availability text)
        RequestRefused,   // the request was dispatched, closed or withdrawn meanwhile
        ReadingRefused,   // a trip written meanwhile raised the reading floor
        MessagesFailed,   // a notice could not be written: nothing was written
        Busy,             // a transaction of this workstation is already open
        Failed,           // the database refused the trip (message: its reason)
    } outcome = Failed;
    QString message;
};
// One transaction: lock the vehicle (and the request), re-check availability, the request and
// the reading, insert the trip, queue its notices, commit. An update conflict rolls back and is
// answered by the vehicle's state as it is after the other workstation's write. Nothing is
// shown. On any outcome but Done `record` is as it was before the call.
WriteResult writeDispatch(db::Connection& con, EditRecord& record, const QList<SmsQueue::Message>& sms,
                          const QList<PushQueue::Notice>& push);

// ---- writing a return
// The return of `record` (the trip row loaded by key, its return columns set). A first return
// (`first`) locks the trip row and is refused when the trip was returned or deleted meanwhile
// elsewhere, or when its vehicle is no longer out; a return that was registered before is
// written as it stands (last save wins). Nothing is shown; on any outcome but Done `record` is
// as it was before the call.
WriteResult writeReturn(db::Connection& con, EditRecord& record, bool first);
// Deletes the return data of the trip (the dispatch stays): locks the trip row, refuses when its
// return was deleted meanwhile or its vehicle is not available, empties the return columns.
WriteResult deleteReturn(db::Connection& con, EditRecord& record);
// The columns a deleted return empties.
const QStringList& returnColumns();

}  // namespace Trips
