#pragma once
#include <QDate>

#include <functional>

namespace db {
class Connection;
}

// Deletes old entries of the operation log (TAUDITLOG). The entries go in batches, each in a
// short transaction of its own, so workstations writing new entries meanwhile never wait long:
// they only add rows, which the purge does not touch.
class LogPurge {
public:
    static constexpr int kBatch = 5000;
    explicit LogPurge(db::Connection& conn, int batch = kBatch) : m_conn(conn), m_batch(batch) {}

    // Months the system parameter B901 keeps (0: everything, also when it is missing or not a
    // whole number).
    int retentionMonths();
    // Deletes the entries logged before the start of `day`; `progress` gets the running count
    // after each batch. Returns how many were deleted.
    qint64 before(const QDate& day, const std::function<void(qint64)>& progress = {});

private:
    db::Connection& m_conn;
    int m_batch;
};
