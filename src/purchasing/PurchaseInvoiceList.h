#pragma once
// The lists of purchase invoices that still owe their vendor something, over all stores:
// the postponed ones (Search_Post_purch_inv.h) and the unpaid ones
// (Search_Not_Paied_purch_inv.h) are members of this one list. It shows the invoices of
// its condition, narrowed to one vendor and one date: a vendor alone, both, none, or a
// date alone (then only invoices of a specific vendor, above 0). Space in the grid and
// Browse show the current invoice's lines; Enter and a double click are OK, Esc closes.
#include <cstdint>
#include <string>

#include "common/FormSetup.h"
#include "common/QueryWindowSource.h"
#include "lib/Tx60MsgHolder.h"
#include "platform/rtl/Currency.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Widgets.h"

namespace tallyra {

class TUniMainModule;

class TPurchaseInvoiceList : public ui::TUniForm {
public:
    TQueryWindowSource List;
    ui::TUniPanel pnlFilter{*this, "pnlFilter"};
    ui::TUniLabel lblVendor{pnlFilter, "lblVendor"}, xVendorName{pnlFilter, "xVendorName"},
        lblDate{pnlFilter, "lblDate"};
    ui::TUniEdit xVendor_id{pnlFilter, "xVendor_id"}, xVendor_Code{pnlFilter, "xVendor_Code"},
        xTrans_date{pnlFilter, "xTrans_date"};
    ui::TUniButton btnPickVendor{pnlFilter, "btnPickVendor"}, btnPickDate{pnlFilter, "btnPickDate"};
    ui::TUniPanel pnlTools{*this, "pnlTools"};
    ui::TUniButton btnOk{pnlTools, "btnOk"}, btnCancel{pnlTools, "btnCancel"}, btnbrowseInv{pnlTools, "btnbrowseInv"};
    ui::TUniDBGrid G{*this, "G"};
    Tx60MsgHolder Fx;

    // The filter's vendor (-1: none; 0 is the general vendor) and date (0: none); each
    // change shows the list again.
    void SetVendor(int32_t vendorId);
    void SetDate(int32_t yyyymmdd);
    int32_t Vendor() const;
    int32_t Date() const { return date_; }
    // Reads the list again with the filter (its failure is shown with the form's name).
    void OpenList();
    // The current invoice's lines, read only.
    void BrowseLines();
    // OK: the member's action on the current invoice.
    virtual void btnOkClick() = 0;

protected:
    // where: the list's condition on the invoices (alias a), without the filter.
    TPurchaseInvoiceList(TUniMainModule& module, std::string name, std::string where,
                         std::initializer_list<MsgHolderItemRec> fx);
    // Last in the member's constructor, after its own controls and texts: the form's
    // direction and texts, then the list.
    void InitList();
    // The current row's invoice; false when the list has none.
    struct TListedInvoice {
        int16_t type = 0, store = 0, vendor = 0;
        int32_t number = 0;
        Currency due;
    };
    bool CurrentInvoice(TListedInvoice& invoice) const;
    TUniMainModule& Module() { return module_; }
    TFormSetup Setup{*this};

private:
    void PickVendor();
    void PickDate();

    TUniMainModule& module_;
    std::string where_;
    int32_t date_ = 0;
};

}  // namespace tallyra
