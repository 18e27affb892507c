/*
 * Lists, filters and edits drivers' leave. The record keeps its start and end as one date-time
 * each, while the editor shows four separate boxes bound to no column: showTimes fills them from
 * the record and validate joins them back. The vehicle is optional; choosing a driver proposes
 * one, and CARID -1 stands for none. Key and plate are set or cleared as a pair, because validate
 * judges from the plate whether a vehicle was named.
 */
#include "client/records/Tfm_BSJJL.h"

#include "common/Msg.h"
#include "client/framework/Tfm_DM.h"
#include "common/Log.h"
#include "client/records/Maintenance.h"
#include "client/records/RecordBook.h"
#include "schema/Columns.h"

namespace {
// These names tie the unbound boxes in fields() to the code that fills and reads them, so both
// sides use the same constants.
const QString kStart = QStringLiteral("dt_JFDate");
const QString kStartTime = QStringLiteral("dt_JFTime");
const QString kEnd = QStringLiteral("dt_EndDate");
const QString kEndTime = QStringLiteral("dt_EndTime");
}  // namespace

Tfm_BSJJL::Tfm_BSJJL(QWidget* parent) : Tfm_BaseOperate(parent) {
    setObjectName(QStringLiteral("fm_BSJJL"));
    setWindowTitle(QStringLiteral("请假记录"));
    RightCode = QStringLiteral("0211");
    ReportCode = QStringLiteral("04011");
    setDateLabel(QStringLiteral("起始日期："));
    // D is the driver table in the joins of dst_BSJ. Search and fleet limit both go through the
    // driver, so leave without a vehicle can still be found.
    setSearchBox(QStringLiteral("驾驶员："), QStringLiteral("D.NAME"));
    setFleetColumn(QStringLiteral("D.SSCD"));
}

QList<ListColumn> Tfm_BSJJL::listColumns() const {
    using C = ListColumn;
    return {C::text(QStringLiteral("DRIVERNAME"), QStringLiteral("驾驶员")).count(),
            C::text(QStringLiteral("CARNO"), QStringLiteral("车牌号")),
            C::text(col::TBSJ::TYPENAME, QStringLiteral("假别")).width(90),
            C::text(col::TBSJ::DTDATE, QStringLiteral("起始时间")).width(140),
            C::text(col::TBSJ::SJDATE, QStringLiteral("结束时间")).width(140),
            C::text(col::TBSJ::MEMO, QStringLiteral("备注")).width(200),
            C::text(col::TBSJ::FLAG, QStringLiteral("完假标志")).width(70).check()};
}

Tfm_BaseFilter* Tfm_BSJJL::createQueryDialog() {
    return new Tfm_BSJJLFilter(this);
}

Tfm_BSJJLFilter::Tfm_BSJJLFilter(QWidget* parent)
    : Tfm_BaseFilter(QStringLiteral("请假记录"),
                     {Criterion::plate(),
                      Criterion::contains(QStringLiteral("假    别："), QStringLiteral("A.TYPENAME"), QStringLiteral("edt_Type"))
                          .from(QStringLiteral("fm_Dictionary"), QStringLiteral("015")),
                      Criterion::key(QStringLiteral("驾 驶 员："), QStringLiteral("A.DRIVERID"), QStringLiteral("edt_Driver"),
                                     QStringLiteral("fm_Driver"), QStringLiteral("驾驶员")),
                      Criterion::fleet(QStringLiteral("车    队："), QStringLiteral("D.SSCD"))},
                     QStringLiteral("A.DTDATE"), parent) {
    setDateLabel(QStringLiteral("开始时间："));
    // Start and end carry a time of day, so the query needs times as well as dates; the range on
    // the end asks for them with its last argument.
    withTimes();
    addRange(QStringLiteral("结束时间："), QStringLiteral("A.SJDATE"), QStringLiteral("End"), QString(), true);
    // The entries are matched by their position, so their order is part of the query and must not
    // be changed for looks.
    addList(QStringLiteral("完假标志："), QStringLiteral("A.FLAG"), QStringLiteral("cmb_Flag"),
            {QStringLiteral("未完"), QStringLiteral("已完")}, ByPosition);
}

Tfm_BSJJLEdit::Tfm_BSJJLEdit(QWidget* parent) : RecordKindEdit(QStringLiteral("fm_BSJJLEdit"), QStringLiteral("请假记录"), parent) {
    resize(560, 280);
}

QList<FieldDef> Tfm_BSJJLEdit::fields() const {
    FieldDef vehicle = vehicleField();
    // The shared vehicle field is relaxed for this editor, since a driver on leave need not have a
    // vehicle.
    vehicle.required = false;
    return {staffField(QStringLiteral("DRIVERNAME"), QStringLiteral("驾 驶 员："), QStringLiteral("驾驶员"), col::TBSJ::DRIVERID,
                       QStringLiteral("edt_DRIVER"))
                .must(),
            vehicle,
            dictionaryField(col::TBSJ::TYPENAME, QStringLiteral("假  别："), QStringLiteral("015"), QString(),
                            QStringLiteral("edt_Type"))
                .must()
                .spanning(),
            FieldDef::of(FieldDef::Date, QString(), QStringLiteral("起始时间："), kStart).must(),
            FieldDef::of(FieldDef::Time, QString(), QString(), kStartTime),
            FieldDef::of(FieldDef::Date, QString(), QStringLiteral("结束时间："), kEnd),
            FieldDef::of(FieldDef::Time, QString(), QString(), kEndTime),
            FieldDef::of(FieldDef::Check, col::TBSJ::FLAG, QStringLiteral("完假标志："), QStringLiteral("chk_Flag")),
            FieldDef::text(col::TBSJ::MEMO, QStringLiteral("备    注：")).spanning()};
}

