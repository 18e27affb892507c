#pragma once
#include <QList>
#include <QString>

namespace db {
class Connection;
}

// "处理" of the reminder centre: marks due items of one kind as dealt with.
namespace DueMarks {

// The most keys bound in one update (the engine refuses long IN lists).
constexpr int kChunk = 500;

// Marks the rows of detail set `dueSet` (DueSets::names) with these keys as dealt with, in
// chunks of bound keys, all in the connection's open transaction — the caller holds one, so a
// failure in any chunk leaves every row as it was once the caller rolls back. Rows no longer to
// be reminded (marked meanwhile by another user) are left alone. Returns the rows marked.
// Throws db::DbError.
int markDealtWith(db::Connection& con, const QString& dueSet, const QList<qint64>& keys, int chunk = kChunk);

}  // namespace DueMarks
