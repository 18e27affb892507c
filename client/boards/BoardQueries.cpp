/*
 * Builds the SQL behind the vehicle, driver and request lists, their figures and tips, runs it and
 * words the results. Builders return a db::SqlWhere, text plus bound values, without touching the
 * database; the read functions pass it to the connection. Values are bound to their question marks
 * by position, so each condition is added together with its value, and joins, conditions, scope
 * and ORDER BY go in the order SQL needs them. A scope names a table alias, so it fits only the
 * statement that uses that alias.
 */
#include "client/boards/BoardQueries.h"

#include "db/Connection.h"

#include <QVector>

#include <algorithm>
#include <cstdlib>
#include <numeric>

namespace Board {
namespace {
// Ranks every other status, null included, as 4. The expression names alias A, so it works only
// where TCAR is A; vehicles() selects it as STATUSORD, which order() sorts by.
const QString kStatusOrder = QStringLiteral(
    "(case when A.STATUS='出车' then 1 when A.STATUS='可用' then 2 when A.STATUS='维修' then 3 else 4 end)");

// Brand, model, plate, fleet and type: the conditions the picture shares with its figures.
db::SqlWhere common(const VehicleFilter& f, const QString& alias) {
    // Blank or space-only texts add nothing. The conditions written here start with AND, so the
    // caller's text must already have its WHERE.
    db::SqlWhere w;
    if (!f.brand.trimmed().isEmpty())
        w.add(db::SqlWhere::containing(alias + QStringLiteral(".PPNAME"), f.brand.trimmed()));
    if (!f.model.trimmed().isEmpty())
        w.add(db::SqlWhere::containing(alias + QStringLiteral(".SPEC"), f.model.trimmed()));
    if (!f.plate.trimmed().isEmpty())
        w.add(db::SqlWhere::containing(alias + QStringLiteral(".CODE"), f.plate.trimmed()));
    // Tests whether a fleet was chosen, not its value: a chosen 0 still filters and, through
    // coalesce, finds the vehicles whose SSCD is null. The type below has no coalesce, so a
    // vehicle with a null LXID matches no chosen type.
    if (f.fleet)
        w.add(QStringLiteral(" AND coalesce(") + alias + QStringLiteral(".SSCD,0)=?"), {*f.fleet});
    if (f.vehicleType)
        w.add(QStringLiteral(" AND ") + alias + QStringLiteral(".LXID=?"), {*f.vehicleType});
    return w;
}

// AUTOID ends every ordering, so rows that tie on the main key still come out in a fixed order.
QString order(Sort sort, bool reverse) {
    switch (sort) {
    // B.CODE exists only because vehicles() adds the dictionary join for this same sort; the two
    // must change together.
    case Sort::ByType:
        return reverse ? QStringLiteral(" ORDER BY B.CODE DESC,A.AUTOID DESC") : QStringLiteral(" ORDER BY B.CODE,A.AUTOID");
    case Sort::ByState:
        return reverse ? QStringLiteral(" ORDER BY STATUSORD DESC,A.AUTOID DESC") : QStringLiteral(" ORDER BY STATUSORD,A.AUTOID");
    // The normal direction puts the highest MAXCCCS first, so here reverse is the ascending one.
    case Sort::ByTrips:
        return reverse ? QStringLiteral(" ORDER BY A.MAXCCCS,A.AUTOID DESC") : QStringLiteral(" ORDER BY A.MAXCCCS DESC,A.AUTOID");
    // Reverse turns round only the expected return; the status groups stay in their usual order.
    case Sort::ByExpectedReturn:
        return reverse ? QStringLiteral(" ORDER BY STATUSORD,A.MAXYJFH DESC,A.AUTOID DESC")
                       : QStringLiteral(" ORDER BY STATUSORD,A.MAXYJFH,A.AUTOID");
    case Sort::ByKey:
        break;
    }
    return reverse ? QStringLiteral(" ORDER BY A.AUTOID DESC") : QStringLiteral(" ORDER BY A.AUTOID");
}

// Accepts either sign, since division and remainder both truncate toward zero and lose their sign
// separately: -1500 gives -1 day and -60 minutes, shown as 1天1时0分.
QString span(qint64 minutes) {
    const qint64 d = std::llabs(minutes / 1440);
    const qint64 rest = std::llabs(minutes % 1440);
    return QString::number(d) + QStringLiteral("天") + QString::number(rest / 60) + QStringLiteral("时") +
           QString::number(rest % 60) + QStringLiteral("分");
}

QString dateText(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return {};
    const QDate d = v.metaType().id() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

// A bare date becomes midnight at its start, so remaining() counts it as passed as soon as that
// day has begun.
QDateTime moment(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return {};
    if (v.metaType().id() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    return v.toDateTime();
}
}  // namespace

QList<VehicleType> vehicleTypes(db::Connection& con) {
    const db::RowSet rows =
        con.select(QStringLiteral("SELECT AUTOID,NAME FROM TDICTIONARY WHERE CCODE='008' AND STOP=0 ORDER BY AUTOID"));
    QList<VehicleType> types;
    for (int r = 0; r < rows.rowCount(); ++r)
        types.append({rows.int64(r, QStringLiteral("AUTOID")), rows.text(r, QStringLiteral("NAME"))});
    return types;
}

db::SqlWhere vehicles(const VehicleFilter& f, const db::SqlWhere& scopeOnA) {
    db::SqlWhere w(QStringLiteral("SELECT A.AUTOID,A.CODE,A.STATUS,A.LXID,") + kStatusOrder + QStringLiteral(" STATUSORD FROM TCAR A"));
    // Joined only when the sort needs it, and before the WHERE. The left join keeps vehicles whose
    // type has no dictionary entry.
    if (f.sort == Sort::ByType)
        w.add(QStringLiteral(" LEFT JOIN TDICTIONARY B ON A.LXID=B.AUTOID"));
    w.add(QStringLiteral(" WHERE A.STOP=0"));
    if (!f.status.isEmpty()) {
        w.add(QStringLiteral(" AND A.STATUS=?"), {f.status});
        // The leave type narrows the list only under the status 其它; with another status, or none,
        // it is ignored. A null FLAG in TBSJ counts as 0.
        if (f.status == QStringLiteral("其它") && !f.leaveType.trimmed().isEmpty())
            w.add(QStringLiteral(" AND A.AUTOID IN (SELECT CARID FROM TBSJ WHERE coalesce(FLAG,0)=0 AND TYPENAME containing ") +
                      db::SqlWhere::textParam() + QStringLiteral(")"),
                  {f.leaveType.trimmed()});
    }
    w.add(common(f, QStringLiteral("A")));
    if (!f.department.trimmed().isEmpty())
        w.add(db::SqlWhere::containing(QStringLiteral("A.DEPTNAME2"), f.department.trimmed()));
    w.add(scopeOnA);
    w.add(order(f.sort, f.reverse));
    return w;
}

// Gives KIND 1 rows, vehicles per status, and KIND 2 rows, open trips per department. The status,
// leave type and department of the filter are not applied here.
db::SqlWhere figures(const VehicleFilter& f, const db::SqlWhere& scopeOnB, bool withStatus) {
    const db::SqlWhere same = common(f, QStringLiteral("B")) + scopeOnB;
    db::SqlWhere w;
    if (withStatus) {
        w.add(QStringLiteral("SELECT 1 KIND,CAST(B.STATUS AS VARCHAR(400)) NAME,COUNT(B.AUTOID) TJ FROM TCAR B WHERE B.STOP=0"));
        // The shared conditions go into both halves of the union, so their values are bound twice,
        // in the order of the text.
        w.add(same);
        w.add(QStringLiteral(" GROUP BY B.STATUS UNION ALL "));
    }
    // Testing B.STOP in the WHERE drops trips without a matching vehicle, in spite of the left
    // join. The count is of trips not yet returned (SCDATE null), not of distinct vehicles.
    w.add(QStringLiteral("SELECT 2 KIND,T.DEPTNAME NAME,COUNT(T.AUTOID) TJ FROM TCCGL T"
                         " LEFT JOIN TCAR B ON T.CARID=B.AUTOID WHERE B.STOP=0"));
    w.add(same);
    w.add(QStringLiteral(" AND T.SCDATE IS NULL AND (T.DEPTNAME IS NOT NULL) GROUP BY T.DEPTNAME"));
    // Sorting by position covers the whole union and works with or without the first half: kind,
    // then largest count, then name.
    w.add(QStringLiteral(" ORDER BY 1,3 DESC,2"));
    return w;
}

// The picture can stand in for the status counts only when it was not narrowed by something
// figures() ignores. The leave type needs no test, as it takes effect only with a status set.
bool countsFromPicture(const VehicleFilter& f) {
    return f.status.isEmpty() && f.department.trimmed().isEmpty();
}

// Pass a picture only with rows read without the status half; with both, each vehicle would be
// counted twice.
Figures readFigures(const db::RowSet& rows, const db::RowSet* picture) {
    Figures out;
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QString name = rows.text(r, QStringLiteral("NAME"));
        const qint64 n = rows.int64(r, QStringLiteral("TJ"));
        if (rows.int64(r, QStringLiteral("KIND")) == 1)
            out.byStatus[name.trimmed()] += n;
        else
            out.departments << qMakePair(name, n);
    }
    if (picture) {
        const int status = picture->indexOf(QStringLiteral("STATUS"));
        for (int r = 0; r < picture->rowCount(); ++r)
            ++out.byStatus[picture->value(r, status).toString().trimmed()];
    }
    return out;
}

db::SqlWhere drivers(const DriverFilter& f, const db::SqlWhere& scopeOnA) {
    db::SqlWhere w(QStringLiteral("SELECT A.AUTOID,A.NAME,A.STATUS FROM TDRIVER A WHERE A.SJFLAG=1 AND A.STOP=0"));
    if (!f.status.isEmpty()) {
        w.add(QStringLiteral(" AND A.STATUS=?"), {f.status});
        // The same leave rule as for vehicles, matched on DRIVERID instead of CARID.
        if (f.status == QStringLiteral("其它") && !f.leaveType.trimmed().isEmpty())
            w.add(QStringLiteral(" AND A.AUTOID IN (SELECT DRIVERID FROM TBSJ WHERE coalesce(FLAG,0)=0 AND TYPENAME containing ") +
                      db::SqlWhere::textParam() + QStringLiteral(")"),
                  {f.leaveType.trimmed()});
    }
    if (!f.name.trimmed().isEmpty())
        w.add(db::SqlWhere::containing(QStringLiteral("A.NAME"), f.name.trimmed()));
    if (f.fleet)
        w.add(QStringLiteral(" AND coalesce(A.SSCD,0)=?"), {*f.fleet});
    w.add(scopeOnA);
    w.add(QStringLiteral(" ORDER BY A.CODE"));
    return w;
}

// The left join keeps requests whose USERCODE matches no driver; they count as fleet 0, though the
// scope on C may still drop them. WHERE 1=1 lets every later condition start with AND. The rows
// are left unsorted here, and inRequestOrder() arranges them after reading.
db::SqlWhere requests(const RequestFilter& f, const db::SqlWhere& scopeOnC) {
    db::SqlWhere w(QStringLiteral(
        "SELECT A.*,CASE WHEN A.STATUS=0 THEN '新申请单' WHEN A.STATUS=1 THEN '领导审批' WHEN A.STATUS=2 THEN '已经出车' END STATUSNAME"
        " FROM TUSEQUESTION A LEFT JOIN TDRIVER C ON A.USERCODE=C.CODE WHERE 1=1"));
    if (f.from.isValid())
        w.add(QStringLiteral(" AND A.MKDATE >= ?"), {QDateTime(f.from, QTime(0, 0))});
    // The last day is included whole: an end on the 31st becomes "before the 1st, 00:00", so a
    // request made at 23:59 still counts.
    if (f.to.isValid())
        w.add(QStringLiteral(" AND A.MKDATE < ?"), {QDateTime(f.to.addDays(1), QTime(0, 0))});
    if (f.fleet)
        w.add(QStringLiteral(" AND coalesce(C.SSCD,0)=?"), {*f.fleet});
    w.add(scopeOnC);
    w.add(QStringLiteral(" AND A.STATUS=?"), {f.state});
    if (!f.showClosed)
        w.add(QStringLiteral(" AND coalesce(A.STOP,0)=0"));
    return w;
}

// A status with no vehicles shows 0, because value() returns a default for a missing key. Statuses
// outside these four are not shown.
QString countText(const Figures& f) {
    auto n = [&f](const char* s) { return f.byStatus.value(QString::fromUtf8(s)); };
    return QStringLiteral("出车 %1 辆，可用 %2 辆，维修 %3 辆，其它 %4 辆").arg(n("出车")).arg(n("可用")).arg(n("维修")).arg(n("其它"));
}

// The empty text marks the first department, which alone gets the lead-in: A with 3 and B with 1
// give "<<< A用车 3 辆，B 1 辆". No departments give an empty text.
QString departmentText(const Figures& f) {
    QString text;
    for (const auto& [dept, count] : f.departments) {
        const QString n = QString::number(count);
        if (text.isEmpty())
            text = QStringLiteral("<<< ") + dept + QStringLiteral("用车 ") + n + QStringLiteral(" 辆");
        else
            text += QStringLiteral("，") + dept + QStringLiteral(" ") + n + QStringLiteral(" 辆");
    }
    return text;
}

// Sorts by bill number as a number, then by creation time, so 9 comes before 10 even if BILLNO is
// text. A number that can't be read counts as 0, and a missing column makes all its keys equal.
db::RowSet inRequestOrder(const db::RowSet& rows) {
    const int bill = rows.indexOf(QStringLiteral("BILLNO"));
    const int made = rows.indexOf(QStringLiteral("MKDATE"));
    QVector<int> order(rows.rowCount());
    std::iota(order.begin(), order.end(), 0);
    QVector<qint64> bills(rows.rowCount());
    QVector<QDateTime> times(rows.rowCount());
    for (int r = 0; r < rows.rowCount(); ++r) {
        bills[r] = bill >= 0 ? rows.value(r, bill).toLongLong() : 0;
        times[r] = made >= 0 ? rows.value(r, made).toDateTime() : QDateTime();
    }
    // Row indexes are sorted, not rows; being stable, the sort leaves full ties in the order they
    // were read.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        if (bills[a] != bills[b])
            return bills[a] < bills[b];
        return times[a] < times[b];
    });
    // If every index is still in its place, the rows are returned as they came and the
    // cell-by-cell copy below is skipped.
    bool sorted = true;
    for (int i = 0; i < order.size() && sorted; ++i)
        sorted = order[i] == i;
    if (sorted)
        return rows;
    db::RowSet out(rows.columns());
    QVariantList values;
    for (int r : order) {
        values.clear();
        for (int c = 0; c < rows.columnCount(); ++c)
            values << rows.value(r, c);
        out.appendRow(values);
    }
    return out;
}

