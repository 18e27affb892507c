#include "client/framework/DatasetDef.h"

// The data sets of the vehicle and staff registers. Each statement selects its table under the
// alias A with the display columns of its lookups; windows append their conditions after " WHERE
// 1=1 " and the order follows. Where a window's one-row set reads other columns than the list, it
// has a definition of its own under the edit name.

namespace {

using namespace Datasets;

QList<DatasetDef> build() {
    QList<DatasetDef> d;

    // The trip figures MAXSCLC, MAXCCCS and MAXYJFH are kept by the database.
    const QStringList carKept = {QStringLiteral("MAXSCLC"), QStringLiteral("MAXCCCS"), QStringLiteral("MAXYJFH")};
    const QStringList carRequired = {QStringLiteral("CODE"), QStringLiteral("STOP")};
    // The register adds the driver's mobile number and the selection mark of group messages.
    d << make(QStringLiteral("dst_Car"), QString(), QStringLiteral("TCAR"),
              QStringLiteral("SELECT A.*,C.NAME LXNAME,E.NAME DRIVERNAME,E.MOBILE DriverPhone,G.NAME CDNAME,0 AS SMS "
                             "FROM TCAR A LEFT JOIN TDICTIONARY C ON A.LXID=C.AUTOID "
                             "LEFT JOIN TDRIVER E ON A.DRIVERID=E.AUTOID LEFT JOIN TDICTIONARY G ON A.SSCD=G.AUTOID"),
              QStringList{QStringLiteral("LXNAME"), QStringLiteral("DRIVERNAME"), QStringLiteral("DriverPhone"),
                          QStringLiteral("CDNAME"), QStringLiteral("SMS")} +
                  carKept,
              carRequired);
    d << make(QStringLiteral("dst_CarEdit"), QString(), QStringLiteral("TCAR"),
              QStringLiteral("SELECT A.*,C.NAME LXNAME,E.NAME DRIVERNAME,G.NAME CDNAME "
                             "FROM TCAR A LEFT JOIN TDICTIONARY C ON A.LXID=C.AUTOID "
                             "LEFT JOIN TDRIVER E ON A.DRIVERID=E.AUTOID LEFT JOIN TDICTIONARY G ON A.SSCD=G.AUTOID"),
              QStringList{QStringLiteral("LXNAME"), QStringLiteral("DRIVERNAME"), QStringLiteral("CDNAME")} + carKept,
              carRequired);

    const QStringList staffRequired = {QStringLiteral("CODE"), QStringLiteral("NAME"), QStringLiteral("STOP"),
                                       QStringLiteral("DEPTID")};
    d << make(QStringLiteral("dst_Driver"), QString(), QStringLiteral("TDRIVER"),
              QStringLiteral("SELECT A.*,B.NAME DEPTNAME,G.NAME CDNAME,0 as SMS FROM TDRIVER A "
                             "LEFT JOIN TDEPARTMENT B ON A.DEPTID=B.AutoID LEFT JOIN TDICTIONARY G ON A.SSCD=G.AUTOID"),
              {QStringLiteral("DEPTNAME"), QStringLiteral("CDNAME"), QStringLiteral("SMS")}, staffRequired);
    d << make(QStringLiteral("dst_DriverEdit"), QString(), QStringLiteral("TDRIVER"),
              QStringLiteral("SELECT A.*,B.NAME DEPTNAME,G.NAME CDNAME FROM TDRIVER A "
                             "LEFT JOIN TDEPARTMENT B ON A.DEPTID=B.AutoID LEFT JOIN TDICTIONARY G ON A.SSCD=G.AUTOID"),
              {QStringLiteral("DEPTNAME"), QStringLiteral("CDNAME")}, staffRequired);

    return d;
}

const Registration registration(build);

}  // namespace
