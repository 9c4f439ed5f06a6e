#pragma once
// The stock engine's hold on later days (StockLaterDays.cpp), as a connection sets it up.
#include "platform/db/Connection.h"

namespace tallyra {

// On the server, outside a unit: puts the routines the hold runs at each commit on the
// connection (its own, gone with it) and makes their plans, once per connection. Until they
// are there, or where they cannot be, the hold sends its statements whole, which the server
// plans at every run. Nothing on the file database, which compiles a statement once anyway.
void PutLaterDaysRoutines(db::Connection& db);

}  // namespace tallyra
