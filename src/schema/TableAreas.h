#pragma once
// The table descriptions and seed rows of each business area, each in its own file.
// Only Schema.cpp assembles them; everyone else reads Schema.h.
#include <vector>

#include "schema/TableDef.h"

namespace tallyra::schema {

std::vector<TableDef> SecurityTables();
std::vector<TableDef> LookupTables();
std::vector<TableDef> MasterDataTables();
std::vector<TableDef> StockTables();
std::vector<TableDef> OfferOrderTables();
std::vector<TableDef> LedgerVoucherTables();
std::vector<TableDef> CustodyTables();
std::vector<TableDef> AssetTables();
std::vector<TableDef> LogTables();
std::vector<TableDef> ThrottleTables();

std::vector<SeedRows> SecuritySeeds();
std::vector<SeedRows> LookupSeeds();
std::vector<SeedRows> CountrySeeds();
std::vector<SeedRows> CustodySeeds();
std::vector<SeedRows> AssetSeeds();
std::vector<SeedRows> LateLookupSeeds();

}  // namespace tallyra::schema