// For 出车 and 维修 the highest AUTOID among the open records wins, so a vehicle with several shows
// its newest. The column names, such as CAUSE renamed to TYPENAME, are those tipText() looks up.
// Any other state gets an empty statement.
db::SqlWhere tipStatement(const QString& state, qint64 vehicle) {
    if (state == QStringLiteral("出车"))
        return db::SqlWhere(QStringLiteral("SELECT FIRST 1 C.NAME DEPTNAME,A.USENAME,A.CAUSE,A.DESTINATION,A.DTDATE,A.YJFH FROM TCCGL A"
                                           " LEFT JOIN TDEPARTMENT C ON A.DEPTID=C.AUTOID WHERE A.CARID=? AND A.SCDATE IS NULL"
                                           " ORDER BY A.AUTOID DESC"),
                            {vehicle});
    if (state == QStringLiteral("可用"))
        return db::SqlWhere(QStringLiteral("SELECT A.PPNAME,A.GRDATE,A.SEAT,E.NAME DRIVERNAME FROM TCAR A"
                                           " LEFT JOIN TDRIVER E ON A.DRIVERID=E.AUTOID WHERE A.AUTOID=?"),
                            {vehicle});
    if (state == QStringLiteral("维修"))
        return db::SqlWhere(QStringLiteral("SELECT FIRST 1 A.CAUSE TYPENAME,A.DTDATE,A.YJQCDATE FROM TWXGL A"
                                           " WHERE A.CARID=? AND A.QCDATE IS NULL ORDER BY A.AUTOID DESC"),
                            {vehicle});
    return {};
}

