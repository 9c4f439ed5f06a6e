#pragma once
// What the sales offer (Offer_Edit.h) and the item booking (Book_Edit.h) share: documents
// that promise a customer items at the unit's list price, before any invoice. A member of
// the document form (common/DocumentForm.h):
//  - the header: store, number, date with its calendar, the customer by code or picker
//    (active customers; the cash customer 0 is not taken), representative, remarks, items
//    cost, the header discount as a percent and an amount kept in step, extra cost and net
//    cost (Items_cost + TaxAmount + Extra_cost - Disc_a, not rounded): the tax a booking's
//    lines carry (typed by a clerk, or a web order's) is part of what the customer owes;
//  - its checks, each with the member's Fx item of the same number: 19 store, 2 date,
//    3 customer (none, unknown), 4 suspended customer, 5 suspended representative,
//    6 discount (a percent outside 0 to 100, one without items, one beyond them), 7 a
//    negative extra cost (the member's ExtraCostRefused; else it becomes 0);
//  - the lines: an item fills its default unit, the unit's Items_units.Price, quantity 1,
//    factor 1 and the customer class's discount; a unit its factor (and, from the picker,
//    its price); the discount amount and percent follow each other against the price; a
//    new price keeps the amount; checks 8 unit, 9 quantity (below minQty), 10 price,
//    6 discount; the Gross (Price - Disc_a) x Qty;
//  - the totals: Items_cost, the exact sum of Qty x (Price - Disc_a) over the lines, and
//    TaxAmount, the sum of Qty x TaxAmount, written into the header in the line's unit (an
//    offer's lines carry no tax); a saved line keeps the header's discount amount,
//    a deleted one lets it follow its percent (the member's DiscountFollowsOnDelete).
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

#include "common/DocumentForm.h"
#include "platform/rtl/Currency.h"
#include "sales/SalesDocumentForm.h"

namespace tallyra {

class TDataSetSource;
class TTStock;
class TUniMainModule;

struct TQuoteRules {
    bool ExtraCostRefused = true;         // a negative extra cost refused with 7 (else set to 0)
    bool DiscountFollowsOnDelete = true;  // a deleted line's totals move the discount amount
    Currency MinQty{};                    // a line's quantity must exceed 0 (or reach MinQty when set)
    bool PriceZeroAllowed = false;        // a price of 0 passes (a negative one never)
};

class TQuoteDocument : public TDocumentForm {
public:
    ui::TUniLabel lblStore{pnlHeader, "lblStore"}, lblNumber{pnlHeader, "lblNumber"}, lblDate{pnlHeader, "lblDate"},
        lblCust{pnlHeader, "lblCust"}, lblCustName{pnlHeader, "lblCustName"}, lblComm{pnlHeader, "lblComm"},
        lblRemarks{pnlHeader, "lblRemarks"}, lblItems_cost{pnlHeader, "lblItems_cost"}, lblDisc{pnlHeader, "lblDisc"},
        lblExtra{pnlHeader, "lblExtra"}, lblNet_cost{pnlHeader, "lblNet_cost"};
    ui::TUniEdit xStore_id{pnlHeader, "xStore_id"}, xTrans_ID{pnlHeader, "xTrans_ID"},
        xTrans_date{pnlHeader, "xTrans_date"}, xCust_Code{pnlHeader, "xCust_Code"}, xRemarks{pnlHeader, "xRemarks"},
        xItems_cost{pnlHeader, "xItems_cost"}, xDisc_b{pnlHeader, "xDisc_b"}, xDisc_a{pnlHeader, "xDisc_a"},
        xExtra_cost{pnlHeader, "xExtra_cost"}, xNet_cost{pnlHeader, "xNet_cost"};
    ui::TUniDBLookupComboBox cbStore{pnlHeader, "cbStore"}, cbComm{pnlHeader, "cbComm"};
    ui::TUniButton btnDate{pnlHeader, "btnDate"}, btnCust{pnlHeader, "btnCust"};

    // The calendar for the date, the customer picker (rights and guards first).
    void PickDate();
    void PickCustomer();

protected:
    // The header's customer columns (Cust_Code, Cust_nameA, Cust_nameE) joined to the header
    // table under alias "a"; the lines' item and unit names to the line table under "b".
    static std::string HeaderSelectOf(const std::string& table);
    static std::string LineSelectOf(const std::string& table);

    TQuoteDocument(TUniMainModule& m, std::string name, TDocumentMember member, TQuoteRules rules,
                   std::initializer_list<MsgHolderItemRec> fx);
    ~TQuoteDocument() override;

    TTStock& Stock();
    TUniMainModule& Module() { return module_; }
    int16_t HeaderStore(bool stored = false);
    TField& HeaderField(std::string_view name);
    // The grid's columns in order; readOnly ones are names and totals.
    struct TColumn {
        std::string field;
        const char *titleA, *titleE;
        int width;
        bool readOnly = false;
    };
    void AddColumns(const std::vector<TColumn>& columns);

    // The header's store, date, customer and representative (19, 2, 3, 4, 5); the figures
    // are ValidateHeader's.
    void CheckParties();

    void OpenLookups() override;
    void HeaderDefaults() override;
    void ValidateHeader() override;
    void LineDefaults() override;
    void ValidateLine() override;
    void ReverseLine() override;
    void RecalcTotals() override;
    void HeaderShown() override;
    void ItemChosen(const std::string& itemId) override;
    void UnitChosen(int16_t unitId) override;
    bool TypedItemSpace() override;
    void GetCurrentQty() override {}
    // The state the member's boxes follow (after every show).
    virtual void ShowHeaderState() {}

    TReentryGuard headerGuard_, lineGuard_;

private:
    void BuildHeader();
    void WireHeaderFields();
    void WireLineFields();
    void CustomerCodeEntered();
    void CustomerShown();
    void ItemEntered();
    void UnitEntered();
    void PriceEntered();
    void LineDiscountPercentEntered();
    // Net_cost of the header's figures: its items cost, the tax its lines carry (TaxAmount,
    // the lines' sum), its extra cost, less its discount.
    Currency HeaderNet();
    // The lines' Items_cost (the tax left out, as the grid shows each line) and their tax.
    TLineTotals LineTotals();

    TUniMainModule& module_;
    TQuoteRules rules_;
    bool deletingLine_ = false;
    TRepresentativeList reps_;
    TReentryGuard customerGuard_;
};

}  // namespace tallyra
