#pragma once
#include <QObject>
#include <QTimer>

#include <functional>

// The refresh timer of the status board and of the home page's statistics.
//  - The interval comes from the setting RefreshFrequency (seconds, as text): an unreadable
//    value gives 20 seconds, a value below the window's minimum gives the minimum.
//  - Each tick stops the timer, runs the work and starts the timer again, also when the work
//    failed (returned false or threw).
//  - While the window's tab is hidden the timer is stopped; when the tab is shown again and
//    the timer stands, the work runs at once (and the timer starts again).
//  - A change announced at this workstation (DataEvents) refreshes at once, see changed().
// tick(), hidden() and shown() are what the timer and the tab call; tests call them directly.
class RefreshTimer : public QObject {
    Q_OBJECT
public:
    // Work of one tick; false when it failed.
    using Work = std::function<bool()>;
    RefreshTimer(Work work, QObject* parent = nullptr);

    static constexpr int kDefaultSeconds = 20;
    // The interval in seconds for a setting text; `minimum` applies to readable values.
    static int secondsFor(const QString& setting, int minimum);

    void setSeconds(int seconds);
    int seconds() const { return m_seconds; }
    void start();
    void stop();
    bool isActive() const { return m_timer.isActive(); }

    // One tick: stop, work, start again (even after a failure). False when the work failed.
    bool tick();
    void hidden() { stop(); }
    // The tab is shown: a stopped timer refreshes at once and starts again.
    void shown();
    // Something changed at this workstation: a running timer refreshes as soon as the event loop
    // is free (several changes give one refresh); a stopped one when it starts or is shown again.
    void changed();
    bool isStale() const { return m_stale; }

    int ticks() const { return m_ticks; }
    int failures() const { return m_failures; }

private:
    Work m_work;
    QTimer m_timer;
    int m_seconds = kDefaultSeconds;
    int m_ticks = 0;
    int m_failures = 0;
    bool m_inTick = false;
    bool m_stale = false;
    bool m_queued = false;
};
