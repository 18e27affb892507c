#include "client/boards/DueSets.h"

// The due-date reminders and the status board's requests: their data sets and statements.

using namespace Datasets;

namespace {

// One kind of due-date reminder.
struct DueKind {
    const char* name;   // detail set
    const char* type;   // DQTYPE
    const char* table;
    const char* extra;  // display columns after A.* (the detail set only)
    const char* shown;  // their names
    const char* join;   // B: the vehicle; empty where the item's row is itself B (staff)
    // Due by '%1' and not dealt with. Each condition is the expression of the kind's index in
    // schema/050_indexes.sql (an item not dealt with gives its due date, any other row an empty
    // value), compared with the date: the same rows as the plain rule, read through the index.
    const char* condition;
    const char* markFilter;  // the rows "处理" may still mark
};

// In the order of the summary.
const DueKind kDueKinds[] = {
    {"dst_DQMX_NJ", "年检到期", "TNJGL", ",B.CODE CARNO", "CARNO", " LEFT JOIN TCAR B ON A.CARID=B.AUTOID",
     " AND IIF(A.NOTEFLAG<>1, A.YXQX, NULL)<=%1", "NOTEFLAG=0"},
    {"dst_DQMX_BX", "保险到期", "TBXGL", ",B.CODE CARNO", "CARNO", " LEFT JOIN TCAR B ON A.CARID=B.AUTOID",
     " AND IIF(A.NOTEFLAG<>1, A.YXQX, NULL)<=%1", "NOTEFLAG=0"},
    {"dst_DQMX_GF", "费用到期", "TFEE", ",B.CODE CARNO,C.NAME TYPENAME", "CARNO,TYPENAME",
     " LEFT JOIN TCAR B ON A.CARID=B.AUTOID LEFT JOIN TDICTIONARY C ON A.TYPEID=C.AUTOID",
     " AND IIF(A.MODE='周期付' AND A.NOTEFLAG<>1, ADDMONTH(A.DTDATE, A.AMOUT), NULL)<=%1", "NOTEFLAG=0"},
    {"dst_DQMX_SR", "收入到期", "TSRGL", ",B.CODE CARNO,C.NAME TYPENAME", "CARNO,TYPENAME",
     " LEFT JOIN TCAR B ON A.CARID=B.AUTOID LEFT JOIN TDICTIONARY C ON A.TYPEID=C.AUTOID",
     " AND IIF(A.MODE='周期收' AND A.NOTEFLAG<>1, ADDMONTH(A.DTDATE, A.AMOUT), NULL)<=%1", "NOTEFLAG=0"},
    // Routine services due by date; those due by mileage only are the second part below.
    {"dst_DQMX_BY", "保养到期", "TWXGL", ",B.CODE CARNO,C.NAME TYPENAME,B.MAXSCLC",
     "CARNO,TYPENAME,MAXSCLC",
     " LEFT JOIN TCAR B ON A.CARID=B.AUTOID LEFT JOIN TDICTIONARY C ON A.TYPEID=C.AUTOID",
     " AND IIF(COALESCE(A.FLAG,0)=1 AND A.NOTEFLAG<>1, A.DQDATE, NULL)<=%1", "FLAG=1 AND NOTEFLAG=0"},
    // The staff row is itself B: the fleet condition names B.SSCD for every kind.
    {"dst_DQMX_JZ", "驾照到期", "TDRIVER", "", "", "",
     " AND IIF(B.SJFLAG=1 AND B.STOP=0, B.DQRQ, NULL)<=%1", nullptr},
};

// Routine services due by mileage (the vehicle was driven to the next service's reading) and
// not already due by date. Read from the vehicles through the index of the services still to
// be reminded by mileage ("B.AUTOID+0" keeps the optimizer from reading the services first);
// a service due by mileage has a vehicle, so the inner join loses none.
const QString kMileageFrom = QStringLiteral(
    " FROM TCAR B INNER JOIN TWXGL A ON IIF(COALESCE(A.FLAG,0)=1 AND A.NOTEFLAG<>1 AND COALESCE(A.XCBYLC,0)>0, A.CARID, NULL)"
    "=B.AUTOID+0");
// "Not due by date" is written as one truth value (no date counts as not due), so that the
// date index cannot tempt the optimizer into reading the services instead of the vehicles.
const QString kMileageCondition =
    QStringLiteral(" AND B.MAXSCLC>=COALESCE(A.XCBYLC,0) AND COALESCE(A.DQDATE>%1,TRUE)");

bool isMaintenance(const DueKind& k) {
    return qstrcmp(k.name, "dst_DQMX_BY") == 0;
}

// The alias of the item's row: A, or B where the row is the staff member.
QString itemAlias(const DueKind& k) {
    return *k.join ? QStringLiteral("A") : QStringLiteral("B");
}

const DueKind* dueKind(const QString& name) {
    for (const DueKind& k : kDueKinds)
        if (name.compare(QLatin1String(k.name), Qt::CaseInsensitive) == 0)
            return &k;
    return nullptr;
}

QString dueColumns(const DueKind& k) {
    return QStringLiteral("SELECT 0 edtCheck,'") + QString::fromUtf8(k.type) + QStringLiteral("' DQTYPE,") + itemAlias(k) +
           QStringLiteral(".*") + QString::fromUtf8(k.extra);
}

QString dueFrom(const DueKind& k) {
    return QStringLiteral(" FROM ") + QLatin1String(k.table) + u' ' + itemAlias(k) + QString::fromUtf8(k.join);
}

QString dueDetailSelect(const DueKind& k) {
    return dueColumns(k) + dueFrom(k);
}

QString dueConditionText(const DueKind& k, const QString& dueBy) {
    return QString::fromUtf8(k.condition).arg(dueBy);
}

const QString kDueParam = QStringLiteral("CAST(? AS DATE)");

// COUNT of one kind's items under `fleet` due by `dueBy` (SQL text with `dueParams`).
db::SqlWhere dueCount(const DueKind& k, const db::SqlWhere& fleet, const QString& dueBy, const QVariantList& dueParams) {
    db::SqlWhere w(QStringLiteral("SELECT COUNT(") + itemAlias(k) + QStringLiteral(".AUTOID)") + dueFrom(k) +
                   QStringLiteral(" WHERE 1=1"));
    w.add(fleet);
    w.add(dueConditionText(k, dueBy), dueParams);
    return w;
}

db::SqlWhere mileageCount(const db::SqlWhere& fleet, const QString& dueBy, const QVariantList& dueParams) {
    db::SqlWhere w(QStringLiteral("SELECT COUNT(A.AUTOID)") + kMileageFrom + QStringLiteral(" WHERE 1=1"));
    w.add(fleet);
    w.add(kMileageCondition.arg(dueBy), dueParams);
    return w;
}

// The summary with every part due by `dueBy` (SQL text) under `fleet`.
db::SqlWhere dueSummaryWith(const db::SqlWhere& fleet, const QString& dueBy, const QVariantList& dueParams) {
    db::SqlWhere w(QStringLiteral("SELECT A.DQTYPE,A.DQCOUNT FROM ("));
    bool first = true;
    for (const DueKind& k : kDueKinds) {
        if (!first)
            w.add(QStringLiteral(" UNION "));
        first = false;
        w.add(QStringLiteral("SELECT CAST('") + QString::fromUtf8(k.type) + QStringLiteral("' AS VARCHAR(40)) DQTYPE,("));
        w.add(dueCount(k, fleet, dueBy, dueParams));
        w.add(QStringLiteral(")"));
        if (isMaintenance(k)) {
            w.add(QStringLiteral("+("));
            w.add(mileageCount(fleet, dueBy, dueParams));
            w.add(QStringLiteral(")"));
        }
        w.add(QStringLiteral(" DQCOUNT FROM RDB$DATABASE"));
    }
    w.add(QStringLiteral(") A"));
    return w;
}

}  // namespace

