#pragma once
#include "SqlWhere.h"

#include <QDate>
#include <QString>
#include <QStringList>

// What a window's data set is: the statement of the table (alias A) with the display columns
// of its lookups, and the roles of its columns.
//  - key: AUTOID, assigned by the database, never written;
//  - display-only: columns that do not belong to the table (joined names, computed values),
//    never written; besides those declared here, every result column whose source table is
//    not the dataset's table counts as display-only;
//  - required: columns an edit refuses to save while empty;
//  - writable: every other column of the table.
struct DatasetDef {
    QString name;       // list data set, e.g. "dst_Car"
    QString editName;   // its one-row twin, e.g. "dst_CarEdit" (may be empty)
    QString table;      // e.g. "TCAR"
    QString select;     // "SELECT A.*, ... FROM TCAR A LEFT JOIN ..." without WHERE and ORDER BY
    QString orderBy = QStringLiteral(" ORDER BY A.AutoID");
    QStringList displayOnly;
    QStringList required;
    QString key = QStringLiteral("AUTOID");

    // select + " WHERE 1=1 " + conditions + orderBy
    db::SqlWhere listStatement(const db::SqlWhere& conditions = {}) const {
        db::SqlWhere w(select + QStringLiteral(" WHERE 1=1 "));
        w.add(conditions);
        w.add(orderBy);
        return w;
    }
    // One row by key.
    db::SqlWhere editStatement(const QVariant& keyValue) const {
        return db::SqlWhere(select + QStringLiteral(" WHERE A.") + key + QStringLiteral("=?"), {keyValue});
    }
    bool isDisplayOnly(const QString& column) const { return displayOnly.contains(column, Qt::CaseInsensitive); }
    bool isRequired(const QString& column) const { return required.contains(column, Qt::CaseInsensitive); }
};

// Every data set of the client, in one place.
namespace Datasets {
// By list or edit name ("dst_Car" or "dst_CarEdit"); an empty definition for unknown names.
const DatasetDef& get(const QString& name);
bool contains(const QString& name);
const QList<DatasetDef>& all();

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
//  - dueSets: the six detail sets in the order of the summary.
//  - dueType: the DQTYPE of a detail set ("年检到期"); empty for any other name.
//  - dueDetail: the due rows of a detail set (its columns, DQTYPE and EDTCHECK 0) under
//    `fleet` (conditions on B), by key; empty for any other name.
//  - dueCounts: the statements counting them, one per index read (two for maintenance: by date,
//    and by mileage only), for checking and timing each.
//  - dueSummary: one row per kind (DQTYPE, DQCOUNT), all six kinds even when nothing is due.
//  - dueMark: the update marking `keys` bound keys of a detail set as dealt with, only rows
//    still to be reminded (maintenance: only routine services); empty for licences, which are
//    dealt with by moving the check date.
QStringList dueSets();
QString dueType(const QString& name);
db::SqlWhere dueDetail(const QString& name, const db::SqlWhere& fleet, const QDate& dueBy);
QList<db::SqlWhere> dueCounts(const QString& name, const db::SqlWhere& fleet, const QDate& dueBy);
db::SqlWhere dueSummary(const db::SqlWhere& fleet, const QDate& dueBy);
QString dueMark(const QString& name, int keys);
}  // namespace Datasets