// The state must be the one the rows were read with, since each state has its own columns. Only
// the first row is used, and no rows give an empty text.
QString tipText(const QString& state, const db::RowSet& rows, const QDateTime& serverNow) {
    if (rows.isEmpty())
        return {};
    auto t = [&rows](const char* c) { return rows.text(0, QString::fromLatin1(c)).trimmed(); };
    const QString sep = QStringLiteral("，");
    if (state == QStringLiteral("出车"))
        return QStringLiteral("  ") + t("DEPTNAME") + sep + t("USENAME") + sep + t("CAUSE") + sep + t("DESTINATION") + sep +
               dateText(rows.value(0, QStringLiteral("DTDATE"))) + sep +
               remaining(serverNow, moment(rows.value(0, QStringLiteral("YJFH"))), false);
    if (state == QStringLiteral("可用"))
        return QStringLiteral("  ") + t("PPNAME") + sep + dateText(rows.value(0, QStringLiteral("GRDATE"))) + sep +
               rows.value(0, QStringLiteral("SEAT")).toString() + QStringLiteral("座，") + t("DRIVERNAME");
    if (state == QStringLiteral("维修"))
        return QStringLiteral("  ") + t("TYPENAME") + sep + dateText(rows.value(0, QStringLiteral("DTDATE"))) + sep +
               remaining(serverNow, moment(rows.value(0, QStringLiteral("YJQCDATE"))), true);
    return {};
}

