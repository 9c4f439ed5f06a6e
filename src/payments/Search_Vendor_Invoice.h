#pragma once
// The purchase-invoice search ("Search Vendor Bill") of the barcode labels: the current
// store's documents found by vendor, date and the vendor's own invoice number. Each
// criterion reads the list again through its window (only the rows shown are read); until
// one is given the list holds only the documents without a vendor. Browse, or Space in
// the list, shows the lines of the current document.
//
//     ShowPickerWith<TSelectVendorInvoice>(SelectVendorInvoice(), [](auto& f, ui::TModalResult r) {
//         if (r == ui::mrOk && f.Trans_id != 0) PrintLabelsOf(f.Trans_id);
//     });
#include <cstdint>

#include "masterdata/VendorDatePicker.h"

namespace tallyra {

class TUniMainModule;

class TSelectVendorInvoice : public TVendorDatePicker {
public:
    explicit TSelectVendorInvoice(TUniMainModule& module);

    // The chosen document's number after OK; 0 on an empty list.
    int32_t Trans_id = 0;

    ui::TUniLabel lblInvNo{pnlTop, "lblInvNo"};
    ui::TUniEdit xvendInvNo{pnlTop, "xvendInvNo"};
    ui::TUniButton btnbrowseInv{pnlBottom, "btnbrowseInv"};

protected:
    void CopyResult() override;
    std::vector<std::string> PickerConditions(db::Params& values) const override;

private:
    void BrowseLines();
    int64_t InvoiceCriterion() const;  // 0 for none

    int32_t store_ = 0;
};

// The session's search form, made (its list read) on first use.
TSelectVendorInvoice& SelectVendorInvoice();

}  // namespace tallyra
