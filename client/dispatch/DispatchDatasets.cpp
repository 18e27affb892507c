#include "client/framework/DatasetDef.h"

// The data sets of the requests (also as the status board lists them) and trips. Each statement
// selects its table under the alias A with the display columns of its lookups; windows append their
// conditions after " WHERE 1=1 " and the order follows. Where a window's one-row set reads other
// columns than the list, it has a definition of its own under the edit name.

namespace {

using namespace Datasets;

QList<DatasetDef> build() {
    QList<DatasetDef> d;

    // A request's dispatch link CCDID is set by the database and cleared by its own statement.
    const QStringList requestRequired = {QStringLiteral("BILLNO"),   QStringLiteral("MKDATE"),
                                         QStringLiteral("DEPTID"),   QStringLiteral("USERCODE"),
                                         QStringLiteral("DTDATE"),   QStringLiteral("STATUS"),
                                         QStringLiteral("STOP")};
    const QString statusName = QStringLiteral(
        "CASE WHEN A.STATUS=0 THEN '新申请单' WHEN A.STATUS=1 THEN '领导审批' WHEN A.STATUS=2 THEN '已经出车' END "
        "STATUSNAME");
    d << make(QStringLiteral("dst_UseCar"), QStringLiteral("dst_UseCarEdit"), QStringLiteral("TUSEQUESTION"),
              QStringLiteral("SELECT A.*,") + statusName +
                  QStringLiteral(",B.NAME CARNO FROM TUSEQUESTION A LEFT JOIN TDICTIONARY B ON A.CARID=B.AUTOID "
                                 "LEFT JOIN TDRIVER C ON A.USERCODE=C.CODE"),
              {QStringLiteral("STATUSNAME"), QStringLiteral("CARNO"), QStringLiteral("CCDID")}, requestRequired,
              kByRequest);
    // The status board's requests: C, the requester's staff row, carries the fleet.
    d << make(QStringLiteral("dst_StatusCar"), QString(), QStringLiteral("TUSEQUESTION"),
              QStringLiteral("SELECT A.*,") + statusName +
                  QStringLiteral(" FROM TUSEQUESTION A LEFT JOIN TDRIVER C ON A.USERCODE=C.CODE"),
              {QStringLiteral("STATUSNAME"), QStringLiteral("CCDID")}, requestRequired, kByRequest);

    // The trip distance is never stored: SCLC - CCLC (empty readings as 0), empty while the
    // vehicle is out. Driver and department names follow their keys in the database.
    const QString trips = QStringLiteral(
        "SELECT A.*,B.CODE CARNO,(CASE WHEN A.SCDATE IS NULL THEN NULL ELSE coalesce(A.SCLC,0)-coalesce(A.CCLC,0) END) "
        "BCXC FROM TCCGL A LEFT JOIN TCAR B ON A.CARID=B.AUTOID");
    const QStringList tripShown = {QStringLiteral("CARNO"), QStringLiteral("BCXC"), QStringLiteral("DRIVERNAME"),
                                   QStringLiteral("DEPTNAME")};
    d << make(QStringLiteral("dst_CCGL"), QStringLiteral("dst_CCGLEdit"), QStringLiteral("TCCGL"), trips, tripShown,
              kRecordRequired, kByDate);
    d << make(QStringLiteral("dst_CCGLEditSC"), QString(), QStringLiteral("TCCGL"), trips, tripShown, kRecordRequired,
              kByDate);

    return d;
}

const Registration registration(build);

}  // namespace
