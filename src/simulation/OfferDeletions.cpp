// A vendor's offer deleted while a collection may hold it: the offer is no longer listed to
// be collected, and a collection that took it before makes no order from its lines.
#include "masterdata/MasterDataTestSupport.h"
#include "masterdata/VendorDatePicker.h"
#include "purchasing/Offer_Purchase_Edit.h"
#include "purchasing/Purchase_Offer_Collect.h"
#include "simulation/ShopWorld.h"

namespace tallyra::simulation {

namespace {

using ui::TUiTester;

int64_t Scalar(db::Connection& db, const std::string& sql, const db::Params& values = {}) {
    const Variant v = db.Scalar(sql, values);
    return v.IsNothing() ? 0 : v.AsInt64();
}

// The offer chosen in the collection's offers picker, its vendor chosen first; whether the
// collection gained lines.
bool AddOffer(TActor& a, db::Connection& db, TOfferPurchaseCollect& f, int32_t offer, int32_t vendor, TOutcome& out) {
    TUiTester& ui = a.session->Ui();
    const int64_t before = Count(db, "Purchase_Offer_Collect_b");
    ui.Click(f.btnAddOffer);
    if (auto* picker =
            dynamic_cast<TVendorDatePicker*>(testing::ShownForm(a.session->Module(), "SearchPurchaseOffers")))
        ui.Run([&] { picker->SetVendor(vendor); });
    ChooseInPicker(ui, "SearchPurchaseOffers", "Trans_id", offer);
    TakeMessages(ui, out);
    return Count(db, "Purchase_Offer_Collect_b") > before;
}

}  // namespace

TOutcome OfferDeletedInCollection(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    TModel& m = shop.Model();
    db::Connection& db = shop.Db();
    TUiTester& ui = a.session->Ui();
    const db::RecordSet open = db.Query(
        "Select a.Trans_id, a.Vendor_ID From Purchase_Offers_a a Where a.Deleted = 0 And a.Posted = 0 And Exists "
        "(Select 1 From Purchase_Offers_b b Where b.Trans_id = a.Trans_id) Order By a.Trans_id");
    out.text = "deletes a vendor's offer";
    if (open.Empty()) {
        out.text += ": none open";
        return out;
    }
    const size_t row = size_t(d.Below(int(open.RowCount())));
    const int32_t offer = open.Value(row, 0).AsInt(), vendor = open.Value(row, 1).AsInt();
    out.text += " " + std::to_string(offer);
    // Now and then collected first, alone, so whatever its collection orders comes of it.
    int32_t collection = 0;
    if (d.Chance(50)) {
        auto& c = a.session->Open<TOfferPurchaseCollect>();
        if (SaveNewHeader(ui, c, out, nullptr) && AddOffer(a, db, c, offer, vendor, out))
            collection = c.CurrentNumber();
        Leave(ui, c, out);
        out.text += collection ? " collected into " + std::to_string(collection) : " not collected";
    }
    if (!DeleteOnItsScreen<TOfferPurchaseEdit>(a, offer, out)) return out;
    if (Scalar(db, "Select Deleted From Purchase_Offers_a Where Trans_id = ?", {offer}) == 0) {
        out.text += ": its deletion refused";
        return out;
    }
    out.accepted = true;
    out.text += ": deleted";
    // A new collection is not offered it.
    auto& c = a.session->Open<TOfferPurchaseCollect>();
    if (SaveNewHeader(ui, c, out, nullptr) && AddOffer(a, db, c, offer, vendor, out))
        m.termBreaches.push_back(out.text + ", then collected again");
    Leave(ui, c, out);
    if (!collection) return out;
    // The collection that took it before orders nothing of it.
    auto& held = OpenOnNumber<TOfferPurchaseCollect>(a, collection, out);
    const int64_t orders = Count(db, "Purchase_a");
    if (held.CurrentNumber() == collection) {
        ui.Click(held.btnCreateOrder);
        if (ChooseInPicker(ui, "FormSelectStore", "Store_id", a.spec->store) && !ui.Dialogs().empty())
            ui.Answer(ui::mrYes);
        TakeMessages(ui, out);
    }
    Leave(ui, held, out);
    const int64_t made = Count(db, "Purchase_a") - orders;
    out.text += ", its collection ordered " + std::to_string(made);
    if (made != 0) m.termBreaches.push_back(out.text + ": a collection of a deleted offer alone made orders");
    return out;
}

}  // namespace tallyra::simulation
