#pragma once
// The postponed purchase invoices: invoices of every store put on hold with payment method
// 1 and still owing something, either bought (type 5 with Postponed: their stock moved) or
// not yet received (type 10: no stock moved). OK releases the current one after a
// question, in one unit of work: the vendor credited with its net cost, a type-10 invoice's
// lines added to stock and made a bought invoice of the same number, the hold cleared; of
// two releases of one invoice one runs. The vendor outlay for what it still owes then opens
// and the list closes.
#include <cstdint>

#include "purchasing/PurchaseInvoiceList.h"

namespace tallyra {

class TTStock;
class Tx11AdoConnection;

class TPostPonedPurchaseForm final : public TPurchaseInvoiceList {
public:
    explicit TPostPonedPurchaseForm(TUniMainModule& module);

    void btnOkClick() override;
    // The release of the invoice as one unit; false after the refusal was shown.
    bool ReleaseInvoice(int16_t store, int16_t type, int32_t number);
};

// The command "SelectPostponedPurchaseInvoice": the Open right, then the session's list.
TPostPonedPurchaseForm& ShowPostponedPurchase();

// Moves an invoice's header, lines and paying vouchers (store, old type and number) to the new
// type and number and sets or clears its Postponed flag; inside the caller's unit.
void SetInvoiceTypeAndPostponed(Tx11AdoConnection& conn, int16_t store, int16_t oldType, int32_t oldNumber,
                                int16_t newType, int32_t newNumber, bool postponed);
// Adds (add) or takes out every live line of the invoice (store, type, number) to or from
// stock, the item ledger of its date and the delivered quantity of its purchase order;
// inside the caller's unit. False with the engine's text in its ErrorMsg at the first
// refusal (the caller's unit then undoes the lines before it).
bool AddBillToStock(TTStock& stock, int16_t store, int16_t type, int32_t number, bool add);

}  // namespace tallyra
