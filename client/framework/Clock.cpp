/*
 * Hands out the fixed time while one is set, returning it before the step is added; otherwise asks
 * system clock or query.
 */
#include "client/framework/Clock.h"

QDateTime Clock::read() const {
    const QDateTime t = *m_fixed;
    if (m_stepSecs != 0)
        m_fixed = t.addSecs(m_stepSecs);
    return t;
}

QDateTime Clock::now() const {
    return m_fixed ? read() : QDateTime::currentDateTime();
}

QDateTime Clock::serverNow(const std::function<QDateTime()>& query) const {
    if (m_fixed)
        return read();
    return query();
}
