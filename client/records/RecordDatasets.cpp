#include "client/framework/DatasetDef.h"

// The data sets of the operating records (fuel, fees, violations, accidents, inspections,
// insurance, workshop visits and their lines, leave, income). Each statement selects its table
// under the alias A with the display columns of its lookups; windows append their conditions after
// " WHERE 1=1 " and the order follows. Where a window's one-row set reads other columns than the
// list, it has a definition of its own under the edit name.

namespace {

using namespace Datasets;

QList<DatasetDef> build() {
    QList<DatasetDef> d;

    const QString car = QStringLiteral(" LEFT JOIN TCAR B ON A.CARID=B.AUTOID");
    const QString type = QStringLiteral(" LEFT JOIN TDICTIONARY C ON A.TYPEID=C.AUTOID");
    const QString driver = QStringLiteral(" LEFT JOIN TDRIVER D ON A.DRIVERID=D.AUTOID");
    const QStringList carNo = {QStringLiteral("CARNO")};
    const QStringList carNoType = {QStringLiteral("CARNO"), QStringLiteral("TYPENAME")};
    const QStringList carNoDriver = {QStringLiteral("CARNO"), QStringLiteral("DRIVERNAME")};

    d << make(QStringLiteral("dst_JYGL"), QStringLiteral("dst_JYGLEdit"), QStringLiteral("TJYGL"),
              QStringLiteral("SELECT A.*,B.CODE CARNO FROM TJYGL A") + car, carNo, kRecordRequired, kByDate);

    d << make(QStringLiteral("dst_Fee"), QStringLiteral("dst_FeeEdit"), QStringLiteral("TFEE"),
              QStringLiteral("SELECT A.*,B.CODE CARNO,C.NAME TYPENAME FROM TFEE A") + car + type, carNoType,
              kRecordRequired + QStringList{QStringLiteral("TYPEID"), QStringLiteral("MODE")}, kByDate);

    d << make(QStringLiteral("dst_WZGL"), QStringLiteral("dst_WZGLEdit"), QStringLiteral("TWZGL"),
              QStringLiteral("SELECT A.*,B.CODE CARNO,D.NAME DRIVERNAME FROM TWZGL A") + car + driver, carNoDriver,
              kRecordRequired + QStringList{QStringLiteral("DRIVERID")}, kByDate);

    // The accident list leaves the photograph out; the editor reads the whole row.
    d << make(QStringLiteral("dst_SGCL"), QString(), QStringLiteral("TSGCL"),
              QStringLiteral("SELECT A.AUTOID, A.CARID, A.DTDATE, A.DRIVERID, A.ADDRESS, A.DESCRIPTION, A.MYQK, "
                             "A.RESULT, A.DFQK, A.MYMONEY,A.DFMONEY, A.BXMONEY, A.MEMO, A.ZCODE, A.FCODE, A.XLDD, "
                             "A.ZR, A.CLQK, A.DSR,B.CODE CARNO,D.NAME DRIVERNAME FROM TSGCL A") +
                  car + driver,
              carNoDriver, kRecordRequired + QStringList{QStringLiteral("DRIVERID")}, kByDate);
    d << make(QStringLiteral("dst_SGCLEdit"), QString(), QStringLiteral("TSGCL"),
              QStringLiteral("SELECT A.*,B.CODE CARNO,D.NAME DRIVERNAME FROM TSGCL A") + car + driver, carNoDriver,
              kRecordRequired + QStringList{QStringLiteral("DRIVERID")}, kByDate);

    d << make(QStringLiteral("dst_NJGL"), QStringLiteral("dst_NJGLEdit"), QStringLiteral("TNJGL"),
              QStringLiteral("SELECT A.*,B.CODE CARNO FROM TNJGL A") + car, carNo, kRecordRequired, kByDate);

    d << make(QStringLiteral("dst_BXGL"), QStringLiteral("dst_BXGLEdit"), QStringLiteral("TBXGL"),
              QStringLiteral("SELECT A.*,B.CODE CARNO FROM TBXGL A") + car, carNo,
              kRecordRequired + QStringList{QStringLiteral("MONEY"), QStringLiteral("YXQX")}, kByDate);

    // A workshop visit: registration and collection edit the same row; the collection carries
    // the visit's lines (TWXMX, by PCODE) with it.
    const QString visits = QStringLiteral("SELECT A.*,B.CODE CARNO,C.NAME TYPENAME FROM TWXGL A") + car + type;
    d << make(QStringLiteral("dst_WXGL"), QStringLiteral("dst_WXGLEdit"), QStringLiteral("TWXGL"), visits, carNoType,
              kRecordRequired, kByDate);
    d << make(QStringLiteral("dst_WXGLEditQC"), QString(), QStringLiteral("TWXGL"), visits, carNoType,
              kRecordRequired, kByDate);
    // The lines of one visit (the caller adds " AND A.PCODE=?"), in the order they were stored;
    // their key is a GUID text.
    d << make(QStringLiteral("dst_WXPJ"), QString(), QStringLiteral("TWXMX"), QStringLiteral("SELECT A.* FROM TWXMX A"),
              {}, {}, QString());
    d << make(QStringLiteral("dst_WXListPJ"), QString(), QStringLiteral("TWXMX"),
              QStringLiteral("SELECT A.* FROM TWXMX A"), {}, {}, QString());

    d << make(QStringLiteral("dst_BSJ"), QStringLiteral("dst_BSJEdit"), QStringLiteral("TBSJ"),
              QStringLiteral("SELECT A.*,B.CODE CARNO,D.NAME DRIVERNAME FROM TBSJ A") + car + driver, carNoDriver, {},
              kByDate);

    d << make(QStringLiteral("dst_SRGL"), QStringLiteral("dst_SRGLEdit"), QStringLiteral("TSRGL"),
              QStringLiteral("SELECT A.*,B.CODE CARNO,C.NAME TYPENAME FROM TSRGL A") + car + type, carNoType,
              kRecordRequired + QStringList{QStringLiteral("TYPEID"), QStringLiteral("MODE")}, kByDate);

    return d;
}

const Registration registration(build);

}  // namespace
