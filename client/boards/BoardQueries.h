#pragma once
#include "db/RowSet.h"
#include "db/SqlWhere.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// The statements of the status board, built from its filters with every value bound.
// `scope` is the user's fleet condition on the statement's vehicle or staff alias.
namespace db {
class Connection;
}

namespace Board {

// Sort items of the vehicle picture, in the order of the sort box.
enum class Sort { ByKey = 0, ByType, ByState, ByTrips, ByExpectedReturn };

struct VehicleFilter {
    QString status;     // empty: all; otherwise "可用", "出车", "维修" or "其它"
    QString leaveType;  // with status "其它": vehicles with an open leave of this kind
    QString brand;
    QString model;
    QString department;
    QString plate;
    std::optional<qint64> fleet;
    std::optional<qint64> vehicleType;  // a node of the type tree; none for the root
    Sort sort = Sort::ByKey;
    bool reverse = false;
};

struct DriverFilter {
    QString status;  // empty: all; otherwise "空闲", "出车" or "其它"
    QString leaveType;
    QString name;
    std::optional<qint64> fleet;
};

struct RequestFilter {
    QDate from;
    QDate to;
    int state = 0;  // 0 "新申请单", 1 "领导审批", 2 "已经出车"
    bool showClosed = false;
    std::optional<qint64> fleet;
};

// AUTOID, CODE, STATUS, LXID, STATUSORD of the shown vehicles in the chosen order.
// The vehicle types in use (dictionary 008, not stopped) in their order: key and name.
// Throws db::DbError.
struct VehicleType {
    qint64 key = 0;
    QString name;
};
QList<VehicleType> vehicleTypes(db::Connection& con);

db::SqlWhere vehicles(const VehicleFilter& f, const db::SqlWhere& scopeOnA);
// One statement for the figures under the picture: rows (KIND 1, NAME status, TJ count) and
// (KIND 2, NAME department, TJ vehicles out), the departments most vehicles first. It keeps
// the brand, model, plate, fleet, scope and type conditions of the picture. Without
// `withStatus` it gives the departments only: when the picture shows every state and every
// department, its own rows are counted instead (countsFromPicture).
db::SqlWhere figures(const VehicleFilter& f, const db::SqlWhere& scopeOnB, bool withStatus = true);
// Whether the picture lists exactly the vehicles the state counts count.
bool countsFromPicture(const VehicleFilter& f);

struct Figures {
    QHash<QString, qint64> byStatus;
    QList<QPair<QString, qint64>> departments;  // most vehicles out first
};
// The figures statement's rows; the picture's own rows (STATUS) give the state counts when
// `picture` is set.
Figures readFigures(const db::RowSet& figures, const db::RowSet* picture = nullptr);
// AUTOID, NAME, STATUS of the shown drivers.
db::SqlWhere drivers(const DriverFilter& f, const db::SqlWhere& scopeOnA);
// The requests of the request panel (every column and STATUSNAME), unordered.
db::SqlWhere requests(const RequestFilter& f, const db::SqlWhere& scopeOnC);

// "出车 n 辆，可用 n 辆，维修 n 辆，其它 n 辆" ("其它" counts that status exactly).
QString countText(const Figures& figures);
// "<<< 部门用车 n 辆，部门 n 辆…"; empty when no vehicle is out.
QString departmentText(const Figures& figures);

// The requests in the panel's order (number, then time made). The statement leaves the order
// to the client: sorting the wide request rows in the database costs more than the read.
db::RowSet inRequestOrder(const db::RowSet& rows);

// The vehicle tip's statements for one vehicle by its state ("出车", "可用", "维修"); empty
// for any other state.
db::SqlWhere tipStatement(const QString& state, qint64 vehicle);
// The tip text from the tip statement's first row; `serverNow` is the database's time.
QString tipText(const QString& state, const db::RowSet& rows, const QDateTime& serverNow);
// The remaining time to an expected moment: "预计1天2时3分后回车" or "⊙超过0天5时0分未回";
// for the workshop "…后取车" and "…未取". Empty without an expected moment.
QString remaining(const QDateTime& now, const QDateTime& expected, bool workshop);

// The open trip of a vehicle (the return command) and its open workshop visit (pick-up).
db::SqlWhere openTrip(qint64 vehicle);
db::SqlWhere openWorkshopVisit(qint64 vehicle);

// ---- the reads of the board: each runs its statement (throws db::DbError)
db::RowSet readVehicles(db::Connection& con, const VehicleFilter& f, const db::SqlWhere& scopeOnA);
// The figures under the vehicles; with `picture` the counts come from the rows already read.
Figures readFigures(db::Connection& con, const VehicleFilter& f, const db::SqlWhere& scopeOnB, const db::RowSet* picture);
db::RowSet readDrivers(db::Connection& con, const DriverFilter& f, const db::SqlWhere& scopeOnA);
// The requests in the board's order.
db::RowSet readRequests(db::Connection& con, const RequestFilter& f, const db::SqlWhere& scopeOnC);
db::RowSet readTip(db::Connection& con, const QString& state, qint64 vehicle);
// The key of the vehicle's open trip (OpenTrip) or workshop visit; null when it has none.
QVariant openRecordOf(db::Connection& con, bool trip, qint64 vehicle);

}  // namespace Board
