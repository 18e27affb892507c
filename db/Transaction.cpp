/*
 * Keeps m_active true from the constructor until the first commit or rollback, so the destructor's
 * rollback does nothing once either has run. A joined object changes that flag and leaves the
 * connection alone.
 */
#include "db/Transaction.h"
#include "db/Retries.h"

#include <QRandomGenerator>

#include <algorithm>
#include <chrono>
#include <thread>

namespace db {

Transaction::Transaction(Connection& con, const TransactionOptions& options) : m_con(con) {
    if (options.join && con.inTransaction()) {
        m_joined = true;
        m_active = true;
        return;
    }
    con.startTransaction(options);
    m_active = true;
}

Transaction::~Transaction() {
    rollback();
}

void Transaction::commit() {
    if (!m_active)
        throw DbError(QStringLiteral("The transaction is no longer active."));
    // Cleared before the connection commits, so a commit that throws is not rolled back a second
    // time by the destructor.
    m_active = false;
    if (!m_joined)
        m_con.commit();  // a failed commit is rolled back by the connection
}

void Transaction::rollback() {
    if (!m_active)
        return;
    m_active = false;
    if (!m_joined)
        m_con.rollback();
}

namespace {
thread_local int t_retries = 0;
}

int retriesOnThisThread() {
    return t_retries;
}

void pauseBeforeRetry(const Retry& retry, int triesDone) {
    ++t_retries;
    if (retry.firstPauseMs <= 0)
        return;
    // With kRetryShared the sixth pause is 20 << 5 = 640, cut to 400, plus 0 to 400 at random.
    // Stopping the shift at 16 keeps the qint64 from overflowing.
    const int shift = std::min(triesDone - 1, 16);
    const qint64 base = std::min<qint64>(qint64(retry.firstPauseMs) << shift,
                                         std::max(retry.longestPauseMs, retry.firstPauseMs));
    const qint64 pause = base + QRandomGenerator::global()->bounded(base + 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(pause));
}

}  // namespace db