QString remaining(const QDateTime& now, const QDateTime& expected, bool workshop) {
    if (!expected.isValid() || !now.isValid())
        return {};
    const qint64 minutes = now.secsTo(expected) / 60;  // whole minutes, truncated
    // Lateness is judged on the times themselves, not on the minutes: 30 seconds late truncates to
    // 0 minutes yet still reads ⊙超过0天0时0分. Exactly on time counts as not late.
    if (expected < now)
        return QStringLiteral("⊙超过") + span(minutes) + (workshop ? QStringLiteral("未取") : QStringLiteral("未回"));
    return QStringLiteral("预计") + span(minutes) + (workshop ? QStringLiteral("后取车") : QStringLiteral("后回车"));
}

// MAX picks the newest open trip; with none open it still yields one row, holding null.
db::SqlWhere openTrip(qint64 vehicle) {
    return db::SqlWhere(QStringLiteral("SELECT MAX(AUTOID) FROM TCCGL WHERE SCDATE IS NULL AND CARID=?"), {vehicle});
}

db::SqlWhere openWorkshopVisit(qint64 vehicle) {
    return db::SqlWhere(QStringLiteral("SELECT MAX(AUTOID) FROM TWXGL WHERE QCDATE IS NULL AND CARID=?"), {vehicle});
}

