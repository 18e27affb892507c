#include "Clock.h"

QDateTime Clock::now() const {
    return m_fixed ? *m_fixed : QDateTime::currentDateTime();
}

QDateTime Clock::serverNow(const std::function<QDateTime()>& query) const {
    if (m_fixed)
        return *m_fixed;
    return query();
}
