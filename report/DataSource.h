#pragma once
#include "db/RowSet.h"

#include <QList>
#include <QString>

namespace report {

// One field a caller shows: the column of the rows and the caption the user sees. Templates
// can name a field by either ([部门编码] or [CODE]).
struct Field {
    QString column;
    QString caption;
};

// Rows a caller hands to a report under a name ("报表字段", "报表字段配件").
struct DataSource {
    QString name;
    db::RowSet rows;
    // The fields in grid order with their captions; columns not listed are still reachable
    // by their column names.
    QList<Field> fields;
    // Row numbers in the order to print (the grid's sort order); empty: the rows' own order.
    QList<int> order;
    // The row that fields refer to outside the bands that run over this dataset (the grid's
    // focused row); a row number of `rows`.
    int current = 0;

    DataSource() = default;
    DataSource(QString n, db::RowSet r, QList<Field> f = {}, QList<int> o = {}, int cur = 0)
        : name(std::move(n)), rows(std::move(r)), fields(std::move(f)), order(std::move(o)), current(cur) {}
};

}  // namespace report
