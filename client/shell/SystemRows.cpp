#include "client/shell/SystemRows.h"

#include "db/Connection.h"
#include "db/SqlWhere.h"

namespace SystemRows {

QHash<QString, QString> read(db::Connection& con, const QStringList& codes) {
    QHash<QString, QString> values;
    // Without codes the statement would end in "in ()", which is not valid SQL.
    if (codes.isEmpty())
        return values;
    QVariantList params;
    for (const QString& c : codes)
        params << c;
    const db::RowSet rows = con.select(
        QStringLiteral("SELECT NAME,CCODE FROM TDICTIONARY WHERE CCODE in (") + db::SqlWhere::placeholders(codes.size()) + u')', params);
    for (int i = 0; i < rows.rowCount(); ++i) {
        // Keys are trimmed, so callers look values up by the bare code; a code without a row is
        // simply absent.
        const QString code = rows.text(i, QStringLiteral("CCODE")).trimmed();
        if (!values.contains(code))
            values.insert(code, rows.text(i, QStringLiteral("NAME")));
    }
    return values;
}

void write(db::Connection& con, const QString& code, const QString& value, bool exists) {
    if (exists)
        con.execute(QStringLiteral("UPDATE TDICTIONARY SET NAME=? WHERE CCODE=?"), {value, code});
    else
        con.execute(QStringLiteral("INSERT INTO TDICTIONARY (CODE,NAME,CCODE,STOP) VALUES (?,?,?,0)"), {QStringLiteral("-1"), value, code});
}

}  // namespace SystemRows

namespace SqlConsole {

void run(db::Connection& con, const QString& statement) {
    con.execute(statement);
}

}  // namespace SqlConsole
