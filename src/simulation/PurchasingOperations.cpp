// The purchasing chain before the invoice: price requests sent to vendors, the vendors'
// offers (typed, or importing a request), offer collections comparing them and making
// orders, offers converted into orders, purchase orders typed and converted into invoices.
// Only the last moves stock: the invoice receives each order line in whole units.
#include "masterdata/MasterDataTestSupport.h"
#include "masterdata/VendorDatePicker.h"
#include "purchasing/Offer_Purchase_Edit.h"
#include "purchasing/Purchase_Invoice.h"
#include "purchasing/Purchase_Offer_Collect.h"
#include "purchasing/Purchase_Offer_Post.h"
#include "purchasing/Purchase_Order.h"
#include "purchasing/Purchase_Order_Price_Request.h"
#include "purchasing/Purchase_Post.h"
#include "simulation/ShopWorld.h"

namespace tallyra::simulation {

namespace {

using ui::TUiTester;

// The vendor chosen in its picker (Space in the vendor box), as these screens take it: the
// general vendor 0, the suspended vendor 2 and the unknown 9 are drawn too, unless `known`.
int32_t ChooseVendor(TUiTester& ui, ui::TUniEdit& box, TDraw& d, bool known = false) {
    const int32_t vendor = known ? d.Of(std::vector<int32_t>{1, 3}) : d.Of(std::vector<int32_t>{1, 3, 3, 0, 2, 9});
    ui.Key(box, "Space");
    ChooseInPicker(ui, "FormSelectVendor", "Vendor_id", vendor);
    return vendor;
}

// One to three lines typed into a screen of whole or fractional quantities; whether any was
// taken. `more` types the line's other cells.
bool TypedLines(TShop& shop, TActor& a, TDraw& d, TDocumentForm& f, const char* table, TOutcome& out,
                const std::function<std::string()>& more = {}) {
    bool any = false;
    const int lines = 1 + d.Below(3);
    for (int l = 0; l < lines; ++l) {
        const TItemChoice& i = d.Of(ItemChoices());
        const std::string& qty = d.Of(Quantities());
        std::string extra;
        const TLineSaved line = SaveNewLine(
            a.session->Ui(), shop.Db(), f, i, qty, out,
            [&] {
                if (more) extra = more();
            },
            table);
        out.text += " " + Describe(i, qty) + extra + (line.taken ? "" : " refused") + ";";
        any = any || line.taken;
    }
    return any;
}

int64_t PurchaseInvoices(db::Connection& db) {
    return db.Scalar("Select Count(*) From Trans_a Where Trans_type = 5").AsInt64();
}

// The order converted on the order posting list; the model receives each of its lines in
// whole units of its unit, as the invoice does.
void ConvertOrder(TShop& shop, TActor& a, TDraw& d, int32_t store, int32_t order, TOutcome& out) {
    TUiTester& ui = a.session->Ui();
    db::Connection& db = shop.Db();
    auto& list = a.session->Open<TPurchasePost>();
    list.OpenLists();
    std::map<std::string, Currency> receives;
    const db::RecordSet lines =
        db.Query("Select Item_id, Qty, Unit_id From Purchase_b Where Store_id = ? And Trans_id = ? And Trans_Type = 1",
                 {store, order});
    for (size_t r = 0; r < lines.RowCount(); ++r) {
        const std::string item = lines.Value(r, 0).AsString();
        receives[item] += BoughtQuantity(lines.Value(r, 1).AsCurrency()) * UnitFactor(db, item, lines.Value(r, 2).AsInt());
    }
    const int64_t before = PurchaseInvoices(db);
    const std::string book = d.Chance(30) ? d.Of(std::vector<std::string>{"31", "31", "12a"}) : "";
    const bool listed = PostListed(ui, list.List, list.btnPost, order, book, store, out);
    const bool converted = PurchaseInvoices(db) > before;
    out.text += " order " + std::to_string(order) + (book.empty() ? "" : " book " + book) +
                (!listed     ? " not listed"
                 : converted ? " converted"
                             : " conversion refused");
    if (converted) {
        out.accepted = true;
        // The invoice is dated the day it is made, whatever the order's date.
        shop.Model().stockDate = ModelToday();
        for (const auto& [item, qty] : receives) shop.Model().stock[{store, item}] += qty;
    }
    CloseIfShown(ui, list, out.messages);
}

}  // namespace

// A purchase order of a vendor for the actor's store (now and then a forged one), dated
// across month ends, its lines at awkward costs; at times converted at once.
TOutcome PurchaseOrder(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    TUiTester& ui = a.session->Ui();
    auto& f = a.session->Open<TPurchaseOrder>();
    bool forged = false;
    const int32_t store = DrawStore(shop, a, d, forged);
    const std::string typed = TypedDate(shop, a, d, d.Of(DrawnDates()));
    int32_t vendor = 0;
    out.text = "orders for store " + std::to_string(store) + (forged ? " (forged)" : "") + " dated " + typed;
    if (!SaveNewHeader(ui, f, out, [&] {
            if (forged) Type(ui, f.xStore_id, std::to_string(store));
            Type(ui, f.xTrans_date, typed);
            vendor = ChooseVendor(ui, f.xVendor_Code, d, d.Chance(50));
        })) {
        out.text += " from vendor " + std::to_string(vendor);
        return out;
    }
    out.text += " from vendor " + std::to_string(vendor) + ":";
    const int32_t order = f.CurrentNumber(), docStore = StoreOf(f);
    out.accepted = TypedLines(shop, a, d, f, "Purchase_b", out, [&] {
        const std::string& cost = d.Of(Prices());
        if (!cost.empty()) TypeCell(ui, f, "Cost", cost);
        return cost.empty() ? std::string() : " at " + cost;
    });
    Leave(ui, f, out);
    if (out.accepted && d.Chance(30)) ConvertOrder(shop, a, d, docStore, order, out);
    return out;
}

// One of the store's open orders converted into an invoice.
TOutcome OrderConversion(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    const int32_t order = DrawFromList<TPurchasePost>(a, d, out, &TPurchasePost::OpenLists);
    out.text = "converts";
    if (!order) {
        out.text += ": no open order";
        return out;
    }
    ConvertOrder(shop, a, d, a.spec->store, order, out);
    return out;
}

// A price request of the actor's store: its items and one or two vendors asked.
TOutcome PriceRequest(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    TUiTester& ui = a.session->Ui();
    auto& f = a.session->Open<TPurchaseOrderPriceRequest>();
    const std::string typed = TypedDate(shop, a, d, d.Of(DrawnDates()));
    out.text = "asks prices dated " + typed + ":";
    if (!SaveNewHeader(ui, f, out, [&] { Type(ui, f.xTrans_date, typed); })) return out;
    out.accepted = TypedLines(shop, a, d, f, "Purchase_b_REQ", out);
    const int vendors = d.Below(3);
    for (int v = 0; v < vendors; ++v) {
        const int32_t vendor = d.Of(std::vector<int32_t>{1, 3, 3, 0, 2, 9});
        ui.Click(f.btnAdd3);
        // The vendor row's own picker: Space in its grid.
        ui.Key(f.G3, "Space");
        ChooseInPicker(ui, "FormSelectVendor", "Vendor_id", vendor);
        ui.Click(f.btnSave3);
        TakeMessages(ui, out);
        const bool saved = !Editing(f.db3);
        if (Editing(f.db3)) ui.Click(f.btnCancel3);
        TakeMessages(ui, out);
        out.text += " vendor " + std::to_string(vendor) + (saved ? "" : " refused") + ";";
    }
    Leave(ui, f, out);
    return out;
}

// A vendor's offer: its lines typed with bonus, cost and discount, or a price request
// imported; a header discount and extra cost now and then.
TOutcome VendorOffer(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    TUiTester& ui = a.session->Ui();
    auto& f = a.session->Open<TOfferPurchaseEdit>();
    const std::string typed = TypedDate(shop, a, d, d.Of(DrawnDates()));
    int32_t vendor = 0;
    out.text = "takes an offer dated " + typed;
    if (!SaveNewHeader(ui, f, out, [&] {
            Type(ui, f.xTrans_date, typed);
            vendor = ChooseVendor(ui, f.xVendor_Code, d);
        })) {
        out.text += " from vendor " + std::to_string(vendor);
        return out;
    }
    out.text += " from vendor " + std::to_string(vendor) + ":";
    db::Connection& db = shop.Db();
    const int32_t request =
        DrawNumber(db, d, "Select Trans_id From Purchase_a_REQ Where Deleted = 0 Order By Trans_id");
    if (request && d.Chance(40)) {
        const int64_t before = Count(db, "Purchase_Offers_b");
        ui.Click(f.btnImport);
        ChooseInPicker(ui, "SearchPurchaseOffersRequest", "Trans_id", request);
        TakeMessages(ui, out);
        out.accepted = Count(db, "Purchase_Offers_b") > before;
        out.text += " imports request " + std::to_string(request) + (out.accepted ? ";" : " refused;");
    } else {
        out.accepted = TypedLines(shop, a, d, f, "Purchase_Offers_b", out, [&] {
            std::string cost = d.Of(Prices());
            if (cost.empty()) cost = "4";
            const std::string bonus = d.Chance(25) ? d.Of(std::vector<std::string>{"1", "0.5", "-1"}) : "";
            const std::string disc = d.Chance(25) ? d.Of(std::vector<std::string>{"0.0001", "1", "3.3333"}) : "";
            TypeCell(ui, f, "Cost", cost);
            if (!bonus.empty()) TypeCell(ui, f, "Bonus_Qty", bonus);
            if (!disc.empty()) TypeCell(ui, f, "Disc_a", disc);
            return " at " + cost + (bonus.empty() ? "" : " +" + bonus) + (disc.empty() ? "" : " less " + disc);
        });
    }
    if (out.accepted && d.Chance(30)) {
        const std::string extra = d.Of(std::vector<std::string>{"5", "0.0001", "-2"});
        Type(ui, f.xExtra_cost, extra);
        ui.Click(f.btnSave);
        TakeMessages(ui, out);
        out.text += " extra cost " + extra + (Editing(f.db1) ? " refused" : "") + ";";
    }
    Leave(ui, f, out);
    return out;
}

// One of the open vendor offers converted into an order of a store the actor uses.
TOutcome OfferToOrder(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    TUiTester& ui = a.session->Ui();
    auto& list = a.session->Open<TPurchaseOfferPosttoOrder>();
    list.OpenLists();
    const int32_t offer = DrawListed(list.List, d);
    const int32_t store = d.Of(a.spec->stores);
    out.text = "converts vendor offer " + std::to_string(offer) + " into an order of store " + std::to_string(store);
    if (offer) {
        const int64_t before = Count(shop.Db(), "Purchase_a");
        PostListed(ui, list.List, list.btnPost, offer, "", store, out);
        out.accepted = Count(shop.Db(), "Purchase_a") > before;
        if (!out.accepted) out.text += " refused";
    }
    CloseIfShown(ui, list, out.messages);
    return out;
}

// An offer collection: one or two open offers added, at times the dearer lines dropped and
// the orders made for a store the actor uses.
TOutcome OfferCollection(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    TUiTester& ui = a.session->Ui();
    db::Connection& db = shop.Db();
    auto& f = a.session->Open<TOfferPurchaseCollect>();
    out.text = "collects offers:";
    if (!SaveNewHeader(ui, f, out, nullptr)) return out;
    const int offers = 1 + d.Below(2);
    for (int o = 0; o < offers; ++o) {
        const db::RecordSet open = db.Query(
            "Select Trans_id, Vendor_ID From Purchase_Offers_a Where Deleted = 0 And Posted = 0 Order By Trans_id");
        if (open.Empty()) break;
        const size_t row = size_t(d.Below(int(open.RowCount())));
        const int32_t offer = open.Value(row, 0).AsInt();
        const int64_t before = Count(db, "Purchase_Offer_Collect_b");
        ui.Click(f.btnAddOffer);
        // The offers picker lists a vendor's offers: the offer's vendor chosen first.
        if (auto* picker =
                dynamic_cast<TVendorDatePicker*>(testing::ShownForm(a.session->Module(), "SearchPurchaseOffers")))
            ui.Run([&] { picker->SetVendor(open.Value(row, 1).AsInt()); });
        ChooseInPicker(ui, "SearchPurchaseOffers", "Trans_id", offer);
        TakeMessages(ui, out);
        const bool added = Count(db, "Purchase_Offer_Collect_b") > before;
        out.text += " offer " + std::to_string(offer) + (added ? "" : " refused") + ";";
        out.accepted = out.accepted || added;
    }
    if (out.accepted && d.Chance(40)) {
        ui.Click(f.btnDeleteHighest);
        TakeMessages(ui, out);
        out.text += " dearer lines dropped;";
    }
    if (out.accepted && d.Chance(50)) {
        const int32_t store = d.Of(a.spec->stores);
        const int64_t before = Count(db, "Purchase_a");
        ui.Click(f.btnCreateOrder);
        if (ChooseInPicker(ui, "FormSelectStore", "Store_id", store) && !ui.Dialogs().empty()) ui.Answer(ui::mrYes);
        TakeMessages(ui, out);
        const int64_t made = Count(db, "Purchase_a") - before;
        out.text += " " + std::to_string(made) + " order(s) made for store " + std::to_string(store) + ";";
    }
    Leave(ui, f, out);
    return out;
}

}  // namespace tallyra::simulation
