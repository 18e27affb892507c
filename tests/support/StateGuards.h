#pragma once
// Guards for state a test changes on shared objects: each puts back what it found when it goes
// out of scope, so a test that fails half-way does not leave its change to the next test.
#include "client/framework/Clock.h"
#include "client/framework/Tfm_DM.h"
#include "client/framework/WindowRegistry.h"

#include <QString>

#include <functional>
#include <utility>

// The login context of the data module (user, fleets, settings) as it was comes back at the
// end of the scope; `change` adjusts it for the scope.
class ScopedSession {
public:
    explicit ScopedSession(Tfm_DM& dm) : m_dm(dm), m_saved(dm.session()) {}
    template <typename Change>
    ScopedSession(Tfm_DM& dm, Change&& change) : ScopedSession(dm) {
        dm.changeSession(std::forward<Change>(change));
    }
    ~ScopedSession() { m_dm.setSession(m_saved); }
    ScopedSession(const ScopedSession&) = delete;
    ScopedSession& operator=(const ScopedSession&) = delete;

private:
    Tfm_DM& m_dm;
    Session m_saved;
};

// The signed-in user for the guard's lifetime: signed in as `code`, not an administrator unless
// asked; the whole login context as it was afterwards.
class ScopedUser : public ScopedSession {
public:
    explicit ScopedUser(Tfm_DM& dm) : ScopedSession(dm) {}
    ScopedUser(Tfm_DM& dm, const QString& code, bool admin = false)
        : ScopedSession(dm, [&](Session& s) {
              s.UserCode = code;
              s.IsAdmin = admin;
          }) {}
};

// The clock as it was (fixed, stepping or free) comes back at the end of the scope.
class ScopedClock {
public:
    explicit ScopedClock(Clock& clock) : m_clock(clock), m_saved(clock) {}
    ScopedClock(Clock& clock, const QDateTime& at) : ScopedClock(clock) { clock.fix(at); }
    ~ScopedClock() { m_clock = m_saved; }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    Clock& m_clock;
    Clock m_saved;
};

// Any other value: the value for the scope, the old one afterwards.
template <class T>
class ScopedValue {
public:
    ScopedValue(T& target, const T& value) : m_target(target), m_saved(target) { target = value; }
    ~ScopedValue() { m_target = m_saved; }
    ScopedValue(const ScopedValue&) = delete;
    ScopedValue& operator=(const ScopedValue&) = delete;

private:
    T& m_target;
    T m_saved;
};

// How long a connection waits for a row another transaction holds, for the scope.
class ScopedLockWait {
public:
    ScopedLockWait(db::Connection& con, int seconds) : m_con(con), m_saved(con.lockWait()) { con.setLockWait(seconds); }
    ~ScopedLockWait() { m_con.setLockWait(m_saved); }
    ScopedLockWait(const ScopedLockWait&) = delete;
    ScopedLockWait& operator=(const ScopedLockWait&) = delete;

private:
    db::Connection& m_con;
    int m_saved;
};

// The window host for the scope; the previous host (usually none) afterwards.
class ScopedHost {
public:
    explicit ScopedHost(Windows::Host* host) : m_previous(Windows::host()) { Windows::setHost(host); }
    ~ScopedHost() { Windows::setHost(m_previous); }
    ScopedHost(const ScopedHost&) = delete;
    ScopedHost& operator=(const ScopedHost&) = delete;

private:
    Windows::Host* m_previous;
};

// Anything else a test changes for a while (a switched-off trigger, another sign-in of a shared
// connection): `undo` runs at the end of the scope, also when a check fails half-way.
class ScopedUndo {
public:
    explicit ScopedUndo(std::function<void()> undo) : m_undo(std::move(undo)) {}
    ~ScopedUndo() {
        if (m_undo)
            m_undo();
    }
    ScopedUndo(const ScopedUndo&) = delete;
    ScopedUndo& operator=(const ScopedUndo&) = delete;

private:
    std::function<void()> m_undo;
};
