#include "client/shell/SignInBook.h"

#include "db/Connection.h"
#include "client/shell/SystemRows.h"

namespace SignIn {

// The typed text is bound three times, once for each column it may match. LEFT JOIN keeps a user
// who has no staff record or department. If the text is the initials of two users with AUTOID 4
// and 9, the one with 4 is returned, because only row 0 is used.
QVariantMap findUser(db::Connection& con, const QString& typedUpper) {
    const db::RowSet r =
        con.select(QStringLiteral("SELECT A.*,B.NAME,B.SEX,B.PY,B.DEPTID,C.NAME DEPTNAME FROM TUSER A "
                                  "LEFT JOIN TDRIVER B ON A.CODE=B.CODE LEFT JOIN TDEPARTMENT C ON B.DEPTID=C.AUTOID "
                                  "WHERE UPPER(A.CODE)=? OR UPPER(B.NAME)=? OR UPPER(B.PY)=? ORDER BY A.AUTOID"),
                   {typedUpper, typedUpper, typedUpper});
    QVariantMap row;
    if (r.isEmpty())
        return row;
    // A column name that comes twice (NAME of the user and of the staff member) keeps its first value.
    for (int c = 0; c < r.columnCount(); ++c)
        if (!row.contains(r.columns()[c].name))
            row.insert(r.columns()[c].name, r.value(0, c));
    return row;
}

QString companyName(db::Connection& con) {
    const QString company = QStringLiteral("A999");
    return SystemRows::read(con, {company}).value(company).trimmed();
}

// Both rows come from one query. A missing or unreadable B999 gives a default Decimal, a missing
// B804 an empty address.
Settings settings(db::Connection& con) {
    const QHash<QString, QString> rows = SystemRows::read(con, {QStringLiteral("B999"), QStringLiteral("B804")});
    Settings s;
    s.commissionRate = db::Decimal::parse(rows.value(QStringLiteral("B999"))).value_or(db::Decimal());
    s.gpsWebAddress = rows.value(QStringLiteral("B804")).trimmed();
    return s;
}

// Only existence matters, so the query stops at one row.
bool anyFleet(db::Connection& con) {
    return !con.select(QStringLiteral("SELECT FIRST 1 NAME FROM TDICTIONARY WHERE CCODE='020'")).isEmpty();
}

void storePasswordHash(db::Connection& con, const QVariant& userKey, const QString& hash) {
    con.execute(QStringLiteral("UPDATE TUSER SET PWD=? WHERE AUTOID=?"), {hash, userKey});
}

// PID holds a user code in rows with FLAG=2 and a role id in rows with FLAG=1, hence the cast of
// ROLEID to text. A right granted both directly and through a role comes back once, thanks to
// DISTINCT.
QStringList grantedRights(db::Connection& con, const QString& userCode) {
    const db::RowSet r = con.select(
        QStringLiteral("SELECT DISTINCT AUTHCODE FROM (SELECT AUTHCODE FROM TRUAUTH WHERE FLAG=2 AND PID=? AND "
                       "STATEINDEX IN (2,3) UNION ALL SELECT AUTHCODE FROM TRUAUTH WHERE FLAG=1 AND PID IN "
                       "(SELECT CAST(ROLEID AS VARCHAR(60)) FROM TUSERROLE WHERE CODE=?) AND STATEINDEX IN (2,3)) A "
                       "ORDER BY AUTHCODE"),
        {userCode, userCode});
    QStringList codes;
    for (int i = 0; i < r.rowCount(); ++i)
        codes << r.value(i, 0).toString().trimmed();
    return codes;
}

// An unknown user gives nullopt, so the caller can tell it from a wrong password.
std::optional<QString> passwordHash(db::Connection& con, const QString& codeUpper) {
    const db::RowSet rows = con.select(QStringLiteral("SELECT PWD FROM TUSER WHERE UPPER(CODE)=?"), {codeUpper});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.text(0, QStringLiteral("PWD"));
}

void changePasswordHash(db::Connection& con, const QString& codeUpper, const QString& hash) {
    con.execute(QStringLiteral("UPDATE TUSER SET PWD=? WHERE UPPER(CODE)=?"), {hash, codeUpper});
}

// The scope is appended to this WHERE clause and may use the aliases A and B. A NULL in STATUS or
// STOP counts as 0.
int waitingRequests(db::Connection& con, const db::SqlWhere& scope) {
    db::SqlWhere sql(QStringLiteral("SELECT COUNT(A.AUTOID) FROM TUSEQUESTION A LEFT JOIN TDRIVER B ON A.USERCODE=B.CODE "
                                    "WHERE coalesce(A.STATUS,0)=0 AND coalesce(A.STOP,0)=0 "));
    sql.add(scope);
    return con.scalar(sql.text, sql.params).toInt();
}

// Rows already marked are skipped, so repeated calls touch only newly passed leave, judged by the
// database's clock.
void endPassedLeave(db::Connection& con) {
    con.execute(QStringLiteral("UPDATE TBSJ SET FLAG=1 WHERE (SJDATE is not null) and coalesce(FLAG,0)=0 "
                               "and SJDATE<=current_TIMESTAMP"));
}

}  // namespace SignIn
