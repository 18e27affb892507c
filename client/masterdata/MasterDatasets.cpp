#include "client/framework/DatasetDef.h"

// The data sets of the master data: departments, dictionary, partners, roles, users, officials,
// parts, cards and their top-ups, and the older staff table. Each statement selects its table under
// the alias A with the display columns of its lookups; windows append their conditions after "
// WHERE 1=1 " and the order follows. Where a window's one-row set reads other columns than the
// list, it has a definition of its own under the edit name.

namespace {

using namespace Datasets;

QList<DatasetDef> build() {
    QList<DatasetDef> d;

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

    const QStringList staffRequired = {QStringLiteral("CODE"), QStringLiteral("NAME"), QStringLiteral("STOP"),
                                       QStringLiteral("DEPTID")};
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

    return d;
}

const Registration registration(build);

}  // namespace
