#pragma once
#include "db/Connection.h"
#include "db/DbError.h"

#include <utility>

namespace db {

// The one way this system writes: a transaction that starts when it is made and is rolled
// back when it goes out of scope without commit() (a refusal returned early, an exception on
// the way), so no path can leave a transaction open or half of a change written.
//
//     db::Transaction tx(con);
//     ... statements on con ...
//     tx.commit();
//
// A transaction joining one that its caller already opened (TransactionOptions::join) leaves
// commit and rollback to that caller.
class Transaction {
public:
    explicit Transaction(Connection& con, const TransactionOptions& options = {});
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Throws DbError when the commit fails; the transaction is then rolled back.
    void commit();
    // Never throws.
    void rollback();
    // Started and neither committed nor rolled back.
    bool isActive() const { return m_active; }
    // This object joined a transaction its caller opened.
    bool joined() const { return m_joined; }
    Connection& connection() const { return m_con; }

private:
    Connection& m_con;
    bool m_active = false;
    bool m_joined = false;
};

// How a unit of work that met another workstation's uncommitted or newer change (a conflict,
// DbError::isConflict) is tried again, each time in a new transaction on what is committed by
// then. The pause before try n+1 is firstPauseMs doubled n-1 times, at most longestPauseMs,
// plus a random part of up to the same length, so that workstations that collided do not meet
// again in step.
struct Retry {
    int tries = 1;  // in all; 1 never tries again
    int firstPauseMs = 0;
    int longestPauseMs = 0;
};
// One more try at once: the change that won is committed by the time the second try reads.
inline constexpr Retry kRetryOnce{2, 0, 0};
// Shared cards and the like, where several workstations book the same row all day long: ten
// tries, pausing 20 ms doubled up to 400 ms (with the random part, some 5 s in all at most), so
// that a save gives up only when the row stays taken far longer than any booking takes.
inline constexpr Retry kRetryShared{10, 20, 400};

// Sleeps the pause before the try after `triesDone`.
void pauseBeforeRetry(const Retry& retry, int triesDone);

// Runs `work(Transaction&)` in a transaction of its own and returns what it returns. The work
// commits when it is done; returning without commit rolls back (a refusal). A conflict rolls
// back and runs the work again as `retry` says; the last conflict and every other error are
// thrown to the caller with nothing written.
template <typename Work>
auto inTransaction(Connection& con, const Retry& retry, Work&& work, const TransactionOptions& options = {})
    -> decltype(work(std::declval<Transaction&>())) {
    for (int tried = 1;; ++tried) {
        try {
            Transaction tx(con, options);
            return work(tx);
        } catch (const DbError& e) {
            if (!e.isConflict() || tried >= retry.tries)
                throw;
        }
        pauseBeforeRetry(retry, tried);
    }
}

}  // namespace db
