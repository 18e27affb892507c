#pragma once
#include <QString>
#include <QVariant>

namespace db {
class Connection;
}

// Whether any row of `table` holds `value` in `column` (the guard before deleting a record whose
// key other tables may use). `extraCondition` is an optional SQL fragment appended after the
// comparison, e.g. "AND STOP=0".
//
// `table`, `column` and `extraCondition` are fixed texts of the calling window, never user
// input; `value` is passed to the database as a parameter.
//
// When the table cannot be read the user is told "对不起,读取数据表失败!" and the answer is true,
// so that a deletion guarded by it is refused.
bool IsReferenced(db::Connection& connection, const QString& table, const QString& column,
                  const QString& extraCondition, const QVariant& value);

// The same on the data module's connection.
bool IsReferenced(const QString& table, const QString& column, const QString& extraCondition,
                  const QVariant& value);
