#pragma once
// The delivery state of a web order changed by a user action, each in one unit of work
// of its own: the customer's cancellation in the orders window and the staff's state
// buttons of the delivery list. Both claim the booking on what the screen showed, so a
// list read before another user's change cannot undo or repeat it.
//
//     switch (SetDeliveryState(conn.Db(), store, number, shownState, kSentToCustomer, userId)) { ... }
//     if (!CancelWebOrder(module.Conn.Db(), *module.Stock, store, number, customerId)) ...
#include <cstdint>

#include "sales/BookingStates.h"

namespace tallyra {

namespace db {
class Connection;
}
class TTStock;

enum class TStateChange {
    Changed,
    Unchanged,  // the state asked for is the one shown: nothing to write
    Gone,       // no such live booking (deleted, converted into an invoice, never there)
    Moved,      // another user changed the state since the list was read
};

// The booking's state from shown to next with its history row (the user's number), in one
// unit; written only while the stored state is still the one shown.
TStateChange SetDeliveryState(db::Connection& db, int16_t store, int32_t number, int16_t shown, int16_t next,
                              int32_t user);

// The customer's cancellation of a web order still waiting to be processed, in one unit:
// the order claimed on its state (waiting, not deleted, not converted, the customer's own,
// from the web), its history row 3 -> 1 (user 0), then its deletion through the stock
// engine, which releases the reservations. False, with nothing written, when the order
// can no longer be cancelled or the engine refuses the deletion.
bool CancelWebOrder(db::Connection& db, TTStock& stock, int16_t store, int32_t number, int32_t customer);

}  // namespace tallyra
