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

    void fix(const QDateTime& at) { m_fixed = at; }
    void release() { m_fixed.reset(); }
    bool isFixed() const { return m_fixed.has_value(); }

private:
    std::optional<QDateTime> m_fixed;
};