void Tfm_BSJJLEdit::onNewRecord() {
    // The day comes from the data module rather than directly from the workstation's clock.
    const QDate today = Tfm_DM::instance().today();
    setBoxDate(kStart, today);
    setBoxTime(kStartTime, QTime(0, 0));
    // The end date stays empty, for leave without a known end, but its time is already 23:59:59.
    // Picking only an end date therefore covers that whole day.
    setBoxDate(kEnd, QDate());
    setBoxTime(kEndTime, QTime(23, 59, 59));
}

void Tfm_BSJJLEdit::afterShow() {
    // The finished mark has no use on leave that is just being entered, so its row shows only for
    // an existing record.
    showFieldRow(QStringLiteral("chk_Flag"), EditMode != Add);
    if (EditMode == Add) {
        focusField(QStringLiteral("edt_DRIVER"));
        return;
    }
    // Driver and vehicle are fixed once the leave is stored. This fits validate, which checks the
    // vehicle's status only while adding.
    lockField(QStringLiteral("edt_DRIVER"));
    lockField(QStringLiteral("edt_Code"));
    // The boxes have no column, so nothing fills them unless it is done here; afterWalk does the
    // same after moving to another record.
    showTimes();
    focusField(firstField());
}

void Tfm_BSJJLEdit::afterSave() {
    focusField(QStringLiteral("edt_DRIVER"));
}

void Tfm_BSJJLEdit::showTimes() {
    // A null column converts to an invalid date-time. Its date empties the box, and the time box
    // falls back to midnight.
    const QDateTime start = value(col::TBSJ::DTDATE).toDateTime();
    const QDateTime end = value(col::TBSJ::SJDATE).toDateTime();
    setBoxDate(kStart, start.date());
    setBoxTime(kStartTime, start.isValid() ? start.time() : QTime(0, 0));
    setBoxDate(kEnd, end.date());
    setBoxTime(kEndTime, end.isValid() ? end.time() : QTime(0, 0));
}

void Tfm_BSJJLEdit::fieldCommitted(const QString& column) {
    // Only a new record takes the driver's vehicle. When the editor was opened for a given
    // vehicle, that vehicle must not be replaced.
    if (column == QStringLiteral("DRIVERNAME") && EditMode == Add && !ForVehicle)
        takeDriversVehicle();
}

void Tfm_BSJJLEdit::takeDriversVehicle() {
    const QVariant driver = value(col::TBSJ::DRIVERID);
    // Clearing the driver also clears the vehicle that was proposed for the previous one.
    if (driver.isNull() || !driver.isValid()) {
        setValue(col::TBSJ::CARID, QVariant());
        setValue(QStringLiteral("CARNO"), QVariant());
        return;
    }
    Tfm_DM& dm = Tfm_DM::instance();
    try {
        // The fleet condition restricts the vehicle and not the driver, so a driver whose vehicle
        // lies outside the user's fleets gets none.
        const std::optional<RecordBook::Vehicle> v =
            RecordBook::vehicleOfDriver(dm.connection(), driver, dm.FleetCondition(QStringLiteral("SSCD")));
        // A driver without a matching vehicle empties both fields, so the previous driver's
        // vehicle does not stay behind.
        setValue(col::TBSJ::CARID, v ? v->key : QVariant());
        setValue(QStringLiteral("CARNO"), v ? v->plate : QVariant());
    } catch (const db::DbError& e) {
        Msg::failed(QStringLiteral("对不起,读起车辆档案表失败!"), e, lcRecords());
    }
}

bool Tfm_BSJJLEdit::vehicleAvailable() {
    // A failed read also returns a refusal, so the vehicle is then treated as not available.
    const QString refusal = Maintenance::checkVehicle(value(col::TBSJ::CARID), QStringLiteral("可用"), [](const QString& status) -> QString {
        return QStringLiteral("对不起,该车辆当前处于〖") + status + QStringLiteral("〗状态,不能请假!");
    });
    if (refusal.isEmpty())
        return true;
    Msg::info(refusal);
    // The refused vehicle is removed, so the user can choose another or save the leave without
    // one.
    setValue(col::TBSJ::CARID, QVariant());
    setValue(QStringLiteral("CARNO"), QVariant());
    focusField(QStringLiteral("edt_Code"));
    return false;
}

bool Tfm_BSJJLEdit::validate() {
    if (!passes({emptyCheck(QStringLiteral("DRIVERNAME"), QStringLiteral("对不起,驾驶员不能为空!"), QStringLiteral("edt_DRIVER"))}))
        return false;
    // The plate decides, not the key: an emptied plate box means no vehicle, whatever key is still
    // in the record. This must come before the availability check, which skips -1.
    if (text(QStringLiteral("CARNO")).isEmpty())
        setValue(col::TBSJ::CARID, qint64(-1));
    if (!passes({emptyCheck(col::TBSJ::TYPENAME, QStringLiteral("对不起,假别不能为空!"), QStringLiteral("edt_Type")),
                 dateCheck(kStart, QStringLiteral("对不起,开始时间不能为空!"))}))
        return false;
    // Checked last because it reads the database and can clear the vehicle; the plain checks on
    // the form come first.
    if (EditMode == Add && value(col::TBSJ::CARID).toLongLong() != -1 && !vehicleAvailable())
        return false;
    // The boxes are joined only after every check has passed. A start of today with 00:00 is
    // stored as midnight today.
    setValue(col::TBSJ::DTDATE, QDateTime(boxDate(kStart), boxTime(kStartTime)));
    const QDate end = boxDate(kEnd);
    // Without an end date the column is set to null, and the time left in its box is ignored.
    setValue(col::TBSJ::SJDATE, end.isValid() ? QVariant(QDateTime(end, boxTime(kEndTime))) : QVariant());
    return true;
}
