#pragma once
// Another workstation's change, held open: made on an attachment of its own in a transaction
// that is not committed, so that a write at this workstation meets the row lock. The test ends
// it at once (commit(), rollback()) or from a thread while this workstation waits for the lock
// (commitAfter(), rollbackAfter()); whatever is still open at the end of the scope is rolled
// back.
#include "db/Connection.h"
#include "db/Transaction.h"

#include <QVariantList>

#include <chrono>
#include <memory>
#include <thread>

class HeldChange {
public:
    explicit HeldChange(const db::ConnectionParams& params) {
        m_con.open(params);
        m_tx = std::make_unique<db::Transaction>(m_con);
    }
    ~HeldChange() {
        if (m_thread.joinable())
            m_thread.join();
        m_tx.reset();  // rolls back what is still open
        m_con.close();
    }
    HeldChange(const HeldChange&) = delete;
    HeldChange& operator=(const HeldChange&) = delete;

    // A statement of the held change.
    HeldChange& execute(const QString& sql, const QVariantList& params = {}) {
        m_con.execute(sql, params);
        return *this;
    }
    QVariant scalar(const QString& sql, const QVariantList& params = {}) { return m_con.scalar(sql, params); }
    db::Connection& connection() { return m_con; }

    void commit() { m_tx->commit(); }
    void rollback() { m_tx->rollback(); }
    // Ends the change `ms` milliseconds from now on a thread of its own.
    void commitAfter(int ms) { later(ms, true); }
    void rollbackAfter(int ms) { later(ms, false); }
    // The thread has ended the change.
    void wait() {
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    void later(int ms, bool commit) {
        m_thread = std::thread([this, ms, commit] {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            if (commit)
                m_tx->commit();
            else
                m_tx->rollback();
        });
    }

    db::Connection m_con;
    std::unique_ptr<db::Transaction> m_tx;
    std::thread m_thread;
};
