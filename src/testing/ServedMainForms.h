#pragma once
// Sessions opened as the server opens a visitor's, for tests and benchmarks of whole pages:
// every session's main form connects to the database of params as the connection manager
// connects a visitor's (a connection shared with the other sessions, the schema checked, the
// stock engine on it). Link tallyra_screen_testing.
#include "platform/db/Connection.h"

namespace tallyra::testing {

void ServeMainFormsOn(const db::ConnectParams& params);

}  // namespace tallyra::testing
