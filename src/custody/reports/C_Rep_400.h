#pragma once
// The asset card and the list of assets: every column of the asset with the names of its
// location, class, maker, dealer, customer, life unit, depreciation method and state; the
// card adds the asset's additional information and its depreciation schedule.
#include <cstdint>

#include "reports/DocumentPrint.h"

namespace tallyra {

// Silent right "C_Rep_400". "db1": the asset; "db2": its additional information with the
// item names (ItemNameA, ItemNameE) by item; "db3": its schedule rows by period, CurValue
// the value after each period as the schedule holds it. Layout "C_400".
TDocumentPrint C_Rep400Print(int32_t assetId);
bool PrintRepC_400(int32_t assetId);

// Silent right "C_Rep_408". "db1": every asset as the card reads it, by number. Layout
// "C_408".
TDocumentPrint C_Rep408Print();
bool PrintRepC_408();

}  // namespace tallyra
