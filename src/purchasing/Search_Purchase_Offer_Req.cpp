/*
 * Lets the user pick an open request for purchase offers, narrowed by vendor and date. RequestSpec
 * supplies the query, PickerConditions the criteria and CopyResult the chosen number. Unlike a
 * picker that demands a criterion, it lists every open request when neither is given.
 */
#include "purchasing/Search_Purchase_Offer_Req.h"

#include "shell/MainModule.h"

namespace tallyra {

namespace {

TListPickerSpec RequestSpec() {
    TListPickerSpec spec;
    spec.CaptionA = "بحث طلب عرض سعر";
    spec.CaptionE = "Search purchase offer request";
    spec.Select =
        "Select r.Store_id, r.Trans_id, r.Trans_date, r.Remarks, r.User_id, r.Deleted, r.Posted "
        "From Purchase_a_REQ r";
    spec.KeyColumn = "r.Trans_id";
    spec.DefaultOrder = "r.Trans_id";
    spec.Columns = {{"Trans_id", "رقم الطلب", "Offer  Req. no.", 100}, {"Trans_datestr", "التاريخ", "Date", 110}};
    spec.Sort = false;
    spec.EmptyMessage = false;
    spec.EmptyCloses = false;
    return spec;
}

}  // namespace

TSearchPurchaseOffersRequest::TSearchPurchaseOffersRequest(TUniMainModule& module)
    : TVendorDatePicker(module, "SearchPurchaseOffersRequest", RequestSpec()) {
    PlaceCriteria(520, 440);
    Setup.ApplyLanguage(RTL());
}

void TSearchPurchaseOffersRequest::CopyResult() { Trans_id = List.Current("Trans_id").AsInt(); }

std::vector<std::string> TSearchPurchaseOffersRequest::PickerConditions(db::Params& values) const {
    std::vector<std::string> conditions{"r.Deleted = 0", "r.Posted = 0"};
    // One request can name several vendors in a table of its own. Exists tests for the vendor
    // without joining, so a request stays one row however many vendor rows match. Vendor 0 counts
    // as a choice; a negative value adds no condition.
    if (VendorCriterion() >= 0) {
        conditions.push_back(
            "Exists (Select 1 From Purchase_Offers_Vend_Req v Where v.Trans_id = r.Trans_id And v.Vendor_id = ?)");
        values.push_back(VendorCriterion());
    }
    // A date of 0 means none was chosen. The date is pushed after the vendor, matching the order
    // of the question marks.
    if (ChosenDate() != 0) {
        conditions.push_back("r.Trans_date = ?");
        values.push_back(ChosenDate());
    }
    return conditions;
}

void ShowSearchPurchaseOffersRequest(TSearchRequestCallback callback) {
    auto& picker = UniMainModule().Form<TSearchPurchaseOffersRequest>();
    // Clears the number left by an earlier use of the session's form.
    picker.Trans_id = 0;
    ShowPickerWith<TSearchPurchaseOffersRequest>(picker, std::move(callback));
}

}  // namespace tallyra
