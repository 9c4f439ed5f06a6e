#pragma once
// What each end of day of a terminal handed over: one POS_CheckOut row per end of day (the
// card and cheque money it handed over, the draw that emptied the box) and one
// POS_CheckOut_Lines row per card or cheque voucher it counted, with the amount counted.
//
// A voucher marked handed over (Out_Of_Box) is counted up to its amount over all ends of
// day; one taken back into the box is counted back to nothing. An end of day counts only
// what earlier ones did not, so money added to a voucher already handed over is counted at
// the next end of day, and a slip is never counted twice.
//
//     // inside the end of day's unit, under the terminal box's lock, after the marks were set
//     RecordEndOfDay(conn, posId, drawId, {"v.Trans_date Between ? And ?", {from, to}}, userId);
#include <cstdint>

#include "common/Criteria.h"

namespace tallyra {

class Tx11AdoConnection;

// Counts the terminal's card and cheque vouchers that match vouchers (a condition over
// POS_Vouchers as "v") as their marks now say, into a new end of day with the draw (0:
// none). Nothing is written when nothing changed and nothing was drawn. The end of day's
// number, or 0.
int32_t RecordEndOfDay(Tx11AdoConnection& conn, int16_t posId, int32_t drawId, const SqlCondition& vouchers,
                       int32_t userId);

}  // namespace tallyra
