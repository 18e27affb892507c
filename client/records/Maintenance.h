#pragma once
#include "client/framework/DetailLines.h"
#include "client/framework/EditRecord.h"
#include "client/framework/ListModel.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class DetailGrid;
class QWidget;

// What the maintenance windows share: the vehicle-status checks of registration, collection and
// its removal, the lines of a visit (parts and labour, TWXMX by PCODE) and their number rules.
namespace Maintenance {

// Reads the vehicle's status and compares its trimmed text with `wanted`. Returns the refusal
// to show: "对不起,请取数据表失败!" when the read fails, "对不起,该车牌不存在!" without the
// vehicle, `otherwise(status)` for another status; empty when the vehicle is in `wanted`.
QString checkVehicle(const QVariant& carId, const QString& wanted, const std::function<QString(const QString&)>& otherwise);

// The refusal of a visit for a vehicle in `status`.
QString visitRefusal(const QString& status);

// Registers a new visit: in one transaction the vehicle's row is locked and its status read
// again, and the visit is stored only while it is "可用" (the database then marks it "维修").
// A dispatch at another workstation locks the same row, so one of the two waits for the other
// and sees what it committed. Returns the refusal (nothing written) or empty when stored.
// Throws db::DbError (nothing written, `record` as it was) when the save fails.
QString registerVisit(db::Connection& con, EditRecord& record);

// Collects a visit (its collection date and lines set in `record` and `lines`): in one
// transaction the vehicle's row is locked, and the visit is stored only while the vehicle is
// still "维修" and the visit has no collection date in the database. A second workstation
// collecting the same vehicle at the same moment waits for the first and is then refused with
// "对不起,该车辆当前不是维保状态,\r\r不能进行取车操作!". Returns the refusal (nothing written) or
// empty when stored. Throws db::DbError (nothing written, record and lines as they were).
QString collectVisit(db::Connection& con, EditRecord& record, DetailLines& lines);

// The newest visit of the vehicle still at the workshop (no collection date); null when none.
// Throws db::DbError.
QVariant openVisit(const QVariant& carId);
QVariant openVisit(db::Connection& con, const QVariant& carId);

// The lines of visits, declared once.
DetailLines visitLines();
QList<ListColumn> lineColumns();
// A grid for the lines, its columns declared (gd_PJMX).
DetailGrid* lineGrid(QWidget* parent);

// The number rules of a line after `column` was set: price or quantity give the material cost
// CLF = DJ × SL (unrounded); material or labour cost give the total JE = CLF + GSF.
void lineRules(DetailLines& lines, int line, const QString& column);

}  // namespace Maintenance
