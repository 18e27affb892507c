#pragma once

namespace db::engine {

// The Firebird client library ends every attachment of the process by itself when the process
// receives SIGINT or SIGTERM, and leaves the process running with dead connections. Programs
// that end themselves cleanly on those signals call this once: the library then leaves its
// attachments alone and the program detaches on its own way out.
void keepAttachmentsOnSignals();

// Ends every attachment of the process and shuts the engine down (the last step on the way
// out; an embedded engine releases its database files and machine-wide locks). Waits at most
// `timeoutMs`; never throws. Nothing of the database layer works afterwards.
void shutdown(unsigned timeoutMs = 5000);

}  // namespace db::engine
