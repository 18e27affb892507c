/*
 * Builds the SQL that reads one card's row or balance and that logs top-ups, each as a single
 * statement on the caller's connection. Table and column names are joined into the text because a
 * placeholder can only stand for a value; codes, amounts and memos are bound.
 */
#include "client/masterdata/CardBook.h"

#include "db/Connection.h"

namespace CardBook {

db::RowSet row(db::Connection& con, const QString& table, const QString& columns, const QString& code) {
    return con.select(QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM ") + table + QStringLiteral(" WHERE CODE=?"), {code});
}

QVariant balance(db::Connection& con, const QString& table, const QString& code) {
    return con.scalar(QStringLiteral("SELECT YE FROM ") + table + QStringLiteral(" WHERE CODE=?"), {code});
}

// Only the log row is written; adding the amount to YE here as well would count the top-up twice.
void topUpFuelCard(db::Connection& con, const TopUp& t, const QString& method, const QString& mainCard) {
    con.execute(QStringLiteral("INSERT INTO TCZJL (CODE,FSE,MEMO,OPTNAME,OPTDATE,FKFS,ZKCODE) VALUES (?,?,?,?,?,?,?)"),
                {t.code, QVariant::fromValue(t.amount), t.memo, t.operatorName, t.date, method, mainCard});
}

void topUpEtcCard(db::Connection& con, const TopUp& t) {
    con.execute(QStringLiteral("INSERT INTO TETCCZJL (CODE,FSE,MEMO,OPTNAME,OPTDATE) VALUES (?,?,?,?,?)"),
                {t.code, QVariant::fromValue(t.amount), t.memo, t.operatorName, t.date});
}

}  // namespace CardBook
