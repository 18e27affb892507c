#include "client/framework/DatasetDef.h"
#include "schema/AuditLog.h"

// The operation log: one row per logged change, newest first, with the table's caption, the
// action's name and the changed columns as readable text (JY_LOG_TEXT).

namespace {

QList<DatasetDef> build() {
    QString caption = QStringLiteral("CASE A.TABLENAME");
    for (const schema::audit::LoggedTable& t : schema::audit::tables())
        caption += QStringLiteral(" WHEN '%1' THEN '%2'").arg(t.name, t.caption);
    caption += QStringLiteral(" ELSE A.TABLENAME END");
    DatasetDef d = Datasets::make(
        QStringLiteral("dst_OperLog"), QString(), QString::fromLatin1(schema::audit::kTable),
        QStringLiteral("SELECT A.AUTOID, A.LOGTIME, A.USERCODE, A.HOSTNAME, A.TABLENAME, "
                       "CAST(%1 AS VARCHAR(40)) AS TABLECAPTION, A.RECKEY, A.IDENT, A.ACTION, "
                       "CAST(CASE A.ACTION WHEN 'I' THEN '新增' WHEN 'U' THEN '修改' ELSE '删除' END AS VARCHAR(4)) AS ACTIONNAME, "
                       "JY_LOG_TEXT(COALESCE(A.CHANGES, CAST(SUBSTRING(A.CHANGESLONG FROM 1 FOR 8191) AS VARCHAR(8191)))) AS CHANGETEXT "
                       "FROM TAUDITLOG A")
            .arg(caption),
        {QStringLiteral("TABLECAPTION"), QStringLiteral("ACTIONNAME"), QStringLiteral("CHANGETEXT")}, {},
        QStringLiteral(" ORDER BY A.AUTOID DESC"));
    return {d};
}

const Datasets::Registration registration(build);

}  // namespace
