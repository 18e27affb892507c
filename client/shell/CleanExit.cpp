#include "client/shell/CleanExit.h"

#include "db/EngineControl.h"
#include "platform/ShutdownSignals.h"
#include "platform/SingleInstance.h"
#include "client/framework/Tfm_DM.h"
#include "client/shell/Tfm_MainNew.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdlib>
#include <unistd.h>

namespace {
CleanExit* g_instance = nullptr;
}

CleanExit::CleanExit(SingleInstance& lock, QObject* parent)
    : QObject(parent), m_lock(lock), m_signals(new ShutdownSignals(this)) {
    g_instance = this;
    // A write to a display that went away would end the program at once by SIGPIPE, holding
    // its lock and attachment; ignored, the write fails and the display library ends the
    // program through exit(), which atExit turns into the clean way out.
    std::signal(SIGPIPE, SIG_IGN);
    db::engine::keepAttachmentsOnSignals();
    connect(m_signals, &ShutdownSignals::requested, this, &CleanExit::onRequested);
    hookExit();
}

void CleanExit::hookExit() {
    // exit() runs the handlers registered last first, and the destructors of function-local
    // statics are such handlers: registered again after the program's set-up, atExit runs
    // before the statics made during the set-up are destroyed.
    std::atexit(&CleanExit::atExit);
}

CleanExit::~CleanExit() {
    if (g_instance == this)
        g_instance = nullptr;
}

bool CleanExit::signalled() {
    return ShutdownSignals::received() != 0;
}

void CleanExit::watch(Tfm_DM& dm) {
    m_dm = &dm;
}

void CleanExit::watch(Tfm_MainNew& mainWindow) {
    m_main = &mainWindow;
    // Attaching loads the engine, which may have put its own handlers in place.
    m_signals->install();
    hookExit();
}

void CleanExit::onRequested() {
    // Ends every event loop, modal dialogs' included; finish() does the rest in main().
    QCoreApplication::exit(0);
}

int CleanExit::finish(int status) {
    if (signalled()) {
        if (m_main)
            m_main->endWithoutAsking();
        status = 0;
    }
    release();
    return status;
}

void CleanExit::release() {
    if (m_released)
        return;
    m_released = true;
    if (m_dm)
        m_dm->connection().close();
    db::engine::shutdown();
    m_lock.release();
    if (m_releasedHook)
        m_releasedHook(m_dm);
}

namespace {
// A shutdown signal sent to the process and not yet handled by any of its threads.
bool shutdownPending() {
    sigset_t pending;
    sigemptyset(&pending);
    if (sigpending(&pending) != 0)
        return false;
    return sigismember(&pending, SIGTERM) == 1 || sigismember(&pending, SIGINT) == 1 || sigismember(&pending, SIGHUP) == 1;
}
}  // namespace

void CleanExit::atExit() {
    // exit() called from inside the event loop (the display went away). What the program holds
    // is released first, so the database engine's threads never meet a process being torn
    // down. After a shutdown signal — handled already, or sent and still pending while the
    // display went — the program was on its way out anyway: it ends the same way, status 0.
    if (!g_instance || g_instance->m_released)
        return;
    const bool asked = signalled() || shutdownPending();
    g_instance->release();
    ::_exit(asked ? 0 : 1);
}
