/*
 * Every route to the work (the timer, start(), shown() and changed()) ends in tick(). tick() keeps
 * the timer stopped while the work runs, so slow work does not overlap itself. m_stale marks a
 * change not yet worked off, and m_queued a refresh for it that already waits in the event loop.
 */
#include "client/boards/RefreshTimer.h"

#include <exception>

RefreshTimer::RefreshTimer(Work work, QObject* parent) : QObject(parent), m_work(std::move(work)) {
    m_timer.setSingleShot(false);
    m_timer.setInterval(m_seconds * 1000);
    connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
}

int RefreshTimer::secondsFor(const QString& setting, int minimum) {
    bool ok = false;
    const int s = setting.trimmed().toInt(&ok);
    if (!ok)
        return kDefaultSeconds;
    return s < minimum ? minimum : s;
}

void RefreshTimer::setSeconds(int seconds) {
    m_seconds = seconds > 0 ? seconds : kDefaultSeconds;
    m_timer.setInterval(m_seconds * 1000);
}

void RefreshTimer::start() {
    if (m_stale && !m_inTick) {
        tick();  // starts the timer again
        return;
    }
    m_timer.start(m_seconds * 1000);
}

void RefreshTimer::stop() {
    m_timer.stop();
}

bool RefreshTimer::tick() {
    if (m_inTick)
        return true;
    m_inTick = true;
    // Cleared before the work, so that a change announced while it runs sets it again and gets
    // another refresh below.
    m_stale = false;
    m_timer.stop();
    ++m_ticks;
    bool ok = false;
    try {
        ok = m_work ? m_work() : true;
    } catch (const std::exception&) {
        ok = false;
    } catch (...) {
        ok = false;
    }
    if (!ok)
        ++m_failures;
    m_timer.start(m_seconds * 1000);
    m_inTick = false;
    if (m_stale)  // changed again while it ran
        changed();
    return ok;
}

void RefreshTimer::shown() {
    if (!m_timer.isActive())
        tick();
}

void RefreshTimer::changed() {
    m_stale = true;
    if (!m_timer.isActive() || m_queued)
        return;
    m_queued = true;
    QTimer::singleShot(0, this, [this] {
        m_queued = false;
        // Tested again because a tick or stop() may have come in between.
        if (m_stale && m_timer.isActive())
            tick();
    });
}
