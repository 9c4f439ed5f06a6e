#include "common/ItemClaim.h"

#include "common/Messages.h"

namespace tallyra {

bool ClaimItem(db::Connection& db, std::string_view itemCode, TItemClaim claim) {
    return ClaimItemRead(db, itemCode, claim).has_value();
}

std::optional<TClaimedItem> ClaimItemRead(db::Connection& db, std::string_view itemCode, TItemClaim claim) {
    if (!db.InTransaction()) throw db::DbError("An item is claimed inside the unit of work that uses it");
    if (itemCode.empty()) return std::nullopt;
    std::string sql = "Select Can_sell, Can_buy, Use_date From Items Where Item_id = ?";
    if (db.Engine() == db::EngineType::Postgres) sql += claim == TItemClaim::Use ? " For Key Share" : " For Update";
    const db::RecordSet row = db.Query(sql, {std::string(itemCode)});
    if (row.Empty()) return std::nullopt;
    auto flag = [&](int column) { return row.Value(0, column).IsNothing() ? 0 : row.Value(0, column).AsInt(); };
    return TClaimedItem{
        .code = std::string(itemCode), .canSell = flag(0) == 1, .canBuy = flag(1) == 1, .usesDates = flag(2) != 0};
}

std::string ItemMissingText() { return SessionBiText("رقم الصنف غير صحيح.", "Incorrect item number."); }

}  // namespace tallyra
