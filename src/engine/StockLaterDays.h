#pragma once
// The stock engine's hold on later days (StockLaterDays.cpp), as a connection sets it up.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ServerRoutines.h"
#include "platform/db/Connection.h"

namespace tallyra {

// The routines the hold runs at each commit on the server, made once per database (the rule
// gate's install makes them with its triggers).
TServerRoutines LaterDaysServerRoutines();

// On the server, outside a unit, once per connection: makes the plan of the hold's routine
// (the others are planned at their first run), and the hold uses the routines from then on.
// Until then, or where they are not there, the hold sends its statements whole, which the
// server plans at every run. Nothing on the file database, which compiles a statement once
// anyway.
void PutLaterDaysRoutines(db::Connection& db);

// What the hold reads of a stock row's days after `after`, as the engine's texts inline with
// their values: the row's moves by day, the held change of the row, and on the server the
// unit's rows held at once (a list of this one). The server's routines run the server's
// texts. For the tests of how each engine reads them.
struct TLaterDaysRead {
    std::string sql;
    db::Params values;
};
std::vector<TLaterDaysRead> LaterDaysReads(db::EngineType engine, int16_t store, std::string_view item,
                                           int32_t batch, int32_t exp, int32_t after);
// The settings ("name = value") the server's routines run those texts with.
const std::vector<std::string>& LaterDaysRoutineSettings();

}  // namespace tallyra
