#include "DatasetDef.h"

// The data sets of the client. Each statement selects its table under the alias A with the
// display columns of its lookups; windows append their conditions after " WHERE 1=1 " and the
// order follows. Where a window's one-row set reads other columns than the list, it has a
// definition of its own under the edit name.

namespace {

const QString kByKey = QStringLiteral(" ORDER BY A.AutoID");
const QString kByDate = QStringLiteral(" ORDER BY A.DTDATE,A.AutoID");
const QString kByTopUpDate = QStringLiteral(" ORDER BY A.OPTDATE,A.AutoID");
const QString kByRequest = QStringLiteral(" ORDER BY A.BILLNO,A.MKDATE");

DatasetDef make(const QString& name, const QString& editName, const QString& table, const QString& select,
                const QStringList& displayOnly = {}, const QStringList& required = {},
                const QString& orderBy = kByKey) {
    DatasetDef d;
    d.name = name;
    d.editName = editName;
    d.table = table;
    d.select = select;
    d.orderBy = orderBy;
    d.displayOnly = displayOnly;
    d.required = required;
    return d;
}

// Operating records: every one names its vehicle and its date.
const QStringList kRecordRequired = {QStringLiteral("CARID"), QStringLiteral("DTDATE")};

// One kind of due-date reminder.
struct DueKind {
    const char* name;   // detail set
    const char* type;   // DQTYPE
    const char* table;
    const char* extra;  // display columns after A.* (the detail set only)
    const char* shown;  // their names
    const char* join;   // B: the vehicle; empty where the item's row is itself B (staff)
    // Due by '%1' and not dealt with. Each condition is the expression of the kind's index in
    // schema/050_indexes.sql (an item not dealt with gives its due date, any other row an empty
    // value), compared with the date: the same rows as the plain rule, read through the index.
    const char* condition;
    const char* markFilter;  // the rows "处理" may still mark
};

// In the order of the summary.
const DueKind kDueKinds[] = {
    {"dst_DQMX_NJ", "年检到期", "TNJGL", ",B.CODE CARNO", "CARNO", " LEFT JOIN TCAR B ON A.CARID=B.AUTOID",
     " AND IIF(A.NOTEFLAG<>1, A.YXQX, NULL)<=%1", "NOTEFLAG=0"},
    {"dst_DQMX_BX", "保险到期", "TBXGL", ",B.CODE CARNO", "CARNO", " LEFT JOIN TCAR B ON A.CARID=B.AUTOID",
     " AND IIF(A.NOTEFLAG<>1, A.YXQX, NULL)<=%1", "NOTEFLAG=0"},
    {"dst_DQMX_GF", "费用到期", "TFEE", ",B.CODE CARNO,C.NAME TYPENAME", "CARNO,TYPENAME",
     " LEFT JOIN TCAR B ON A.CARID=B.AUTOID LEFT JOIN TDICTIONARY C ON A.TYPEID=C.AUTOID",
     " AND IIF(A.MODE='周期付' AND A.NOTEFLAG<>1, ADDMONTH(A.DTDATE, A.AMOUT), NULL)<=%1", "NOTEFLAG=0"},
    {"dst_DQMX_SR", "收入到期", "TSRGL", ",B.CODE CARNO,C.NAME TYPENAME", "CARNO,TYPENAME",
     " LEFT JOIN TCAR B ON A.CARID=B.AUTOID LEFT JOIN TDICTIONARY C ON A.TYPEID=C.AUTOID",
     " AND IIF(A.MODE='周期收' AND A.NOTEFLAG<>1, ADDMONTH(A.DTDATE, A.AMOUT), NULL)<=%1", "NOTEFLAG=0"},
    // Routine services due by date; those due by mileage only are the second part below.
    {"dst_DQMX_BY", "保养到期", "TWXGL", ",B.CODE CARNO,C.NAME TYPENAME,B.MAXSCLC",
     "CARNO,TYPENAME,MAXSCLC",
     " LEFT JOIN TCAR B ON A.CARID=B.AUTOID LEFT JOIN TDICTIONARY C ON A.TYPEID=C.AUTOID",
     " AND IIF(COALESCE(A.FLAG,0)=1 AND A.NOTEFLAG<>1, A.DQDATE, NULL)<=%1", "FLAG=1 AND NOTEFLAG=0"},
    // The staff row is itself B: the fleet condition names B.SSCD for every kind.
    {"dst_DQMX_JZ", "驾照到期", "TDRIVER", "", "", "",
     " AND IIF(B.SJFLAG=1 AND B.STOP=0, B.DQRQ, NULL)<=%1", nullptr},
};

// Routine services due by mileage (the vehicle was driven to the next service's reading) and
// not already due by date. Read from the vehicles through the index of the services still to
// be reminded by mileage ("B.AUTOID+0" keeps the optimizer from reading the services first);
// a service due by mileage has a vehicle, so the inner join loses none.
const QString kMileageFrom = QStringLiteral(
    " FROM TCAR B INNER JOIN TWXGL A ON IIF(COALESCE(A.FLAG,0)=1 AND A.NOTEFLAG<>1 AND COALESCE(A.XCBYLC,0)>0, A.CARID, NULL)"
    "=B.AUTOID+0");
// "Not due by date" is written as one truth value (no date counts as not due), so that the
// date index cannot tempt the optimizer into reading the services instead of the vehicles.
const QString kMileageCondition =
    QStringLiteral(" AND B.MAXSCLC>=COALESCE(A.XCBYLC,0) AND COALESCE(A.DQDATE>%1,TRUE)");

bool isMaintenance(const DueKind& k) {
    return qstrcmp(k.name, "dst_DQMX_BY") == 0;
}

// The alias of the item's row: A, or B where the row is the staff member.
QString itemAlias(const DueKind& k) {
    return *k.join ? QStringLiteral("A") : QStringLiteral("B");
}

const DueKind* dueKind(const QString& name) {
    for (const DueKind& k : kDueKinds)
        if (name.compare(QLatin1String(k.name), Qt::CaseInsensitive) == 0)
            return &k;
    return nullptr;
}

QString dueColumns(const DueKind& k) {
    return QStringLiteral("SELECT 0 edtCheck,'") + QString::fromUtf8(k.type) + QStringLiteral("' DQTYPE,") + itemAlias(k) +
           QStringLiteral(".*") + QString::fromUtf8(k.extra);
}

QString dueFrom(const DueKind& k) {
    return QStringLiteral(" FROM ") + QLatin1String(k.table) + u' ' + itemAlias(k) + QString::fromUtf8(k.join);
}

QString dueDetailSelect(const DueKind& k) {
    return dueColumns(k) + dueFrom(k);
}

QString dueConditionText(const DueKind& k, const QString& dueBy) {
    return QString::fromUtf8(k.condition).arg(dueBy);
}

const QString kDueParam = QStringLiteral("CAST(? AS DATE)");

// COUNT of one kind's items under `fleet` due by `dueBy` (SQL text with `dueParams`).
db::SqlWhere dueCount(const DueKind& k, const db::SqlWhere& fleet, const QString& dueBy, const QVariantList& dueParams) {
    db::SqlWhere w(QStringLiteral("SELECT COUNT(") + itemAlias(k) + QStringLiteral(".AUTOID)") + dueFrom(k) +
                   QStringLiteral(" WHERE 1=1"));
    w.add(fleet);
    w.add(dueConditionText(k, dueBy), dueParams);
    return w;
}

db::SqlWhere mileageCount(const db::SqlWhere& fleet, const QString& dueBy, const QVariantList& dueParams) {
    db::SqlWhere w(QStringLiteral("SELECT COUNT(A.AUTOID)") + kMileageFrom + QStringLiteral(" WHERE 1=1"));
    w.add(fleet);
    w.add(kMileageCondition.arg(dueBy), dueParams);
    return w;
}

// The summary with every part due by `dueBy` (SQL text) under `fleet`.
db::SqlWhere dueSummaryWith(const db::SqlWhere& fleet, const QString& dueBy, const QVariantList& dueParams) {
    db::SqlWhere w(QStringLiteral("SELECT A.DQTYPE,A.DQCOUNT FROM ("));
    bool first = true;
    for (const DueKind& k : kDueKinds) {
        if (!first)
            w.add(QStringLiteral(" UNION "));
        first = false;
        w.add(QStringLiteral("SELECT CAST('") + QString::fromUtf8(k.type) + QStringLiteral("' AS VARCHAR(40)) DQTYPE,("));
        w.add(dueCount(k, fleet, dueBy, dueParams));
        w.add(QStringLiteral(")"));
        if (isMaintenance(k)) {
            w.add(QStringLiteral("+("));
            w.add(mileageCount(fleet, dueBy, dueParams));
            w.add(QStringLiteral(")"));
        }
        w.add(QStringLiteral(" DQCOUNT FROM RDB$DATABASE"));
    }
    w.add(QStringLiteral(") A"));
    return w;
}

QList<DatasetDef> build() {
    QList<DatasetDef> d;

    // ---- master data
    d << make(QStringLiteral("dst_Dept"), QStringLiteral("dst_DeptEdit"), QStringLiteral("TDEPARTMENT"),
              QStringLiteral("SELECT A.* FROM TDEPARTMENT AS A"), {},
              {QStringLiteral("CODE"), QStringLiteral("NAME"), QStringLiteral("STOP")});

    d << make(QStringLiteral("dst_Dictionary"), QStringLiteral("dst_DictionaryEdit"), QStringLiteral("TDICTIONARY"),
              QStringLiteral("SELECT * FROM TDICTIONARY AS A"), {},
              {QStringLiteral("CCODE"), QStringLiteral("CODE"), QStringLiteral("NAME"), QStringLiteral("STOP")});

    // Every column of the partner in the register's order (telephone after contact), and the
    // name of its partner type.
    d << make(QStringLiteral("dst_Unit"), QStringLiteral("dst_UnitEdit"), QStringLiteral("TUNIT"),
              QStringLiteral("SELECT A.AUTOID,A.CODE,A.NAME,A.PY,A.CCODE,A.ADDRESS,A.POST,A.FAX,A.CONTACT,A.PHONE,"
                             "A.ACCOUNT,A.BANK,A.WWW,A.EMAIL,A.MEMO,A.STOP,"
                             "CAST(CASE A.CCODE WHEN 1 THEN '4S商家' WHEN 2 THEN '油气站' WHEN 3 THEN '车管所' "
                             "WHEN 4 THEN '保险公司' ELSE '其它' END AS VARCHAR(8)) TYPENAME FROM TUNIT A"),
              {QStringLiteral("TYPENAME")},
              {QStringLiteral("CODE"), QStringLiteral("NAME"), QStringLiteral("CCODE"), QStringLiteral("STOP")});

    d << make(QStringLiteral("dst_Role"), QStringLiteral("dst_RoleEdit"), QStringLiteral("TROLE"),
              QStringLiteral("SELECT * FROM TROLE AS A"), {},
              {QStringLiteral("CODE"), QStringLiteral("NAME"), QStringLiteral("STOP")});

    // Name and initials come from the staff record of the same code. The push token and client
    // id belong to the mobile application: the register clears them with its own statement
    // and never writes them back.
    d << make(QStringLiteral("dst_User"), QStringLiteral("dst_UserEdit"), QStringLiteral("TUSER"),
              QStringLiteral("SELECT A.*,CASE WHEN upper(A.CODE)='ADMIN' THEN 'admin' else B.NAME END NAME,B.PY "
                             "FROM TUSER A LEFT JOIN TDRIVER B ON A.CODE=B.CODE"),
              {QStringLiteral("NAME"), QStringLiteral("PY"), QStringLiteral("TOKEN"), QStringLiteral("CID")},
              {QStringLiteral("CODE"), QStringLiteral("ADMIN"), QStringLiteral("STOP")});

    d << make(QStringLiteral("dst_GBXX"), QStringLiteral("dst_GBXXEdit"), QStringLiteral("TGBXX"),
              QStringLiteral("SELECT A.*,B.NAME DEPTNAME FROM TGBXX A LEFT JOIN TDEPARTMENT B ON A.DEPTID=B.AutoID"),
              {QStringLiteral("DEPTNAME")},
              {QStringLiteral("CODE"), QStringLiteral("NAME"), QStringLiteral("STOP"), QStringLiteral("DEPTID")});

    d << make(QStringLiteral("dst_PJ"), QStringLiteral("dst_PJEdit"), QStringLiteral("TPJ"),
              QStringLiteral("SELECT A.* FROM TPJ AS A"), {}, {QStringLiteral("CODE")});

    // Card balances are kept by the database.
    d << make(QStringLiteral("dst_YK"), QStringLiteral("dst_YKEdit"), QStringLiteral("TYCARD"),
              QStringLiteral("SELECT A.* FROM TYCARD AS A"), {QStringLiteral("YE")});

    // The top-up list shows the kind of the card topped up.
    d << make(QStringLiteral("dst_CZJL"), QString(), QStringLiteral("TCZJL"),
              QStringLiteral("SELECT A.*,B.YDFLAG FROM TCZJL A LEFT JOIN TYCARD B ON A.CODE=B.CODE"),
              {QStringLiteral("YDFLAG")}, {}, kByTopUpDate);
    d << make(QStringLiteral("dst_CZJLEdit"), QString(), QStringLiteral("TCZJL"),
              QStringLiteral("SELECT A.* FROM TCZJL AS A"), {}, {}, kByTopUpDate);

    d << make(QStringLiteral("dst_ETC"), QStringLiteral("dst_ETCEdit"), QStringLiteral("TETC"),
              QStringLiteral("SELECT A.* FROM TETC AS A"), {QStringLiteral("YE")});

    d << make(QStringLiteral("dst_ETCCZJL"), QStringLiteral("dst_ETCCZJLEdit"), QStringLiteral("TETCCZJL"),
              QStringLiteral("SELECT A.* FROM TETCCZJL AS A"), {}, {}, kByTopUpDate);

    // ---- vehicles and staff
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

    // The older staff table, with the names of its department and of its nationality, native
    // place, education and post entries (dictionary categories '001' to '004').
    d << make(QStringLiteral("dst_Emp"), QStringLiteral("dst_EmpEdit"), QStringLiteral("TEMPLOYEE"),
              QStringLiteral("SELECT A.*,B.NAME DEPTNAME,C.NAME MZNAME,D.NAME JGNAME,E.NAME XLNAME,F.NAME DUTYNAME "
                             "FROM TEMPLOYEE A LEFT JOIN TDEPARTMENT B ON A.DEPTID=B.AutoID "
                             "LEFT JOIN TDICTIONARY C ON A.MZID=C.AUTOID LEFT JOIN TDICTIONARY D ON A.JGID=D.AUTOID "
                             "LEFT JOIN TDICTIONARY E ON A.XLID=E.AUTOID LEFT JOIN TDICTIONARY F ON A.DUTYID=F.AUTOID"),
              {QStringLiteral("DEPTNAME"), QStringLiteral("MZNAME"), QStringLiteral("JGNAME"), QStringLiteral("XLNAME"),
               QStringLiteral("DUTYNAME")},
              staffRequired);

    // Both staff tables together, read only: people are found by code.
    {
        DatasetDef e = make(QStringLiteral("dst_EmpDrv"), QString(), QString(),
                            QStringLiteral("SELECT A.CODE,A.NAME,A.PY,A.STOP FROM ("
                                           "SELECT CODE,NAME,PY,STOP FROM TEMPLOYEE UNION "
                                           "SELECT CODE,NAME,PY,STOP FROM TDRIVER) A"),
                            {QStringLiteral("CODE"), QStringLiteral("NAME"), QStringLiteral("PY"),
                             QStringLiteral("STOP")},
                            {}, QStringLiteral(" ORDER BY A.CODE"));
        e.key = QStringLiteral("CODE");
        d << e;
    }

    // ---- requests and trips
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

    // ---- operating records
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

    // ---- due-date reminders (read only)
    {
        // The definition's own statement: items due today, every fleet. The reminder centre
        // runs dueSummary() with its days ahead and fleet.
        const db::SqlWhere today = dueSummaryWith({}, QStringLiteral("CURRENT_DATE"), {});
        DatasetDef t = make(QStringLiteral("dst_DQTotal"), QString(), QString(), today.text,
                            {QStringLiteral("DQTYPE"), QStringLiteral("DQCOUNT")}, {}, QString());
        t.key = QStringLiteral("DQTYPE");
        d << t;
    }
    for (const DueKind& k : kDueKinds) {
        const QStringList shown = QStringList{QStringLiteral("EDTCHECK"), QStringLiteral("DQTYPE")} +
                                  QString::fromLatin1(k.shown).split(QLatin1Char(','), Qt::SkipEmptyParts);
        // The definition keeps A for the item's row (its one-row statement names A); where the
        // row is itself B it joins itself. The reminder centre reads dueDetail().
        const QString select = itemAlias(k) == QStringLiteral("A")
                                   ? dueDetailSelect(k)
                                   : QStringLiteral("SELECT 0 edtCheck,'") + QString::fromUtf8(k.type) +
                                         QStringLiteral("' DQTYPE,A.* FROM ") + QLatin1String(k.table) +
                                         QStringLiteral(" A INNER JOIN ") + QLatin1String(k.table) +
                                         QStringLiteral(" B ON B.AUTOID=A.AUTOID");
        d << make(QLatin1String(k.name), QString(), QLatin1String(k.table), select, shown, {}, kByKey);
    }

    // ---- message queues
    // The message queues. The SMS text is a blob: the list reads its first characters in the
    // same statement (no blob read per row); the editor reads the whole text.
    d << make(QStringLiteral("dst_SMS"), QString(), QStringLiteral("TSMSTASK"),
              QStringLiteral("SELECT A.AUTOID, A.PHONE, CAST(SUBSTRING(A.MSG FROM 1 FOR 200) AS VARCHAR(200)) AS MSG, A.DTDATE,"
                             " A.OPTNAME, A.SENDFLAG, A.SENDCOUNT, A.SENDDATE, A.MEMO FROM TSMSTASK AS A"),
              {QStringLiteral("MSG")});
    d << make(QStringLiteral("dst_SMSEdit"), QString(), QStringLiteral("TSMSTASK"), QStringLiteral("SELECT * FROM TSMSTASK AS A"));
    d << make(QStringLiteral("dst_TSGL"), QStringLiteral("dst_TSGLEdit"), QStringLiteral("TAPPTS"),
              QStringLiteral("SELECT * FROM TAPPTS AS A"));

    return d;
}

}  // namespace

