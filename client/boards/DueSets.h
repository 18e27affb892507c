#pragma once
#include "client/framework/DatasetDef.h"

#include <QDate>
#include <QStringList>

namespace DueSets {
// The reminder sets (dst_DQTotal, dst_DQMX_…), as the client registers them.
QList<DatasetDef> definitions();

// Due-date reminders (the sets dst_DQMX_NJ, _BX, _GF, _SR, _BY, _JZ and their summary).
// In every due-date statement A is the item's row and B carries the fleet: the vehicle, or for
// driving licences the staff row itself, so one fleet condition on B.SSCD serves every kind.
// An item is due by `dueBy` (today + the days ahead) when its kind's rule holds and it is not
// dealt with:
//   年检到期, 保险到期   YXQX <= dueBy                                  NOTEFLAG <> 1
//   费用到期, 收入到期   MODE '周期付' / '周期收', ADDMONTH(DTDATE,AMOUT) <= dueBy  NOTEFLAG <> 1
//   保养到期            coalesce(FLAG,0) = 1 and (DQDATE <= dueBy, or coalesce(XCBYLC,0) > 0 and
//                       the vehicle's MAXSCLC >= XCBYLC)               NOTEFLAG <> 1
//   驾照到期            SJFLAG = 1, DQRQ <= dueBy                      STOP = 0
// Every statement reads the items through the kind's index of schema/050_indexes.sql.
//  - names: the six detail sets in the order of the summary.
//  - type: the DQTYPE of a detail set ("年检到期"); empty for any other name.
//  - detail: the due rows of a detail set (its columns, DQTYPE and EDTCHECK 0) under
//    `fleet` (conditions on B), by key; empty for any other name.
//  - counts: the statements counting them, one per index read (two for maintenance: by date,
//    and by mileage only), for checking and timing each.
//  - summary: one row per kind (DQTYPE, DQCOUNT), all six kinds even when nothing is due.
//  - mark: the update marking `keys` bound keys of a detail set as dealt with, only rows
//    still to be reminded (maintenance: only routine services); empty for licences, which are
//    dealt with by moving the check date.
QStringList names();
QString type(const QString& name);
db::SqlWhere detail(const QString& name, const db::SqlWhere& fleet, const QDate& dueBy);
QList<db::SqlWhere> counts(const QString& name, const db::SqlWhere& fleet, const QDate& dueBy);
db::SqlWhere summary(const db::SqlWhere& fleet, const QDate& dueBy);
QString mark(const QString& name, int keys);
}  // namespace DueSets
