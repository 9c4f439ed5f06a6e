#include "common/ItemClaim.h"

#include "common/Messages.h"

namespace tallyra {

namespace {

// Items' locks use the server's two-number advisory locks: the connection's named locks
// (LockForUnit) use the one-number form, whose keys never meet these. The first number
// keeps the second form's keys apart for whatever else comes to use it; two codes of one
// hash only wait for each other now and then.
constexpr int kItemLocks = 1;

std::string ItemLockCondition(TItemClaim claim) {
    return std::string("Exists (Select From ") +
           (claim == TItemClaim::Use ? "pg_advisory_xact_lock_shared(" : "pg_advisory_xact_lock(") +
           std::to_string(kItemLocks) + ", hashtext(?)))";
}

}  // namespace

bool ClaimItem(db::Connection& db, std::string_view itemCode, TItemClaim claim) {
    return ClaimItemRead(db, itemCode, claim).has_value();
}

TItemClaimQuery ItemClaimQuery(db::EngineType engine, std::string_view itemCode, TItemClaim claim,
                               const std::optional<TClaimedLine>& line, std::string_view alsoRead,
                               const db::Params& alsoReadValues) {
    TItemClaimQuery q{.sql = "Select Can_sell, Can_buy, Use_date"};
    if (line) {
        // Whether the unit is one at all and the item's, the batch's prices and the unit's.
        const Variant unit{int(int16_t(line->unitId))};
        q.sql +=
            ", (Select Count(*) From LUnit Where Item_id = ?), (Select Count(*) From Items_units Where Item_id = "
            "Items.Item_id And Unit_id = ?), (Select Purch_Price From Items_prices Where Item_id = Items.Item_id And "
            "Unit_id = ? And Batch_ID = ? And Exp_Date = ?), (Select Sales_Price From Items_prices Where Item_id = "
            "Items.Item_id And Unit_id = ? And Batch_ID = ? And Exp_Date = ?), (Select Cost From Items_units Where "
            "Item_id = Items.Item_id And Unit_id = ?), (Select Price From Items_units Where Item_id = Items.Item_id "
            "And Unit_id = ?)";
        const Variant batch{int(line->batchId)}, expiry{int(line->expDate)};
        q.params = {Variant(int(line->unitId)), unit, unit, batch, expiry, unit, batch, expiry, unit, unit};
    }
    // On the server, whether the item is a kit: a take of an item that is none may wait for
    // the unit's commit. The file database's takes run at once and ask for themselves.
    const bool readsKit = engine == db::EngineType::Postgres;
    if (readsKit) q.sql += ", Is_asm";
    if (!alsoRead.empty()) {
        q.alsoReadAt = (line ? 9 : 3) + (readsKit ? 1 : 0);
        q.sql += ", " + std::string(alsoRead);
        q.params.insert(q.params.end(), alsoReadValues.begin(), alsoReadValues.end());
    }
    q.sql += " From Items Where Item_id = ?";
    q.params.emplace_back(std::string(itemCode));
    if (engine == db::EngineType::Postgres) {
        q.lockCondition = ItemLockCondition(claim);
        q.lockParams = {Variant(std::string(itemCode))};
        // A change also holds off the item's other writers (its edits) while the code goes.
        if (claim == TItemClaim::Change) q.sql += " For Update";
    }
    return q;
}

size_t TItemClaimQuery::AddTo(db::QueryBatch& batch) const {
    if (!lockCondition.empty()) batch.Add("Select 1 Where " + lockCondition, lockParams);
    return batch.Add(sql, params);
}

std::optional<TClaimedItem> ClaimedItemOf(const db::RecordSet& row, std::string_view itemCode,
                                          const std::optional<TClaimedLine>& line) {
    if (row.Empty()) return std::nullopt;
    auto number = [&](int column) { return row.Value(0, column).IsNothing() ? 0 : row.Value(0, column).AsInt(); };
    auto money = [&](int column) {
        return row.Value(0, column).IsNothing() ? Currency() : row.Value(0, column).AsCurrency();
    };
    TClaimedItem item{
        .code = std::string(itemCode), .canSell = number(0) == 1, .canBuy = number(1) == 1, .usesDates = number(2) != 0};
    if (line) {
        item.line = line;
        item.unitExists = number(3) > 0;
        item.itemHasUnit = number(4) > 0;
        item.batchPurchPrice = money(5);
        item.batchSalesPrice = money(6);
        item.unitCost = money(7);
        item.unitPrice = money(8);
    }
    if (const int kit = row.FieldIndex("Is_asm"); kit >= 0) item.isKit = number(kit) != 0;
    return item;
}

std::optional<TClaimedItem> ClaimItemRead(db::Connection& db, std::string_view itemCode, TItemClaim claim,
                                          const std::optional<TClaimedLine>& line) {
    if (!db.InTransaction()) throw db::DbError("An item is claimed inside the unit of work that uses it");
    if (itemCode.empty()) return std::nullopt;
    db::QueryBatch reads(db);
    const size_t read = ItemClaimQuery(db.Engine(), itemCode, claim, line).AddTo(reads);
    reads.Run();
    return ClaimedItemOf(reads.Rows(read), itemCode, line);
}

void TClaimedItem::LinePrices(Currency& purchPrice, Currency& salesPrice) const {
    purchPrice = batchPurchPrice;
    salesPrice = batchSalesPrice;
    if (purchPrice == Currency() && salesPrice == Currency()) {
        purchPrice = unitCost;
        salesPrice = unitPrice;
    }
}

std::string ItemMissingText() { return SessionBiText("رقم الصنف غير صحيح.", "Incorrect item number."); }

}  // namespace tallyra
