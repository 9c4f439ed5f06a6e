// What settles an invoice once every paid unit of it has come back, by the simulator's own
// arithmetic (ReturnCredits.cpp).
#pragma once

#include <map>
#include <utility>

#include "simulation/ShopWorld.h"

namespace tallyra::simulation {

// By store and number, each live return of the type (6 or 8) whose invoice has every paid
// unit back: what the invoice's goods charge is above what its paid units were valued at,
// each cut at the fourth decimal. The return saved as the last unit came back carries it in
// its items; one saved before does not.
std::map<std::pair<int32_t, int32_t>, Currency> SettlingRests(db::Connection& db, int type);

}  // namespace tallyra::simulation
