/*
 * Decides whether a vehicle's status permits a workshop visit, stores visits, and works out the
 * costs on their lines. The check made for a window reads the status without a lock; registration
 * and collection read it again under a lock, inside the transaction that writes. Refusals travel
 * as text, with an empty string meaning success, while a failed save travels as an exception. Both
 * saving functions can run their body more than once, so each starts from a copy of the caller's
 * data.
 */
#include "client/records/Maintenance.h"

#include "client/framework/DetailGrid.h"
#include "client/framework/Formats.h"
#include "client/framework/RecordStore.h"
#include "client/framework/Tfm_DM.h"
#include "common/Log.h"
#include "db/Transaction.h"

namespace Maintenance {

namespace {

const QString kNoVehicle = QStringLiteral("对不起,该车牌不存在!");

// The refusal for a vehicle whose state is not `wanted` (read under a lock when `lock`);
// empty when it is.
QString stateRefusal(db::Connection& con, const QVariant& carId, bool lock, const QString& wanted,
                     const std::function<QString(const QString&)>& otherwise) {
    // No value here means that no vehicle was found, which is kept apart from a vehicle in another
    // state; `otherwise` is called only for the latter.
    const std::optional<QString> status = RecordStore::vehicleStatus(con, carId, lock);
    if (!status)
        return kNoVehicle;
    return *status == wanted ? QString() : otherwise(*status);
}

}  // namespace

// This answer can be out of date by the time the user saves, because no lock is held. It serves to
// tell the user early; registerVisit makes the binding check.
QString checkVehicle(const QVariant& carId, const QString& wanted, const std::function<QString(const QString&)>& otherwise) {
    try {
        return stateRefusal(Tfm_DM::instance().connection(), carId, false, wanted, otherwise);
    } catch (const db::DbError& e) {
        // A failed read becomes a refusal, so a caller that tests only for an empty string does
        // not go on with an unknown status.
        Log::dbFailure(lcRecords(), e);
        return QStringLiteral("对不起,请取数据表失败!");
    }
}

QString visitRefusal(const QString& status) {
    return QStringLiteral("对不起,该车辆当前处于〖") + status + QStringLiteral("〗状态,不能维修保养!");
}

QString registerVisit(db::Connection& con, EditRecord& record) {
    // Saving may change the record, so the copy is taken before the first attempt and serves both
    // the retry and the final failure.
    const EditRecord before = record;
    try {
        return db::inTransaction(con, db::kRetryOnce, [&](db::Transaction& tx) -> QString {
            // A second attempt must not start from what a rolled-back first attempt left in the
            // record.
            record = before;
            // The lock has to come before the save and last until the commit; otherwise another
            // workstation could change the status between the check and the write.
            const QString refusal = stateRefusal(con, record.value(QStringLiteral("CARID")), true, QStringLiteral("可用"), visitRefusal);
            if (!refusal.isEmpty())
                return refusal;  // rolled back
            // Reached only with the vehicle locked and in the wanted state. The save counts only
            // once the commit below succeeds.
            record.save(con);
            tx.commit();
            return QString();
        });
    } catch (const db::DbError&) {
        record = before;
        throw;
    }
}

QString collectVisit(db::Connection& con, EditRecord& record, DetailLines& lines) {
    const EditRecord before = record;
    const DetailLines linesBefore = lines;
    // One text serves both refusals: a vehicle in the wrong state, and a visit that already has a
    // collection date.
    const QString refused = QStringLiteral("对不起,该车辆当前不是维保状态,\r\r不能进行取车操作!");
    try {
        return db::inTransaction(con, db::kRetryOnce, [&](db::Transaction& tx) -> QString {
            // Record and lines are reset together, since a retry that restored only one would pair
            // a fresh visit with lines already touched by saving.
            record = before;
            lines = linesBefore;
            const QString refusal = stateRefusal(con, record.value(QStringLiteral("CARID")), true, QStringLiteral("维修"),
                                                 [&](const QString&) { return refused; });
            if (!refusal.isEmpty())
                return refusal;
            // Collected at another workstation while this one waited for the vehicle's lock.
            if (!con.scalar(QStringLiteral("SELECT QCDATE FROM TWXGL WHERE AUTOID=?"), {record.value(QStringLiteral("AUTOID"))}).isNull())
                return refused;
            // The visit and its lines go into the same transaction, joined through PCODE, so
            // neither is stored without the other.
            saveWithLines(con, record, lines, QStringLiteral("PCODE"));
            tx.commit();
            return QString();
        });
    } catch (const db::DbError&) {
        record = before;
        lines = linesBefore;
        throw;
    }
}

QVariant openVisit(const QVariant& carId) {
    // Uses the shared connection. Code that already holds a connection passes it to the other
    // overload.
    return openVisit(Tfm_DM::instance().connection(), carId);
}

QVariant openVisit(db::Connection& con, const QVariant& carId) {
    // Down the vehicle's index (CARID, QCDATE): the open visits of one vehicle, without a sort.
    return con.scalar(QStringLiteral("SELECT MAX(AUTOID) FROM TWXGL WHERE CARID=? AND QCDATE IS NULL"), {carId});
}

DetailLines visitLines() {
    return DetailLines(Datasets::get(QStringLiteral("dst_WXPJ")), QStringLiteral("PCODE"));
}

QList<ListColumn> lineColumns() {
    using C = ListColumn;
    const QString money = QStringLiteral("0.00##");
    // The column names are the ones lineRules reads and writes, so a renamed column must change in
    // both places.
    return {C::text(QStringLiteral("XMNAME"), QStringLiteral("维修项目")).width(100),
            C::text(QStringLiteral("PJCODE"), QStringLiteral("配件编码")).width(80),
            C::text(QStringLiteral("PJNAME"), QStringLiteral("配件名称")).width(100),
            C::text(QStringLiteral("PJSPEC"), QStringLiteral("规格型号")).width(80),
            C::text(QStringLiteral("PJDW"), QStringLiteral("单位")).width(40),
            C::number(QStringLiteral("DJ"), QStringLiteral("单价"), money).width(65),
            C::number(QStringLiteral("SL"), QStringLiteral("数量"), QStringLiteral("0.####")).width(50),
            C::number(QStringLiteral("CLF"), QStringLiteral("材料费"), money).width(65),
            C::number(QStringLiteral("GSF"), QStringLiteral("工时费"), money).width(65),
            C::number(QStringLiteral("JE"), QStringLiteral("小计金额"), money).width(75).sum(QStringLiteral("0.####")),
            C::text(QStringLiteral("MEMO"), QStringLiteral("备注")).width(120).hidden()};
}

DetailGrid* lineGrid(QWidget* parent) {
    auto* g = new DetailGrid(QStringLiteral("gd_PJMX"), parent);
    g->setColumns(lineColumns());
    // The material cost is worked out by lineRules from price and quantity, so it is not typed in
    // the grid.
    g->setReadOnlyColumns({QStringLiteral("CLF")});
    g->setChooserColumns({QStringLiteral("XMNAME"), QStringLiteral("PJCODE"), QStringLiteral("PJNAME")});
    return g;
}

namespace {
// A cost as kept (8 places at most); an empty value counts as 0.
db::Decimal amount(const DetailLines& lines, int line, const QString& column) {
    const QVariant v = lines.value(line, column);
    // Treating a missing value as 0 lets a line with labour only, or with a price but no quantity
    // yet, still be totalled.
    if (!v.isValid() || v.isNull())
        return db::Decimal();
    return Formats::toDecimal(v).normalized();
}
db::Decimal kept(const db::Decimal& d) {
    // Multiplying adds up the decimal places: a price with 5 places times a quantity with 4 gives
    // 9, which is rounded to 8.
    return d.scale() > 8 ? d.rounded(8) : d.normalized();
}
}  // namespace

void lineRules(DetailLines& lines, int line, const QString& column) {
    const QString c = column.toUpper();
    // The material cost must be set before the total below, which reads it back from the line.
    // With DJ 12.5 and SL 3, CLF becomes 37.5; with GSF 20, JE then becomes 57.5. Setting GSF
    // alone skips this step and leaves CLF as it is.
    if (c == QStringLiteral("DJ") || c == QStringLiteral("SL"))
        lines.setValue(line, QStringLiteral("CLF"),
                       QVariant::fromValue(kept(amount(lines, line, QStringLiteral("DJ")) * amount(lines, line, QStringLiteral("SL")))));
    if (c == QStringLiteral("DJ") || c == QStringLiteral("SL") || c == QStringLiteral("CLF") || c == QStringLiteral("GSF"))
        lines.setValue(line, QStringLiteral("JE"),
                       QVariant::fromValue(kept(amount(lines, line, QStringLiteral("CLF")) + amount(lines, line, QStringLiteral("GSF")))));
}

}  // namespace Maintenance
