/*
 * Lets the user pick an open purchase offer by vendor and date. OfferSpec supplies the fixed query
 * and columns, PickerConditions adds the criteria to it, and CopyResult keeps the chosen number in
 * Trans_id for the callback.
 */
#include "purchasing/Search_Purchase_Offer.h"

#include "common/Messages.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

TListPickerSpec OfferSpec() {
    TListPickerSpec spec;
    spec.CaptionA = "بحث عرض سعر مشتريات";
    spec.CaptionE = "Search purchase Offer";
    // The vendor name column follows the session's language but is always returned as VendorName,
    // so the column list below fits both. The inner join drops an offer whose vendor has no row in
    // Vendors.
    spec.Select = std::string("Select a.Trans_id, a.Trans_date, a.Vendor_ID, v.") +
                  (IsArabicSession() ? "Vendor_name" : "Vendor_nameE") +
                  " As VendorName From Purchase_Offers_a a Inner Join Vendors v On v.Vendor_id = a.Vendor_ID";
    spec.KeyColumn = "a.Trans_id";
    spec.DefaultOrder = "a.Trans_id";
    spec.Columns = {{"Trans_id", "رقم العرض", "Offer no.", 90},
                    {"Trans_datestr", "التاريخ", "Date", 100},
                    {"VendorName", "المورد", "Vendor", 260}};
    spec.Sort = false;
    spec.EmptyMessage = false;
    spec.EmptyCloses = false;
    return spec;
}

}  // namespace

TSearchPurchaseOffers::TSearchPurchaseOffers(TUniMainModule& module)
    : TVendorDatePicker(module, "SearchPurchaseOffers", OfferSpec()) {
    PlaceCriteria(560, 440);
    Setup.ApplyLanguage(RTL());
}

void TSearchPurchaseOffers::CopyResult() { Trans_id = List.Current("Trans_id").AsInt(); }

// Each value is pushed together with its condition, because the question marks are filled in
// order. Vendor 7 without a date gives "a.Vendor_ID = ?" with the single value 7; a negative
// vendor criterion means none was chosen.
std::vector<std::string> TSearchPurchaseOffers::PickerConditions(db::Params& values) const {
    std::vector<std::string> conditions{"a.Deleted = 0", "a.Posted = 0"};
    const int32_t vendor = VendorCriterion();
    if (vendor >= 0) {
        conditions.push_back("a.Vendor_ID = ?");
        values.push_back(vendor);
    } else {
        // No vendor: a date lists every vendor's offers of it; without one, nothing.
        conditions.push_back(ChosenDate() != 0 ? "a.Vendor_ID >= 0" : "a.Vendor_ID < 0");
    }
    if (ChosenDate() != 0) {
        conditions.push_back("a.Trans_date = ?");
        values.push_back(ChosenDate());
    }
    return conditions;
}

void ShowSearchPurchaseOffers(TSearchOffersCallback callback) {
    auto& picker = UniMainModule().Form<TSearchPurchaseOffers>();
    // The form is shared within the session, so the number from an earlier pick is cleared first.
    picker.Trans_id = 0;
    ShowPickerWith<TSearchPurchaseOffers>(picker, std::move(callback));
}

}  // namespace tallyra
