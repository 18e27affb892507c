#include "client/framework/DatasetDef.h"

// The data sets of the message queues (SMS and push). Each statement selects its table under the
// alias A with the display columns of its lookups; windows append their conditions after " WHERE
// 1=1 " and the order follows. Where a window's one-row set reads other columns than the list, it
// has a definition of its own under the edit name.

namespace {

using namespace Datasets;

QList<DatasetDef> build() {
    QList<DatasetDef> d;

    // The message queues. The SMS text is a blob: the list reads its first characters in the
    // same statement (no blob read per row); the editor reads the whole text.
    d << make(QStringLiteral("dst_SMS"), QString(), QStringLiteral("TSMSTASK"),
              QStringLiteral("SELECT A.AUTOID, A.PHONE, CAST(SUBSTRING(A.MSG FROM 1 FOR 200) AS VARCHAR(200)) AS MSG, A.DTDATE,"
                             " A.OPTNAME, A.SENDFLAG, A.SENDCOUNT, A.SENDDATE, A.MEMO FROM TSMSTASK AS A"),
              {QStringLiteral("MSG")});
    d << make(QStringLiteral("dst_SMSEdit"), QString(), QStringLiteral("TSMSTASK"), QStringLiteral("SELECT * FROM TSMSTASK AS A"));
    d << make(QStringLiteral("dst_TSGL"), QStringLiteral("dst_TSGLEdit"), QStringLiteral("TAPPTS"),
              QStringLiteral("SELECT * FROM TAPPTS AS A"));

    return d;
}

const Registration registration(build);

}  // namespace
