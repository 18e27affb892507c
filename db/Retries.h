#pragma once

namespace db {
// How many times work was tried again after a conflict on this thread so far (every retry
// pauses through pauseBeforeRetry, which counts it). The load benchmark reads it per operation.
int retriesOnThisThread();
}  // namespace db
