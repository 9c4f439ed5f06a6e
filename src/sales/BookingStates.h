#pragma once
// The delivery states of a booking (web orders are bookings too) and their history: every
// change of a booking's DeliveryStatus_id is one Trans_A_Action_Log row, numbered within
// the booking, written in the unit of work of the change. The booking screen, its state
// buttons, the conversion into an invoice and the web shop's order and delivery lists all
// write through here.
//
//     // inside the caller's unit, the booking's row claimed or locked by the caller
//     AppendBookingStateLog(db, store, number, 3, 5, userId, false);
//     // or the whole change: the row locked, the history written, the state set
//     const int16_t before = ChangeBookingState(db, store, number, 5, userId);
#include <cstdint>

namespace tallyra {

namespace db {
class Connection;
}

// The state codes of LDeliveryState.
enum TDeliveryState : int16_t {
    kDeliveryNone = 0,
    kCanceledByCustomer = 1,
    kCanceledByEmployee = 2,
    kWaitingProcessing = 3,
    kSentToCustomer = 4,
    kDeliveredToCustomer = 5,
    kSentBackByCustomer = 6,
    kProcessDone = 7,
};

// Cancelled by the customer or by an employee: such a booking holds no stock.
constexpr bool IsCancelledState(int16_t state) { return state == kCanceledByCustomer || state == kCanceledByEmployee; }

// One history row of the booking (store, type 9, number): before and next states, the
// user (0 for the web checkout), today and the time of day, the booking's web flag; its
// Row_id one more than the booking's highest (1 for the first). Inside the caller's unit;
// the booking's row is locked first, so that two changes of one booking take consecutive
// numbers. Its Row_id.
int32_t AppendBookingStateLog(db::Connection& db, int16_t store, int32_t number, int16_t before, int16_t next,
                              int32_t user, bool web);

// What ChangeBookingState returns besides the state a booking had.
inline constexpr int16_t kNoLiveBooking = -1;  // no such live, unconverted booking
inline constexpr int16_t kStateMoved = -2;     // its state is no longer the one expected

// The booking's state set to next with its history row, inside the caller's unit: the row
// locked and its state read again (0 when empty), the history written from that, then the
// new state. With an expected state (0 or more), a stored state that differs changes
// nothing: the screen showed a state another user has changed since. The state it had;
// kNoLiveBooking or kStateMoved, with nothing written.
int16_t ChangeBookingState(db::Connection& db, int16_t store, int32_t number, int16_t next, int32_t user,
                           int16_t expected = -1);

}  // namespace tallyra
