#pragma once
#include "db/Decimal.h"
#include "db/RowSet.h"

#include <QDate>
#include <QString>
#include <QVariant>

namespace db {
class Connection;
}

// The statements of the fuel and charging cards (TYCARD) and ETC cards (TETC) and of their
// top-ups (TCZJL, TETCCZJL; the database books each top-up onto the card's balance). `table`
// is one of the program's two card tables, never input. Each throws db::DbError.
namespace CardBook {

// The card's row with `columns` (program constants such as "ZKFLAG,STOP,YDFLAG"); empty for
// an unknown card.
db::RowSet row(db::Connection& con, const QString& table, const QString& columns, const QString& code);
// The card's balance (YE); null for an unknown card.
QVariant balance(db::Connection& con, const QString& table, const QString& code);

struct TopUp {
    QString code;
    db::Decimal amount;
    QString memo;
    QString operatorName;
    QDate date;
};
// A fuel or charging card's top-up: paid by `method`, from the main card `mainCard` when the
// method says so.
void topUpFuelCard(db::Connection& con, const TopUp& t, const QString& method, const QString& mainCard);
void topUpEtcCard(db::Connection& con, const TopUp& t);

}  // namespace CardBook
