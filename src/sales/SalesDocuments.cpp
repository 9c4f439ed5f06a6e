/*
 * Gives sales screens their next invoice number, line tax, header lock and line totals, mostly by
 * handing the caller's connection to shared engine helpers. Only the numbering and the tax are
 * worked out here.
 */
#include "sales/SalesDocuments.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "common/RowClaim.h"
#include "common/TypedItem.h"
#include "engine/CashLedgerss.h"
#include "engine/DocumentLines.h"
#include "engine/SaleTerms.h"
#include "lib/Tx11AdoConnection.h"
#include "platform/db/Connection.h"

namespace tallyra {

int32_t NextSalesInvoiceNumber(Tx11AdoConnection& conn) {
    const Variant next = conn.GetNextID("Trans_a", "Trans_ID", "Trans_type = 7", {});
    // Held in 64 bits so that stepping past the largest 32-bit number reaches the check below
    // instead of wrapping.
    int64_t number = next.IsNothing() ? 1 : std::max<int64_t>(int64_t(next.AsFloat()), 1);
    // The postponed invoices (type 11) share the sequence: their numbers are skipped, in
    // one read of the ones at or above the candidate.
    const db::RecordSet held = conn.Db().Query(
        "Select Trans_ID From Trans_a Where Trans_type = 11 And Trans_ID >= ? Order By Trans_ID", {number});
    // The ascending order lets one pass find the first gap: from 42 with 42, 43 and 45 held, it
    // steps to 44 and stops at 45. A number held twice, in two stores, is below the candidate the
    // second time and changes nothing.
    for (size_t r = 0; r < held.RowCount(); ++r) {
        const int64_t taken = held.Value(r, 0).AsInt64();
        if (taken > number) break;
        if (taken == number) ++number;
    }
    if (number > INT32_MAX) throw std::overflow_error("No sales invoice number is left");
    return int32_t(number);
}

Currency CustomerClassDiscount(Tx11AdoConnection& conn, int32_t custId) { return ReadClassDiscount(conn.Db(), custId); }

TLineTax LineTax(Tx11AdoConnection& conn, std::string_view itemId, Currency price, double percent) {
    const std::optional<TSaleTerms> terms = ReadSaleTerms(conn, itemId);
    // An item for which no terms are found is taxed as one without VAT.
    return LineTax(terms && terms->hasVat, price, percent);
}

TLineTax LineTax(bool hasVat, Currency price, double percent) {
    if (!hasVat) return {};
    // Left unrounded: 0.35 at 15 percent gives 0.0525.
    return {price.ToDouble() * percent / 100.0, percent};
}

bool LockSalesDocument(db::Connection& db, int16_t storeId, int16_t transType, int32_t transId) {
    // The number of rows claimed doubles as the existence test.
    return ClaimRows(db, "Trans_a", "Store_id = ? And Trans_type = ? And Trans_ID = ?",
                     {int(storeId), int(transType), transId}) > 0;
}

TSalesTotals SalesLineTotals(db::Connection& db, int16_t storeId, int16_t transType, int32_t transId) {
    return DocumentLineTotals(db, storeId, transType, transId, TLineAmount::Price);
}

TSalesTotals SalesLineTotals(db::Connection& db, int16_t storeId, int16_t transType, int32_t transId,
                             const TLineTotalsOf& of) {
    return DocumentLineTotals(db, storeId, transType, transId, of);
}

}  // namespace tallyra
