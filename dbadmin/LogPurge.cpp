/*
 * Reads how many months of the operation log are to be kept, and deletes older entries in limited
 * batches that are committed one by one.
 */
#include "dbadmin/LogPurge.h"

#include "db/Connection.h"
#include "db/Transaction.h"

int LogPurge::retentionMonths() {
    const QVariant v = m_conn.scalar(QStringLiteral("SELECT NAME FROM TDICTIONARY WHERE CCODE = 'B901' AND CODE = '-1'"));
    bool ok = false;
    const int months = v.toString().trimmed().toInt(&ok);
    return ok && months > 0 ? months : 0;
}

qint64 LogPurge::before(const QDate& day, const std::function<void(qint64)>& progress) {
    const QDateTime from(day, QTime(0, 0));
    qint64 total = 0;
    for (;;) {
        db::Transaction tx(m_conn);
        const qint64 n = m_conn.execute(QStringLiteral("DELETE FROM TAUDITLOG WHERE LOGTIME < ? ROWS ?"),
                                        {from, m_batch});
        tx.commit();
        total += n;
        if (n > 0 && progress)
            progress(total);
        // A short batch means nothing older is left: 12,000 entries go as 5000, 5000 and 2000.
        if (n < m_batch)
            return total;
    }
}
