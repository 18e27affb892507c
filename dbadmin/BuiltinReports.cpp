/*
 * Brings the rows of TREPORT up to the program's own templates in one transaction, matching them
 * by CODE.
 */
#include "dbadmin/BuiltinReports.h"

#include "report/BuiltinTemplates.h"
#include "db/Connection.h"
#include "db/Transaction.h"

#include <QDate>

int installBuiltinReports(db::Connection& conn) {
    int changes = 0;
    // With join, a transaction the caller has open is used and the changes wait for that caller's
    // commit; otherwise the commit below writes them.
    db::Transaction tx(conn, {.join = true});
    for (const report::BuiltinTemplate& t : report::builtinTemplates()) {
        const db::RowSet row = conn.select(QStringLiteral("SELECT AUTOID, VER, FLAG FROM TREPORT WHERE CODE=?"), {t.code});
        if (row.isEmpty()) {
            conn.execute(QStringLiteral("INSERT INTO TREPORT (CODE,NAME,VER,UPNAME,DTDATE,MEMO,REPORT,FLAG) "
                                        "VALUES (?,?,?,?,?,?,?,0)"),
                         {t.code, t.name, t.version, QStringLiteral("系统"), QDate::currentDate(), QStringLiteral("内置报表"),
                          t.content});
            ++changes;
        } else if (row.value(0, QStringLiteral("FLAG")).toInt() == 0 && row.value(0, QStringLiteral("VER")).toInt() < t.version) {
            // The update sets VER to the template's version, so a second run finds nothing older
            // and returns 0.
            conn.execute(QStringLiteral("UPDATE TREPORT SET NAME=?, VER=?, REPORT=?, DTDATE=? WHERE AUTOID=?"),
                         {t.name, t.version, t.content, QDate::currentDate(), row.value(0, QStringLiteral("AUTOID"))});
            ++changes;
        }
    }
    tx.commit();
    return changes;
}
