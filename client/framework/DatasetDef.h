#pragma once
#include "db/SqlWhere.h"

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

// The data sets of the client. Each module defines its own (its …Datasets.cpp) and they
// register themselves when the module is linked, so a window finds its set by name without the
// framework knowing the module.
namespace Datasets {
// By list or edit name ("dst_Car" or "dst_CarEdit"); an empty definition for unknown names.
const DatasetDef& get(const QString& name);
bool contains(const QString& name);
const QList<DatasetDef>& all();

// A module's sets join the client's: `build` runs once, when the first set is looked up. A
// set of a name already known replaces the earlier one.
struct Registration {
    explicit Registration(QList<DatasetDef> (*build)());
};

// The common orders and the columns every operating record needs.
inline const QString kByKey = QStringLiteral(" ORDER BY A.AutoID");
inline const QString kByDate = QStringLiteral(" ORDER BY A.DTDATE,A.AutoID");
inline const QString kByTopUpDate = QStringLiteral(" ORDER BY A.OPTDATE,A.AutoID");
inline const QString kByRequest = QStringLiteral(" ORDER BY A.BILLNO,A.MKDATE");
inline const QStringList kRecordRequired = {QStringLiteral("CARID"), QStringLiteral("DTDATE")};

DatasetDef make(const QString& name, const QString& editName, const QString& table, const QString& select,
                const QStringList& displayOnly = {}, const QStringList& required = {},
                const QString& orderBy = kByKey);
}  // namespace Datasets
