#include "client/framework/References.h"

#include "db/Connection.h"
#include "common/Msg.h"
#include "client/framework/Tfm_DM.h"

#include <exception>

bool IsReferenced(db::Connection& connection, const QString& table, const QString& column,
                  const QString& extraCondition, const QVariant& value) {
    QString sql = QStringLiteral("SELECT FIRST 1 ") + column + QStringLiteral(" FROM ") + table +
                  QStringLiteral(" WHERE ") + column + QStringLiteral("=?");
    // The fragment is joined with a space only, so it must bring its own AND.
    if (!extraCondition.trimmed().isEmpty())
        sql += QLatin1Char(' ') + extraCondition;
    try {
        // A null value equals nothing in SQL, so it counts as not referenced.
        return !connection.select(sql, {value}).isEmpty();
    } catch (const std::exception&) {
        Msg::info(QStringLiteral("对不起,读取数据表失败!"), Msg::TitleNotice);
        return true;
    }
}

bool IsReferenced(const QString& table, const QString& column, const QString& extraCondition,
                  const QVariant& value) {
    return IsReferenced(Tfm_DM::instance().connection(), table, column, extraCondition, value);
}