namespace DueSets {

QList<DatasetDef> definitions() {
    QList<DatasetDef> d;

    {
        // The definition's own statement: items due today, every fleet. The reminder centre
        // runs DueSets::summary() with its days ahead and fleet.
        const db::SqlWhere today = dueSummaryWith({}, QStringLiteral("CURRENT_DATE"), {});
        DatasetDef t = make(QStringLiteral("dst_DQTotal"), QString(), QString(), today.text,
                            {QStringLiteral("DQTYPE"), QStringLiteral("DQCOUNT")}, {}, QString());
        t.key = QStringLiteral("DQTYPE");
        d << t;
    }
    for (const DueKind& k : kDueKinds) {
        const QStringList shown = QStringList{QStringLiteral("EDTCHECK"), QStringLiteral("DQTYPE")} +
                                  QString::fromLatin1(k.shown).split(QLatin1Char(','), Qt::SkipEmptyParts);
        // The definition keeps A for the item's row (its one-row statement names A); where the
        // row is itself B it joins itself. The reminder centre reads dueDetail().
        const QString select = itemAlias(k) == QStringLiteral("A")
                                   ? dueDetailSelect(k)
                                   : QStringLiteral("SELECT 0 edtCheck,'") + QString::fromUtf8(k.type) +
                                         QStringLiteral("' DQTYPE,A.* FROM ") + QLatin1String(k.table) +
                                         QStringLiteral(" A INNER JOIN ") + QLatin1String(k.table) +
                                         QStringLiteral(" B ON B.AUTOID=A.AUTOID");
        d << make(QLatin1String(k.name), QString(), QLatin1String(k.table), select, shown, {}, kByKey);
    }

    return d;
}

db::SqlWhere detail(const QString& name, const db::SqlWhere& fleet, const QDate& dueBy) {
    const DueKind* k = dueKind(name);
    if (!k)
        return {};
    db::SqlWhere w(dueDetailSelect(*k) + QStringLiteral(" WHERE 1=1 "));
    w.add(fleet);
    w.add(dueConditionText(*k, kDueParam), {dueBy});
    if (isMaintenance(*k)) {
        w.add(QStringLiteral(" UNION ALL ") + dueColumns(*k) + kMileageFrom +
              QStringLiteral(" LEFT JOIN TDICTIONARY C ON A.TYPEID=C.AUTOID WHERE 1=1 "));
        w.add(fleet);
        w.add(kMileageCondition.arg(kDueParam), {dueBy});
        w.add(QStringLiteral(" ORDER BY 3"));  // A.AUTOID, the table's first column
    } else {
        w.add(QStringLiteral(" ORDER BY ") + itemAlias(*k) + QStringLiteral(".AUTOID"));
    }
    return w;
}

QList<db::SqlWhere> counts(const QString& name, const db::SqlWhere& fleet, const QDate& dueBy) {
    const DueKind* k = dueKind(name);
    if (!k)
        return {};
    QList<db::SqlWhere> parts{dueCount(*k, fleet, kDueParam, {dueBy})};
    if (isMaintenance(*k))
        parts << mileageCount(fleet, kDueParam, {dueBy});
    return parts;
}

db::SqlWhere summary(const db::SqlWhere& fleet, const QDate& dueBy) {
    return dueSummaryWith(fleet, kDueParam, {dueBy});
}

QStringList names() {
    QStringList out;
    for (const DueKind& k : kDueKinds)
        out << QLatin1String(k.name);
    return out;
}

QString type(const QString& name) {
    const DueKind* k = dueKind(name);
    return k ? QString::fromUtf8(k->type) : QString();
}

QString mark(const QString& name, int keys) {
    const DueKind* k = dueKind(name);
    if (!k || !k->markFilter || keys <= 0)
        return {};
    return QStringLiteral("UPDATE ") + QLatin1String(k->table) + QStringLiteral(" SET NOTEFLAG=1 WHERE ") +
           QLatin1String(k->markFilter) + QStringLiteral(" AND AUTOID IN (") + db::SqlWhere::placeholders(keys) + u')';
}

}  // namespace DueSets
