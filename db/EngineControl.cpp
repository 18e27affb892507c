#include "db/EngineControl.h"

#include <ibase.h>

namespace db::engine {
namespace {

// Asked before the library shuts down on a signal; any non-zero answer cancels that shutdown.
int refuseSignalShutdown(const int reason, const int mask, void*) {
    return (mask & fb_shut_confirmation) && reason == fb_shutrsn_signal ? 1 : 0;
}

}  // namespace

void keepAttachmentsOnSignals() {
    static bool done = false;
    if (done)
        return;
    ISC_STATUS_ARRAY status{};
    if (fb_shutdown_callback(status, refuseSignalShutdown, fb_shut_confirmation, nullptr) == 0)
        done = true;
}

void shutdown(unsigned timeoutMs) {
    fb_shutdown(timeoutMs, fb_shutrsn_app_stopped);
}

}  // namespace db::engine
