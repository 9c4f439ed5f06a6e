/*
 * Builds the claiming select and counts the rows it returns. Columns, table and condition go into
 * the SQL text as they stand; only the values for the "?" marks travel separately, in params.
 */
#include "common/RowClaim.h"

namespace tallyra {

std::string RowClaimSql(db::EngineType engine, std::string_view columns, std::string_view table,
                        std::string_view condition) {
    std::string sql =
        "Select " + std::string(columns) + " From " + std::string(table) + " Where " + std::string(condition);
    if (engine == db::EngineType::Postgres) sql += " For No Key Update";
    return sql;
}

size_t ClaimRows(db::Connection& db, std::string_view table, std::string_view condition, const db::Params& params) {
    return db.Query(RowClaimSql(db.Engine(), "1", table, condition), params).RowCount();
}

}  // namespace tallyra
