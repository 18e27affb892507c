#pragma once
// Guards for state a test changes on shared objects: each puts back what it found when it goes
// out of scope, so a test that fails half-way does not leave its change to the next test.
#include "Clock.h"
#include "Tfm_DM.h"
#include "WindowRegistry.h"

#include <QString>

#include <functional>

// The signed-in user of the data module: code, name, department, administrator flag and fleets.
class ScopedUser {
public:
    explicit ScopedUser(Tfm_DM& dm)
        : m_dm(dm), m_code(dm.UserCode), m_name(dm.UserName), m_deptId(dm.UserDeptID),
          m_deptName(dm.UserDeptName), m_fleets(dm.FleetFilter), m_admin(dm.IsAdmin) {}
    // Signed in as `code`, not an administrator, for the guard's lifetime.
    ScopedUser(Tfm_DM& dm, const QString& code, bool admin = false) : ScopedUser(dm) {
        dm.UserCode = code;
        dm.IsAdmin = admin;
    }
    ~ScopedUser() {
        m_dm.UserCode = m_code;
        m_dm.UserName = m_name;
        m_dm.UserDeptID = m_deptId;
        m_dm.UserDeptName = m_deptName;
        m_dm.FleetFilter = m_fleets;
        m_dm.IsAdmin = m_admin;
    }
    ScopedUser(const ScopedUser&) = delete;
    ScopedUser& operator=(const ScopedUser&) = delete;

private:
    Tfm_DM& m_dm;
    QString m_code, m_name, m_deptId, m_deptName, m_fleets;
    bool m_admin;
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

// Any other setting of the data module (company name, query period, receipt printing …): the
// value for the scope, the old one afterwards.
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
