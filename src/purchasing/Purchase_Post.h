#pragma once
// The conversion of purchase orders into invoices: the current store's open orders; Post
// asks, asks for the book number, and turns the current order into a purchase invoice
// (type 5, numbered as the invoice screen numbers them) in one unit of work: the order
// claimed (open, not deleted: of two conversions one wins), the invoice's header and lines
// written at today's unit costs, every line added to stock and the item ledger, the order
// marked posted with its invoice, the vendor credited with the net cost. A refusal anywhere
// leaves nothing of it. Deleting the invoice reopens the order (Purchase_Invoice.h).
#include <cstdint>

#include "lib/Tx60MsgHolder.h"
#include "purchasing/PurchaseSourceList.h"

namespace tallyra {

class TUniMainModule;

// List: the open orders of the current store.
class TPurchasePost final : public TPurchaseSourceList {
public:
    explicit TPurchasePost(TUniMainModule& module);

    Tx60MsgHolder Fx;

    // Reads the store's open orders again (the list follows conversions and deletions).
    void OpenLists() override;
    // Post: the question, the book number, then the conversion of the current order.
    void btnPostClick() override;
    // The conversion of the order with the book number as one unit; the new invoice's
    // number, or 0 after the refusal was shown. A book number below 1 is none (0).
    int32_t ConvertOrder(int32_t order, int32_t book);

private:
    [[noreturn]] void Refuse(int fx, const std::string& with = {});
    TUniMainModule& module_;
};

// The command "PurchasePost": the session's screen (it tests no right of its own).
TPurchasePost& PurchasePost();

// The book number as the prompt's text gives it: a whole number, else 0.
int32_t BookNumberOfText(const std::string& text);

}  // namespace tallyra
