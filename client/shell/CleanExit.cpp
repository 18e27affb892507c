#include "CleanExit.h"

#include "EngineControl.h"
#include "ShutdownSignals.h"
#include "SingleInstance.h"
#include "Tfm_DM.h"
#include "Tfm_MainNew.h"

#include <QCoreApplication>

#include <cstdlib>
#include <unistd.h>

namespace {
CleanExit* g_instance = nullptr;
}

CleanExit::CleanExit(SingleInstance& lock, QObject* parent)
    : QObject(parent), m_lock(lock), m_signals(new ShutdownSignals(this)) {
    g_instance = this;
    db::engine::keepAttachmentsOnSignals();
    connect(m_signals, &ShutdownSignals::requested, this, &CleanExit::onRequested);
    static bool hooked = false;
    if (!hooked) {
        std::atexit(&CleanExit::atExit);
        hooked = true;
    }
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
        m_dm->sql_Con.close();
    db::engine::shutdown();
    m_lock.release();
}

void CleanExit::atExit() {
    // exit() called from inside the event loop (the display went away). After a signal the
    // program was on its way out anyway: end it the same way, with status 0.
    if (g_instance && signalled() && !g_instance->m_released) {
        g_instance->release();
        ::_exit(0);
    }
}
