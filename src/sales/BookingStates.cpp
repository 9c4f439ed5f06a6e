/*
 * Writes the history of a booking's delivery state and, when asked, changes the state itself.
 * ChangeBookingState locks the booking, reads its state, hands the old and new one to
 * AppendBookingStateLog and then updates the header. Both work on the caller's connection and
 * commit nothing themselves, so the caller's unit keeps history and state together.
 */
#include "sales/BookingStates.h"

#include "lib/IntDates.h"
#include "platform/db/Connection.h"
#include "platform/rtl/DateTime.h"
#include "sales/SalesDocuments.h"

namespace tallyra {

namespace {

constexpr int16_t kBooking = 9;

}  // namespace

int32_t AppendBookingStateLog(db::Connection& db, int16_t store, int32_t number, int16_t before, int16_t next,
                              int32_t user, bool web) {
    LockSalesDocument(db, store, kBooking, number);
    const Variant last =
        db.Scalar("Select Max(Row_id) From Trans_A_Action_Log Where Store_id = ? And Trans_type = 9 And Trans_id = ?",
                  {int(store), number});
    // Max over no rows is Null, so a first change gets 1; after rows 1 to 3 the next is 4.
    const int32_t row = (last.IsNothing() ? 0 : last.AsInt()) + 1;
    // Read once, so that date and time come from the same moment even around midnight.
    const TDateTime now = Now();
    db.Execute(
        "Insert Into Trans_A_Action_Log (Store_id, Trans_type, Trans_id, Row_id, User_ID, Trans_date, Trans_Time, "
        "BeforeSate_ID, NextSate_ID, ISWebSite) Values (?, 9, ?, ?, ?, ?, ?, ?, ?, ?)",
        {int(store), number, row, user, DateToInt(now), TimeToInt(now), int(before), int(next), web ? 1 : 0});
    return row;
}

int16_t ChangeBookingState(db::Connection& db, int16_t store, int32_t number, int16_t next, int32_t user,
                           int16_t expected) {
    if (!LockSalesDocument(db, store, kBooking, number)) return kNoLiveBooking;
    const db::RecordSet rs = db.Query(
        "Select DeliveryStatus_id, ISWebSite From Trans_a Where Store_id = ? And Trans_type = 9 And Trans_ID = ? "
        "And Deleted = 0 And Posted = 0 And Coalesce(Serial_id, 0) <= 0",
        {int(store), number});
    if (rs.Empty()) return kNoLiveBooking;
    const int16_t before = rs.Value(0, 0).IsNothing() ? int16_t(0) : int16_t(rs.Value(0, 0).AsInt());
    // The default of -1 skips this test; with 3 expected and 5 stored, the call ends here before
    // anything is written.
    if (expected >= 0 && before != expected) return kStateMoved;
    const bool web = !rs.Value(0, 1).IsNothing() && rs.Value(0, 1).AsBool();
    AppendBookingStateLog(db, store, number, before, next, user, web);
    db.Execute("Update Trans_a Set DeliveryStatus_id = ? Where Store_id = ? And Trans_type = 9 And Trans_ID = ?",
               {int(next), int(store), number});
    return before;
}

}  // namespace tallyra