db::RowSet readVehicles(db::Connection& con, const VehicleFilter& f, const db::SqlWhere& scopeOnA) {
    const db::SqlWhere sql = vehicles(f, scopeOnA);
    return con.select(sql.text, sql.params);
}

// Asks for the status half only when there is no picture to count from, which keeps the two
// sources from adding up. With a picture, countsFromPicture() should hold for the same filter.
Figures readFigures(db::Connection& con, const VehicleFilter& f, const db::SqlWhere& scopeOnB, const db::RowSet* picture) {
    const db::SqlWhere sql = figures(f, scopeOnB, picture == nullptr);
    return readFigures(con.select(sql.text, sql.params), picture);
}

db::RowSet readDrivers(db::Connection& con, const DriverFilter& f, const db::SqlWhere& scopeOnA) {
    const db::SqlWhere sql = drivers(f, scopeOnA);
    return con.select(sql.text, sql.params);
}

db::RowSet readRequests(db::Connection& con, const RequestFilter& f, const db::SqlWhere& scopeOnC) {
    const db::SqlWhere sql = requests(f, scopeOnC);
    return inRequestOrder(con.select(sql.text, sql.params));
}

db::RowSet readTip(db::Connection& con, const QString& state, qint64 vehicle) {
    const db::SqlWhere sql = tipStatement(state, vehicle);
    return con.select(sql.text, sql.params);
}

// The trip flag chooses between the vehicle's open trip and its open workshop visit; the result is
// that record's AUTOID.
QVariant openRecordOf(db::Connection& con, bool trip, qint64 vehicle) {
    const db::SqlWhere sql = trip ? openTrip(vehicle) : openWorkshopVisit(vehicle);
    return con.scalar(sql.text, sql.params);
}

}  // namespace Board
