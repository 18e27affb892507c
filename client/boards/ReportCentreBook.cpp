/*
 * Lists, deletes and inserts TREPORT rows through the caller's connection with bound values; the
 * flag selects the rows or is stored with them.
 */
#include "client/boards/ReportCentreBook.h"

#include "db/Connection.h"

namespace ReportCentre {

db::RowSet list(db::Connection& con, int flag) {
    return con.select(QStringLiteral("SELECT AUTOID,CODE,NAME,VER,UPNAME,DTDATE,MEMO FROM TREPORT WHERE FLAG=? ORDER BY AUTOID"),
                      {flag});
}

// The flag in the condition keeps rows with another flag from being deleted.
void remove(db::Connection& con, int flag, const QString& code) {
    con.execute(QStringLiteral("DELETE FROM TREPORT WHERE FLAG=? AND CODE=?"), {flag, code});
}

void upload(db::Connection& con, int flag, const Upload& u) {
    con.execute(QStringLiteral("INSERT INTO TREPORT (CODE,NAME,VER,UPNAME,DTDATE,MEMO,REPORT,FLAG) VALUES (?,?,?,?,?,?,?,?)"),
                {u.code, u.name, u.version, u.uploader, u.date, u.memo, u.content, flag});
}

}  // namespace ReportCentre
