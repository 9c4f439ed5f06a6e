/*
 * Two state changes on a stored booking, each under its own transaction guard: every return before
 * Commit leaves the unit uncommitted. ChangeBookingState makes the change in both, given the state
 * the caller expects.
 */
#include "webshop/DeliveryStates.h"

#include "engine/Stock.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"

namespace tallyra {

TStateChange SetDeliveryState(db::Connection& db, int16_t store, int32_t number, int16_t shown, int16_t next,
                              int32_t user) {
    if (shown == next) return TStateChange::Unchanged;
    db::TransactionGuard unit(db);
    // The last argument is the state to claim, and the result tells a missing booking from a moved
    // one.
    const int16_t before = ChangeBookingState(db, store, number, next, user, shown);
    if (before == kNoLiveBooking) return TStateChange::Gone;
    if (before == kStateMoved) return TStateChange::Moved;
    unit.Commit();
    return TStateChange::Changed;
}

bool CancelWebOrder(db::Connection& db, TTStock& stock, int16_t store, int32_t number, int32_t customer) {
    db::TransactionGuard unit(db);
    const bool own = !db.Scalar(
                            "Select 1 From Trans_a Where Store_id = ? And Trans_type = 9 And Trans_ID = ? And "
                            "Cust_id = ? And ISWebSite <> 0",
                            {int(store), number, customer})
                          .IsNothing();
    if (!own) return false;
    // A negative result ends the cancellation before the stock engine is asked to delete anything.
    if (ChangeBookingState(db, store, number, kCanceledByCustomer, 0, kWaitingProcessing) < 0) return false;
    if (!stock.DelTransaction(store, 9, number)) return false;
    unit.Commit();
    return true;
}

}  // namespace tallyra
