#pragma once
#include <QDateTime>

#include <functional>
#include <optional>

// The one clock of the client: today, now, and the database server's time. Tests fix it.
class Clock {
public:
    QDate today() const { return now().date(); }
    QDateTime now() const;
    // The server's CURRENT_TIMESTAMP through `query`, or the fixed time when one is set.
    QDateTime serverNow(const std::function<QDateTime()>& query) const;

    void fix(const QDateTime& at) {
        m_fixed = at;
        m_stepSecs = 0;
    }
    // A fixed clock that moves on by `stepSecs` after every read, so a test sees how often
    // the time was read.
    void fixStepping(const QDateTime& at, int stepSecs) {
        m_fixed = at;
        m_stepSecs = stepSecs;
    }
    void release() {
        m_fixed.reset();
        m_stepSecs = 0;
    }
    bool isFixed() const { return m_fixed.has_value(); }

private:
    QDateTime read() const;

    mutable std::optional<QDateTime> m_fixed;
    int m_stepSecs = 0;
};
