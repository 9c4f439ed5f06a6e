#pragma once
// Reports show only the stores the user works in. Staff are limited to the stores allowed
// to them (Stores_user, kept by the allowed-stores editor), and a report is no way around
// that: every report that reads documents or stock ANDs the user's stores into its query,
// and refuses a typed store that is not the user's before it reads anything. At OK:
//
//     CheckStoresAllowed(F1.Text());   // "Store 7 is not one of your stores.", silent abort
//     SqlCondition where = BuildNumberListCriteria(F1.Text(), "Trans_a.Store_id");
//     AppendCriteria(AllowedStoresCriteria("Trans_a.Store_id"), where, true);
//     auto rows = db.Query(sql + " Where " + where.text, where.params);
//
// A report that takes no store still ANDs AllowedStoresCriteria, so it counts the user's
// stores only. A report's store picker offers the same stores:
//
//     ShowSelectUserStore(callback, UniMainModule().UserInfo.User_ID);   // masterdata/Select_Store.h
//
// Both read Stores_user each time they run, never a copy taken at login or when the form
// opened: a store withdrawn while a report form is open is refused at its next OK.
//
// The column each report limits (the table its rows come from):
//
//   Trans_a.Store_id        402 purchases and returns, 404 additions and outlays, 408 one
//                           item's movements, 411 items' movements, 432 sales and returns,
//                           445 debt ages (the invoices summed), 455 and 456 postponed
//                           invoices, 457 commissary sales, 472 transfers (the store they
//                           leave), and the documents of the statements 423 and 430
//   Trans_b.Store_id        447 bonus items
//   Items_stock.Store_id    406 current stock, 459 expired items
//   Items_ledger.Store_id   407 items' monthly ledger
//   Purchase_a.Store_id     419 purchase orders
//   Offers_a.Store_id       429 sales offers
//   Trans_pos_a.Store_id    444 shift report (its lines by Trans_pos_b.Store_id), 453
//                           point-of-sale sales and returns
//   POS_Vouchers.Store_id   470 the terminals' cash book (every box voucher carries the
//                           store the terminal took or paid the money in)
//
// Reports that read no store: the lists of master data (400 areas, 403 items, 405
// commissaries, 417 vendors, 427 drivers, 428 customers), the money reports over
// Customers, Vendors, Vouchers and the monthly ledgers (424, 425, 426, 431, 433, 434, 435,
// 436, 446, 454, and the vouchers of the statements 423 and 430).
#include <cstdint>
#include <span>
#include <string_view>

#include "common/Criteria.h"
#include "common/StoreRights.h"  // AllowedStoresCriteria

namespace tallyra {

// Refuses the first store that is not one of the user's with "Store @ is not one of your
// stores." (Arabic twin) and the silent abort; returns when every store is the user's.
// Store 0 is no store and is refused like any other that is not the user's.
void CheckStoresAllowed(std::span<const int64_t> stores);
// The same for a typed list ("1,3" or "1 3"), read as BuildNumberListCriteria reads it;
// a list it refuses throws its TCriteriaError.
void CheckStoresAllowed(std::string_view typedStores);
// The same for numbers and ranges ("1,3-5"), read as BuildNumberRangeCriteria reads it:
// a range is refused at the first store of Stores inside it that is not the user's (its
// numbers that name no store are no one's and pass).
void CheckStoreRangesAllowed(std::string_view typedStores);

}  // namespace tallyra
