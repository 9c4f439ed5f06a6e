#include "common/ItemClaim.h"

#include "common/Messages.h"

namespace tallyra {

bool ClaimItem(db::Connection& db, std::string_view itemCode, TItemClaim claim) {
    if (!db.InTransaction()) throw db::DbError("An item is claimed inside the unit of work that uses it");
    if (itemCode.empty()) return false;
    std::string sql = "Select 1 From Items Where Item_id = ?";
    if (db.Engine() == db::EngineType::Postgres) sql += claim == TItemClaim::Use ? " For Key Share" : " For Update";
    return !db.Query(sql, {std::string(itemCode)}).Empty();
}

std::string ItemMissingText() { return SessionBiText("رقم الصنف غير صحيح.", "Incorrect item number."); }

}  // namespace tallyra
