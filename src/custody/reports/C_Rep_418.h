#pragma once
// The depreciation table: every asset with its start value and quantity, the quantity
// removed from it, and where its schedule stands today.
#include <cstdint>

#include "reports/DocumentPrint.h"

namespace tallyra {

// Silent right "C_Rep_418"; layout "C_418". "db": Asset_id, Asset_name, Value_start,
// Qty, by number, with
//  - Rem_Qty: the sum of the asset's removals (0 when never removed);
//  - c_Value and total_dep: Cur_Val and Total of the asset's latest schedule row dated
//    up to Today; without one, Value_start and 0.
// All from one grouped query, not one look-up per asset.
TDocumentPrint C_Rep418Print(int32_t today);
// The table as of today.
bool PrintRepC_418();

}  // namespace tallyra