namespace Datasets {

const QList<DatasetDef>& all() {
    static const QList<DatasetDef> defs = build();
    return defs;
}

const DatasetDef& get(const QString& name) {
    static const DatasetDef none;
    if (name.isEmpty())
        return none;
    for (const DatasetDef& d : all())
        if (d.name.compare(name, Qt::CaseInsensitive) == 0 || d.editName.compare(name, Qt::CaseInsensitive) == 0)
            return d;
    return none;
}

bool contains(const QString& name) {
    return !get(name).name.isEmpty();
}

db::SqlWhere dueDetail(const QString& name, const db::SqlWhere& fleet, const QDate& dueBy) {
    const DueKind* k = dueKind(name);
    if (!k)
        return {};
    db::SqlWhere w(dueDetailSelect(*k) + QStringLiteral(" WHERE 1=1 "));
    w.add(fleet);
    w.add(dueConditionText(*k, kDueParam), {dueBy});
    if (isMaintenance(*k)) {
        w.add(QStringLiteral(" UNION ALL ") + dueColumns(*k) + kMileageFrom +
              QStringLiteral(" LEFT JOIN TDICTIONARY C ON A.TYPEID=C.AUTOID WHERE 1=1 "));
        w.add(fleet);
        w.add(kMileageCondition.arg(kDueParam), {dueBy});
        w.add(QStringLiteral(" ORDER BY 3"));  // A.AUTOID, the table's first column
    } else {
        w.add(QStringLiteral(" ORDER BY ") + itemAlias(*k) + QStringLiteral(".AUTOID"));
    }
    return w;
}

QList<db::SqlWhere> dueCounts(const QString& name, const db::SqlWhere& fleet, const QDate& dueBy) {
    const DueKind* k = dueKind(name);
    if (!k)
        return {};
    QList<db::SqlWhere> parts{dueCount(*k, fleet, kDueParam, {dueBy})};
    if (isMaintenance(*k))
        parts << mileageCount(fleet, kDueParam, {dueBy});
    return parts;
}

db::SqlWhere dueSummary(const db::SqlWhere& fleet, const QDate& dueBy) {
    return dueSummaryWith(fleet, kDueParam, {dueBy});
}

QStringList dueSets() {
    QStringList out;
    for (const DueKind& k : kDueKinds)
        out << QLatin1String(k.name);
    return out;
}

QString dueType(const QString& name) {
    const DueKind* k = dueKind(name);
    return k ? QString::fromUtf8(k->type) : QString();
}

QString dueMark(const QString& name, int keys) {
    const DueKind* k = dueKind(name);
    if (!k || !k->markFilter || keys <= 0)
        return {};
    return QStringLiteral("UPDATE ") + QLatin1String(k->table) + QStringLiteral(" SET NOTEFLAG=1 WHERE ") +
           QLatin1String(k->markFilter) + QStringLiteral(" AND AUTOID IN (") + db::SqlWhere::placeholders(keys) + u')';
}

}  // namespace Datasets
