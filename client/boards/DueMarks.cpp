/*
 * Updates the reminder flag in chunks of keys, with the SQL from DueSets::mark, and adds up the
 * rows changed.
 */
#include "client/boards/DueMarks.h"
#include "client/boards/DueSets.h"

#include "db/Connection.h"
#include "client/framework/DatasetDef.h"
#include "db/DbError.h"

#include <optional>

namespace DueMarks {

int markDealtWith(db::Connection& con, const QString& dueSet, const QList<qint64>& keys, int chunk) {
    if (keys.isEmpty())
        return 0;
    chunk = qMax(1, chunk);
    // Tested before the first update, so an unknown set or the licences, which have no flag, throw
    // with nothing changed.
    if (DueSets::mark(dueSet, 1).isEmpty())
        throw db::DbError(QStringLiteral("No dealt-with flag for ") + dueSet);
    int marked = 0;
    std::optional<db::Statement> full;  // prepared once for every whole chunk
    for (qsizetype from = 0; from < keys.size(); from += chunk) {
        const qsizetype n = qMin<qsizetype>(chunk, keys.size() - from);
        QVariantList values;
        values.reserve(n);
        for (qsizetype i = from; i < from + n; ++i)
            values << keys[i];
        // 1200 keys in chunks of 500 run the prepared update twice; the last 200 need a text with
        // fewer placeholders.
        if (n == chunk) {
            if (!full)
                full = con.prepare(DueSets::mark(dueSet, chunk));
            marked += int(full->execute(values));
        } else {
            marked += int(con.execute(DueSets::mark(dueSet, int(n)), values));
        }
    }
    return marked;
}

}  // namespace DueMarks
