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

#include "common/ListPicker.h"

namespace tallyra {

class TUniMainModule;

class TSelectVendorInvoice : public TListPickerForm {
public:
    explicit TSelectVendorInvoice(TUniMainModule& module);

    // The chosen document's number after OK; 0 on an empty list.
    int32_t Trans_id = 0;
    // The criteria: the vendor's number as text ("-1" for none), the date (0 for none).
    int32_t ChosenDate() const { return date_; }

    ui::TUniLabel lblVendor{pnlTop, "lblVendor"}, xVendorName{pnlTop, "xVendorName"}, lblDate{pnlTop, "lblDate"},
        lblInvNo{pnlTop, "lblInvNo"};
    ui::TUniEdit xVendor_Code{pnlTop, "xVendor_Code"}, xVendor_id{pnlTop, "xVendor_id"},
        xTrans_date{pnlTop, "xTrans_date"}, xvendInvNo{pnlTop, "xvendInvNo"};
    ui::TUniButton btnPickVendor{pnlTop, "btnPickVendor"}, btnPickDate{pnlTop, "btnPickDate"};
    ui::TUniButton btnbrowseInv{pnlBottom, "btnbrowseInv"};

    // The vendor or the date as its picker sets it (-1 or 0 clears it); the list is read again.
    void SetVendor(int32_t vendorId);
    void SetDate(int32_t yyyymmdd);

protected:
    void CopyResult() override;
    std::vector<std::string> PickerConditions(db::Params& values) const override;

private:
    void PickVendor();
    void PickDate();
    void BrowseLines();
    int32_t VendorCriterion() const;   // -1 for none
    int64_t InvoiceCriterion() const;  // 0 for none

    int32_t store_ = 0;
    int32_t date_ = 0;
};

// The session's search form, made (its list read) on first use.
TSelectVendorInvoice& SelectVendorInvoice();

}  // namespace tallyra
