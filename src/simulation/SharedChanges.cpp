// What another session changes under a screen a user holds open: a row the open form chose,
// deleted on its own screen meanwhile; a shared setting or price saved meanwhile. The model
// decides from what the users did whether each change and the save after it are taken: a
// row the saved documents name cannot be deleted; a save naming a row that is gone is
// refused with a message, nothing written; a line saved after a setting changed takes the
// setting as it stands, as the screen shows it; a store withdrawn from a clerk is refused at
// his next save; an item deleted while a line types it is refused at the line's save; an offer deleted while the list
// that converts it shows it is converted no more.
#include "inventory/Stock_In.h"
#include "masterdata/Cust_Edit.h"
#include "masterdata/Item_Edit.h"
#include "masterdata/Vendor_Edit.h"
#include "purchasing/Purchase_Invoice.h"
#include "sales/Book_Edit.h"
#include "sales/Offer_Edit.h"
#include "sales/Sales_Invoice.h"
#include "sales/Sales_Post.h"
#include "shell/StoresAllowed.h"
#include "simulation/ShopWorld.h"

namespace tallyra::simulation {

using ui::TUiTester;

namespace {

// A party the forms name by its code: a customer, or a vendor.
struct TPartyScreen {
    const char* what;  // "customer"
    const char* table;
    const char* key;
    const char* code;
    const char* name;
};
const TPartyScreen kCustomer{"customer", "Customers", "Cust_id", "Cust_Code", "Cust_name"};
const TPartyScreen kVendor{"vendor", "Vendors", "Vendor_id", "Vendor_Code", "Vendor_name"};

// The party's screen in the admin's session: a new party of that name added and saved (the
// screen gives it its number and code); its number and code, none when the screen refused it.
template <class F>
std::optional<std::pair<int32_t, std::string>> AddParty(testing::TScreenSession& admin, const TPartyScreen& p,
                                                        const std::string& name, ui::TUniEdit F::*nameBox,
                                                        ui::TUniEdit F::*englishBox, TOutcome& out) {
    TUiTester& ui = admin.Ui();
    F& f = admin.Open<F>();
    TakeMessages(ui, out);
    if (f.DataSet().State() != TDataSetState::dsInsert) ui.Click(f.btnAdd);
    Type(ui, f.*nameBox, name);
    Type(ui, f.*englishBox, name);
    ui.Click(f.btnSave);
    TakeMessages(ui, out);
    if (Editing(f.DataSet())) ui.Click(f.btnCancel);
    CloseIfShown(ui, f, out.messages);
    const db::RecordSet row = admin.Conn().Db().Query(
        std::string("Select ") + p.key + ", " + p.code + " From " + p.table + " Where " + p.name + " = ?", {name});
    if (row.Empty()) return std::nullopt;
    return std::pair{row.Value(0, 0).AsInt(), row.Value(0, 1).AsString()};
}

// The party of that number deleted on its screen in the admin's session, the question
// answered Yes; whether it is gone.
template <class F>
bool DeleteParty(testing::TScreenSession& admin, const TPartyScreen& p, int32_t key, TOutcome& out) {
    TUiTester& ui = admin.Ui();
    F& f = admin.Open<F>();
    TakeMessages(ui, out);
    if (Editing(f.DataSet())) ui.Click(f.btnCancel);
    bool found = false;
    ui.Run([&] { found = f.LocateRecord(key); });
    TakeMessages(ui, out);
    if (found) {
        ui.Click(f.btnDel);
        if (!ui.Dialogs().empty() && ui.Dialogs().back().Buttons.size() > 1) ui.Answer(ui::mrYes);
        TakeMessages(ui, out);
    }
    CloseIfShown(ui, f, out.messages);
    return admin.Conn().Db().Query(std::string("Select 1 From ") + p.table + " Where " + p.key + " = ?", {key}).Empty();
}

// A form that chooses a party by its code: the new document's screen, the party typed into
// its header; the header table whose rows name the party.
struct TChoosingForm {
    const char* what;
    const TPartyScreen* party;
    const char* header;
    std::function<TDocumentForm&(TActor&, const std::string& code, TOutcome&)> open;
};

// The new document's screen of that kind, the party's code typed into its box.
template <class F>
std::function<TDocumentForm&(TActor&, const std::string&, TOutcome&)> TypedInto(ui::TUniEdit F::*box) {
    return [box](TActor& a, const std::string& code, TOutcome& out) -> TDocumentForm& {
        TUiTester& ui = a.session->Ui();
        F& f = a.session->Open<F>();
        TakeMessages(ui, out);
        if (f.db1.State() != TDataSetState::dsInsert) ui.Click(f.btnAdd);
        TakeMessages(ui, out);
        Type(ui, f.*box, code);
        return f;
    };
}

const std::vector<TChoosingForm>& ChoosingForms() {
    static const std::vector<TChoosingForm> forms{
        {"a credit sales invoice", &kCustomer, "Trans_a", TypedInto<TSalesInvoice>(&TSalesInvoice::xCust_Code)},
        {"a sales offer", &kCustomer, "Offers_a", TypedInto<TOfferEdit>(&TOfferEdit::xCust_Code)},
        {"a booking", &kCustomer, "Trans_a", TypedInto<TBookEdit>(&TBookEdit::xCust_Code)},
        {"a purchase invoice", &kVendor, "Trans_a", TypedInto<TPurchaseInvoice>(&TPurchaseInvoice::xVendor_code)},
    };
    return forms;
}

bool HeaderSaved(TDocumentForm& f) { return !Editing(f.db1) && f.CurrentNumber() > 0; }


// On the allowed-stores screen of that session: the store given to the account (Add) or
// withdrawn from it (Del); whether the account then holds it as asked.
bool AllowStore(testing::TScreenSession& admin, int32_t account, int32_t store, bool allow, TOutcome& out) {
    TUiTester& ui = admin.Ui();
    TStoresAllowed* f = nullptr;
    ui.Run([&] {
        ShowStoresAllowed();
        f = &admin.Module().Form<TStoresAllowed>();
    });
    TakeMessages(ui, out);
    ui.Run([&] { f->db1.Locate("User_id", Variant(int(account))); });
    ui.Run([&] { (allow ? f->db2 : f->db3).Locate("Store_id", Variant(int(store))); });
    ui.Click(allow ? f->btnAdd : f->btnDel);
    TakeMessages(ui, out);
    CloseIfShown(ui, *f, out.messages);
    const bool holds = !admin.Conn()
                            .Db()
                            .Query("Select 1 From Stores_user Where User_id = ? And Store_id = ?", {account, store})
                            .Empty();
    return holds == allow;
}

}  // namespace

std::unique_ptr<testing::TScreenSession> OtherUser(TActor& a) {
    auto other = std::make_unique<testing::TScreenSession>(*a.session, false);
    const TActorSpec& reader = Actors()[kReaderActor];
    other->LoginStaff({}, reader.user, reader.name, reader.store);
    return other;
}

// A clerk's new document chooses a party another user has just added; that user deletes the
// party on its own screen while the document is open, and the clerk saves. Now and then the
// clerk saved the header before the deletion: the party is then in use and must stay. Else
// the deletion is taken and the save refused with a message, nothing written.
TOutcome RowDeletedUnderForm(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    TModel& m = shop.Model();
    db::Connection& db = shop.Db();
    const TChoosingForm& form = d.Of(ChoosingForms());
    const TPartyScreen& party = *form.party;
    const bool savedFirst = d.Chance(35);
    // The other user: the reader, a user of every store, in a session of his own.
    const std::unique_ptr<testing::TScreenSession> session = OtherUser(a);
    testing::TScreenSession& admin = *session;
    // A name no party has yet (a deleted party's may come again).
    const int64_t next =
        db.Scalar(std::string("Select Coalesce(Max(") + party.key + "), 0) + 1 From " + party.table).AsInt64();
    const std::string name =
        std::string(&party == &kCustomer ? "Walk-in " : "Supplier ") + std::to_string(next * 10 + d.Below(10));
    const auto added =
        &party == &kCustomer
            ? AddParty<TCustEdit>(admin, party, name, &TCustEdit::xCust_name, &TCustEdit::xCust_nameE, out)
            : AddParty<TVendorEdit>(admin, party, name, &TVendorEdit::xVendor_name, &TVendorEdit::xVendor_nameE, out);
    out.text = "chooses the new " + std::string(party.what) + " " + name + " on " + form.what;
    if (!added) {
        m.soundRefused.push_back("a new " + std::string(party.what) + " " + name + " was refused" +
                                 (out.messages.empty() ? "" : ": " + out.messages.back()));
        out.text += ": the new " + std::string(party.what) + " was refused";
        return out;
    }
    const int32_t key = added->first;
    const std::string code = added->second;
    TUiTester& ui = a.session->Ui();
    TDocumentForm& f = form.open(a, code, out);
    const std::string naming = std::string("Select Count(*) From ") + form.header + " Where " + party.key + " = ?";
    const auto named = [&] { return db.Scalar(naming, {key}).AsInt64(); };
    const int64_t headers = Count(db, form.header);
    if (savedFirst) {
        ui.Click(f.btnSave);
        TakeMessages(ui, out);
        const bool saved = HeaderSaved(f);
        // A header may be refused for its own reasons (a book number another invoice took):
        // the party is then named by nothing, and the step ends.
        out.text += saved ? ", saved" : ", its header refused";
        if (!saved) {
            Leave(ui, f, out);
            return out;
        }
    }
    // The other user deletes the party while the form holds it.
    const size_t seen = out.messages.size();
    const bool deleted = &party == &kCustomer ? DeleteParty<TCustEdit>(admin, party, key, out)
                                              : DeleteParty<TVendorEdit>(admin, party, key, out);
    out.text += deleted ? "; deleted meanwhile by another user" : "; its deletion by another user refused";
    const std::optional<std::string> inUse =
        savedFirst ? std::optional<std::string>(std::string("a saved ") + form.what + " names it") : std::nullopt;
    JudgeAnswer(m, "the deletion of " + std::string(party.what) + " " + code, deleted, inUse, out);
    if (!deleted && out.messages.size() == seen)
        m.rulesBroken.push_back("the deletion of " + std::string(party.what) + " " + code +
                                " was refused without a word");
    if (savedFirst) {
        out.accepted = !deleted;
        Leave(ui, f, out);
        return out;
    }
    // The save after it: refused with a message, nothing written.
    const size_t before = out.messages.size();
    ui.Click(f.btnSave);
    TakeMessages(ui, out);
    const bool saved = HeaderSaved(f);
    out.text += saved ? "; then saved" : "; then its save refused";
    if (deleted) {
        JudgeAnswer(m, form.what + std::string(" naming ") + party.what + " " + code + ", deleted meanwhile", saved,
                    "the " + std::string(party.what) + " is gone", out);
        if (!saved && out.messages.size() == before)
            m.rulesBroken.push_back(form.what + std::string(" naming a deleted ") + party.what +
                                    " was refused without a word");
        if (named() != 0 || Count(db, form.header) != headers)
            m.rulesBroken.push_back(form.what + std::string(" wrote a header naming deleted ") + party.what + " " +
                                    code);
        out.accepted = !saved;
    }
    Leave(ui, f, out);
    return out;
}

// A shared setting or price saved by another user while a screen that books with it is
// open: a clerk's credit invoice (the firm's tax saved meanwhile; each later line takes it),
// a cashier's till sale (a list price retyped on the item's screen meanwhile; each later
// line left at its price takes it). The sales book what the model figures from the setting
// as it stands when each line is saved.
TOutcome SettingChangedUnderForm(TShop& shop, TActor& a, TDraw& d) {
    if (a.spec->till != 0) {
        TActor& clerk = shop.Actor(0);
        return TillSellAtListPrice(shop, a, d, [&](TOutcome& out) {
            const TOutcome repriced = Reprice(shop, clerk, d);
            out.text += " while " + std::string(clerk.spec->name) + " " + repriced.text + ";";
            out.messages.insert(out.messages.end(), repriced.messages.begin(), repriced.messages.end());
        });
    }
    const Currency percent = *Currency::Parse(d.Of(std::vector<std::string>{"0", "5", "10", "15", "16"}));
    return SaleOnTermsWhile(shop, a, d, [&](TOutcome& out) {
        SaveTaxElsewhere(shop, a, percent);
        out.text += " the shop's tax saved as " + percent.ToString() + "% by another user meanwhile;";
    });
}

// A clerk's receiving voucher into the other of his stores, its header saved; another user
// withdraws that store from him on the allowed-stores screen, and the clerk saves a line:
// refused with a message, nothing written. The store is given back afterwards, so every
// other step finds the clerk's stores as the shop was seeded.
TOutcome StoreWithdrawnUnderForm(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    TModel& m = shop.Model();
    db::Connection& db = shop.Db();
    TUiTester& ui = a.session->Ui();
    const int32_t store = a.spec->stores.back();
    out.text = "receives into store " + std::to_string(store) + ":";
    auto& f = a.session->Open<TStockIn>();
    if (!SaveNewHeader(ui, f, out, [&] { Type(ui, f.xStore_id, std::to_string(store)); })) return out;
    const std::unique_ptr<testing::TScreenSession> admin = OtherUser(a);
    const bool withdrawn = AllowStore(*admin, a.spec->user, store, false, out);
    out.text += withdrawn ? " the store withdrawn from him meanwhile;" : " its withdrawal refused;";
    if (!withdrawn) m.soundRefused.push_back("store " + std::to_string(store) + " withdrawn from " + a.spec->name);
    const TItemChoice& i = d.Of(ItemChoices());
    const std::string qty = d.Of(std::vector<std::string>{"1", "2", "12"});
    const int64_t lines = Count(db, "Trans_b");
    const size_t seen = out.messages.size();
    const TLineSaved line = SaveNewLine(ui, db, f, i, qty, out);
    out.text += " " + Describe(i, qty) + (line.taken ? " taken" : " refused");
    JudgeAnswer(m, "a line saved into store " + std::to_string(store) + " after it was withdrawn from " + a.spec->name,
                line.taken, withdrawn ? std::optional<std::string>("the store is no longer his") : std::nullopt, out);
    if (withdrawn && !line.taken && (out.messages.size() == seen || Count(db, "Trans_b") != lines))
        m.rulesBroken.push_back(out.text + ": refused without a word, or with a line written");
    if (line.taken) m.stock[{store, i.item}] += Qty(qty) * Currency(line.factor);
    out.accepted = withdrawn && !line.taken;
    Leave(ui, f, out);
    if (withdrawn && !AllowStore(*admin, a.spec->user, store, true, out))
        m.soundRefused.push_back("store " + std::to_string(store) + " given back to " + a.spec->name);
    return out;
}

// The clerk's list of offers to convert open on one of his store's open offers; another user
// deletes the offer on its own screen meanwhile, and the clerk posts the row his list still
// shows: refused with a message, no invoice made.
TOutcome OfferDeletedUnderConversion(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    TModel& m = shop.Model();
    db::Connection& db = shop.Db();
    TUiTester& ui = a.session->Ui();
    const int32_t store = a.spec->store;
    const int32_t offer = DrawNumber(db, d,
                                     "Select Trans_id From Offers_a Where Deleted = 0 And Posted = 0 And Store_id = " +
                                         std::to_string(store) + " Order By Trans_id");
    out.text = "converts offer " + std::to_string(offer);
    if (!offer) {
        out.text += ": none open";
        return out;
    }
    // The other user works in the same store, where his offer screen finds it.
    TActor& other = shop.Actor(kReaderActor);
    if (other.spec->store != store) {
        out.text += ": nobody else works in store " + std::to_string(store);
        return out;
    }
    auto& list = a.session->Open<TSalesPost>();
    ui.Run([&] { list.OpenList(); });
    TakeMessages(ui, out);
    out.text += ", deleted meanwhile by " + std::string(other.spec->name);
    DeleteOnItsScreen<TOfferEdit>(other, offer, out);
    const bool deleted =
        db.Scalar("Select Deleted From Offers_a Where Store_id = ? And Trans_id = ?", {store, offer}).AsBool();
    if (!deleted) {
        m.soundRefused.push_back(out.text + ": the deletion of an open offer was refused");
        CloseIfShown(ui, list, out.messages);
        return out;
    }
    const int64_t headers = Count(db, "Trans_a");
    const size_t seen = out.messages.size();
    const bool listed = PostListed(ui, list.List, list.btnPost, offer, "", store, out);
    const bool converted = Count(db, "Trans_a") != headers;
    out.text += !listed ? "; no longer listed" : converted ? "; then converted" : "; then its conversion refused";
    if (converted) m.rulesBroken.push_back(out.text + ": a deleted offer became an invoice");
    if (listed && !converted && out.messages.size() == seen)
        m.rulesBroken.push_back(out.text + ": refused without a word");
    out.accepted = !converted;
    CloseIfShown(ui, list, out.messages);
    return out;
}

// A clerk types an item another user has just added into a new line of his receiving
// voucher; that user deletes the item on its screen before the line is saved. Now and then
// the clerk saved a line of it first: the item is then in use and must stay, and the next
// line is taken. Else the deletion is taken and the line's save refused with a message,
// nothing written.
TOutcome ItemDeletedUnderLine(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    TModel& m = shop.Model();
    db::Connection& db = shop.Db();
    TUiTester& ui = a.session->Ui();
    const std::unique_ptr<testing::TScreenSession> admin = OtherUser(a);
    TUiTester& other = admin->Ui();
    // A code no item has (a deleted item's may come again).
    int64_t next = Count(db, "Items") * 10 + d.Below(10);
    while (!db.Query("Select 1 From Items Where Item_id = ?", {"N" + std::to_string(next)}).Empty()) ++next;
    const std::string code = "N" + std::to_string(next);
    out.text = "types the new item " + code + " into a receiving voucher";
    auto& item = admin->Open<TItemEdit>();
    TakeMessages(other, out);
    other.Click(item.btnAdd);
    Type(other, item.edtItem_id, code);
    Type(other, item.edtName_e, "Sample " + code);
    other.SetItemIndex(item.cbUnit, 1);
    other.Change(item.cbUnit);
    // An item of the back office: the web shop does not offer it.
    other.ChooseTab(item.pc, item.tsSite);
    other.SetChecked(item.chkVisible, false);
    other.Change(item.chkVisible);
    other.Click(item.btnSave);
    TakeMessages(other, out);
    CloseIfShown(other, item, out.messages);
    if (db.Query("Select 1 From Items Where Item_id = ?", {code}).Empty()) {
        m.soundRefused.push_back("a new item " + code + " was refused" +
                                 (out.messages.empty() ? "" : ": " + out.messages.back()));
        return out;
    }
    auto& f = a.session->Open<TStockIn>();
    if (!SaveNewHeader(ui, f, out, nullptr)) return out;
    const int32_t store = StoreOf(f);
    bool inUse = false;
    if (d.Chance(35)) {
        inUse = SaveNewLine(ui, db, f, {code.c_str(), 1, 1}, "2", out).taken;
        if (inUse) m.stock[{store, code}] += Currency(2);
        out.text += inUse ? ", a line of it saved" : ", its first line refused";
    }
    ui.Click(f.btnAdd2);
    TypeCell(ui, f, "Item_id", code);
    TypeCell(ui, f, "Qty", "1");
    // The other user deletes the item while the line holds it.
    const size_t seen = out.messages.size();
    auto& screen = admin->Open<TItemEdit>();
    bool found = false;
    other.Run([&] { found = screen.LocateItem(code); });
    if (found) other.Click(screen.btnDel);
    TakeMessages(other, out);
    CloseIfShown(other, screen, out.messages);
    const bool deleted = db.Query("Select 1 From Items Where Item_id = ?", {code}).Empty();
    out.text += deleted ? "; deleted meanwhile by another user" : "; its deletion by another user refused";
    JudgeAnswer(m, "the deletion of item " + code, deleted,
                inUse ? std::optional<std::string>("a saved line names it") : std::nullopt, out);
    if (!deleted && out.messages.size() == seen)
        m.rulesBroken.push_back("the deletion of item " + code + " was refused without a word");
    const int64_t lines = Count(db, "Trans_b");
    const size_t before = out.messages.size();
    ui.Click(f.btnSave2);
    TakeMessages(ui, out);
    const bool taken = Count(db, "Trans_b") > lines;
    out.text += taken ? "; then its line saved" : "; then its line refused";
    JudgeAnswer(m, "a line of item " + code + (deleted ? ", deleted meanwhile," : "") + " saved", taken,
                deleted ? std::optional<std::string>("the item is gone") : std::nullopt, out);
    if (deleted && !taken && out.messages.size() == before)
        m.rulesBroken.push_back("a line of deleted item " + code + " was refused without a word");
    if (taken) m.stock[{store, code}] += Currency(1);
    out.accepted = deleted ? !taken : taken;
    Leave(ui, f, out);
    return out;
}

}  // namespace tallyra::simulation
