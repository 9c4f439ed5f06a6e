/*
 * Describes the transfer print with its own header and line queries, both for type 4; the target
 * store is a fourth value that only the header query takes. The totals are computed from the lines
 * already read, when the print asks for its variables.
 */
#include "inventory/Rep449_TransferVoucher.h"

#include "common/Registries.h"
#include "inventory/StockVoucherPrint.h"

namespace tallyra {

namespace {

const TRegistrar registration([] { RegisterScreen("Rep449_TransferVoucher", "Transfer voucher", "سند تحويل"); });

// Qty x the price column over the voucher's lines.
Currency LinesTotal(const TPrintData& data, const char* price) {
    const db::RecordSet& lines = data.Rows("db2");
    Currency total;
    for (size_t r = 0; r < lines.RowCount(); ++r)
        total += lines.Value(r, "Qty").AsCurrency() * lines.Value(r, price).AsCurrency();
    return total;
}

}  // namespace

TDocumentPrint Rep449Print(int32_t storeId, int32_t tStoreId, int32_t transId, bool showPurchasePrice) {
    return {.ScreenKey = "Rep449_TransferVoucher",
            .Right = TPrintRight::Shown,
            .Keys = {storeId, transId},
            .DataSets = {{"db1", StockVoucherHeaderSql(true), {4, storeId, transId, tStoreId}},
                         {"db2", StockVoucherLinesSql(), {4, storeId, transId}}},
            .Layout = showPurchasePrice ? "449" : "449-1",
            .Variables = [showPurchasePrice](const TPrintData& data) {
                // The flag is captured by value because this function outlives the call that made
                // it, inside the returned description. Lines of 3 at 2.50 and 1 at 4.00 give a
                // TotalPrice of 11.50.
                TPrintVariables variables{{"TotalPrice", report::Value::Money(LinesTotal(data, "Price"))}};
                if (showPurchasePrice)
                    variables.emplace_back("TotalPurch", report::Value::Money(LinesTotal(data, "Cost")));
                return variables;
            }};
}

bool PrintRep449(int32_t storeId, int32_t tStoreId, int32_t transId, bool showPurchasePrice) {
    return RunDocumentPrint(Rep449Print(storeId, tStoreId, transId, showPurchasePrice));
}

}  // namespace tallyra
