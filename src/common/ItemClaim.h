#pragma once
// One item held still for a unit of work. A document line is saved under a claim of its
// item, and the items screen claims the item before it renames or deletes it, so the two
// take turns: a line is never saved under a code that was renamed or deleted meanwhile,
// and an item is never deleted while a line naming it is being saved.
//
//     db::TransactionGuard unit(db);
//     if (!ClaimItem(db, code, TItemClaim::Use)) ...   // no such item (any more)
//     ... write the line ...
//     unit.Commit();                                     // the claim ends with the unit
//
// On PostgreSQL the claim is a lock on the item's code, held to the unit's end: a use takes
// it shared, so lines of one item never wait for each other, nor for edits of the item's
// other columns; a change takes it alone and also locks the item's row for update. A use
// writes nothing: a row lock would mark the item's row, and the first mark on a page after
// a checkpoint puts the whole page into the log the commit flushes. The lock is taken by a
// statement of its own before the read, since a statement sees what was committed when it
// started: a read that had waited for a rename inside its own statement would still find
// the old code. On SQLite every unit that writes holds the database's write lock, and the
// claim only finds the row.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/db/Connection.h"
#include "platform/db/QueryBatch.h"
#include "platform/rtl/Currency.h"

namespace tallyra {

enum class TItemClaim {
    Use,    // a line names the item
    Change  // the item's code changes or the item goes
};

// Claims the item for the caller's unit; false when no item has that code (or it lost it
// to a rename the claim waited for). Outside a unit of work it throws db::DbError, since
// a claim that ends with its statement holds nothing.
bool ClaimItem(db::Connection& db, std::string_view itemCode, TItemClaim claim);

// The unit, batch and expiry date of the line a claim is taken for.
struct TClaimedLine {
    int32_t unitId = 0, batchId = 0, expDate = 0;
    bool operator==(const TClaimedLine&) const = default;
};

// What a line's checks ask of its item, read by the claim itself: a line's unit then asks
// nothing more of the item's row. Taken for a line, the claim also read the line's unit and
// prices: whether the unit is one at all and one of the item's, and the prices of the
// line's batch and of its unit.
struct TClaimedItem {
    std::string code;
    bool canSell = false, canBuy = false, usesDates = false;
    // On the server, whether the item is a kit, whose postings move its parts (a take of its
    // own row still asks again); the file database, whose takes never wait, reads it not.
    bool isKit = false;
    std::optional<TClaimedLine> line{};
    bool unitExists = false, itemHasUnit = false;
    Currency batchPurchPrice{}, batchSalesPrice{}, unitCost{}, unitPrice{};
    // The line's purchase and sales price: its batch's when the batch has one of its own
    // (a batch with one price of its own keeps the other at 0), else its unit's.
    void LinePrices(Currency& purchPrice, Currency& salesPrice) const;
};
// The same claim, with the item's flags (and the line's unit and prices when a line is
// given); none when no item has that code.
std::optional<TClaimedItem> ClaimItemRead(db::Connection& db, std::string_view itemCode, TItemClaim claim,
                                          const std::optional<TClaimedLine>& line = std::nullopt);
// The claim as statements of a batch (db::QueryBatch) sent with the unit's other first
// reads, and what its rows say. The code is not empty.
//
// A caller may read one value more in the claim's statement (alsoRead: a scalar subquery,
// "?" for each of alsoReadValues), found in the claim's row at alsoReadAt. On the server
// the statement starts after the unit's statements before it have their locks, so what it
// reads is what those locks hold still (a document's highest line under its header's
// claim); no row comes back when the item is missing.
struct TItemClaimQuery {
    std::string sql{};
    db::Params params{};
    int alsoReadAt = -1;
    // On the server, the item's lock as a condition ("?" for each of lockParams) that a
    // statement sent before the read meets, for a caller whose unit sends one anyway (an
    // uncorrelated condition, met once before the statement reads a row); empty on SQLite.
    std::string lockCondition{};
    db::Params lockParams{};
    // Adds the lock, as a statement of its own, and the read to the batch; the number of the
    // read, whose rows ClaimedItemOf reads.
    size_t AddTo(db::QueryBatch& batch) const;
};
TItemClaimQuery ItemClaimQuery(db::EngineType engine, std::string_view itemCode, TItemClaim claim,
                               const std::optional<TClaimedLine>& line, std::string_view alsoRead = {},
                               const db::Params& alsoReadValues = {});
std::optional<TClaimedItem> ClaimedItemOf(const db::RecordSet& rows, std::string_view itemCode,
                                          const std::optional<TClaimedLine>& line);

// "Incorrect item number." in the session's language.
std::string ItemMissingText();

}  // namespace tallyra
