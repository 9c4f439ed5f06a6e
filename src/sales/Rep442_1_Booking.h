#pragma once
// One item booking (a web order too): the header with its customer, representative, user,
// store, date and delivery state, its lines with unit, quantity, price, discounts and net,
// the totals; a deleted booking is marked so. The booking screen prints it, and the web
// shop after its checkout: in a session without a staff login it prints only a booking
// of the logged-in customer, and nothing for a visitor.
#include <cstdint>

#include "reports/DocumentPrint.h"

namespace tallyra {

// Right "Rep442_1_Booking_Site" (a refusal is told); "db1" the header (StoreName and the
// state's StateName in the session's language), "db2" the lines with Gross = (Price -
// Disc_a) x Qty; layout "442_1". customerId above 0 limits it to that customer's bookings.
TDocumentPrint Rep442_1Print(int32_t storeId, int32_t transId, int32_t customerId = 0);
bool PrintRep442_1(int32_t storeId, int32_t transId);

}  // namespace tallyra
