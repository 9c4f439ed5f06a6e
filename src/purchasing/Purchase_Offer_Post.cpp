// The conversion of a vendor offer into a purchase order: the list of open offers, the
// question and the store, and the conversion's one unit of work.
#include "purchasing/Purchase_Offer_Post.h"

#include <stdexcept>

#include "common/DateTexts.h"
#include "common/Messages.h"
#include "common/Registries.h"
#include "common/TreesAndLists.h"
#include "common/UserRights.h"
#include "common/WriteRights.h"
#include "engine/Stock.h"
#include "lib/TextUtils.h"
#include "masterdata/Select_Store.h"
#include "platform/db/Conflict.h"
#include "platform/rtl/Abort.h"
#include "platform/rtl/BiTextError.h"
#include "platform/rtl/Text.h"
#include "platform/ui/Dialogs.h"
#include "purchasing/PurchaseOfferOrders.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

// Runs during static initialization, so the screen and its command are registered before main
// starts. The screen key "Purchase_Offer_Post" is repeated in the right checks of this file and
// has to stay the same in all of them. The branch check belongs to the command alone: code that
// calls PurchaseOfferPosttoOrder directly does not pass through it.
const TRegistrar registration([] {
    RegisterScreen("Purchase_Offer_Post", "Convert purchase offer to purchase order", "تحويل عرض سعر الى طلب شراء");
    RegisterProc("PurchOfferPosttoOrder", [] {
        if (CheckBranchSelected()) PurchaseOfferPosttoOrder();
    });
});

// Puts the number in place of every "@" of a message: offer 12 turns "Will post offer no. (@)"
// into "Will post offer no. (12)".
std::string WithNumber(const std::string& text, int32_t number) {
    return ReplaceWithFlags(text, "@", std::to_string(number), rfReplaceAll);
}

}  // namespace

TPurchaseOfferPosttoOrder::TPurchaseOfferPosttoOrder(TUniMainModule& module)
    : TPurchaseSourceList(module, "PurchaseOfferPosttoOrder"),
      FX("FX",
         {
             {1, "تم تحويل عرض السعر الى طلب الشراء رقم (@)", "Purchase offer posted to purchase order no. (@)"},
             {3, "سيتم تحويل عرض السعر رقم (@) الى طلب شراء", "Will post offer no. (@) to a purchase order"},
         }),
      module_(module) {
    G.OnDblClick = [this] { btnPostClick(); };
    InitList({"تحويل عرض سعر الى طلب شراء", "Convert purchase offer to purchase order", "رقم العرض", "Offer no.",
              "تحويل الى طلب شراء", "Convert To Purchase order", 190},
             FX, "TransDate");
}

void TPurchaseOfferPosttoOrder::OpenLists() {
    // Remembered before the list is reopened so the user keeps the same row; 0 stands for a closed
    // or empty list.
    const int32_t current = List.Active() && List.RecordCount() > 0 ? List.Current("Trans_id").AsInt() : 0;
    try {
        // The inner join leaves out an offer whose vendor has no row in Vendors.
        List.Open(
            module_.Conn.Db(),
            "Select a.Trans_id, a.Trans_date, a.Vendor_ID, v.Vendor_name, v.Vendor_nameE From Purchase_Offers_a a "
            "Inner Join Vendors v On v.Vendor_id = a.Vendor_ID Where a.Deleted = 0 And a.Posted = 0",
            {}, "a.Trans_id");
        // When the remembered offer is no longer listed, for instance because it was just
        // converted, the first row becomes current, or -1 if the list is empty.
        if (current == 0 || List.Locate("Trans_id", current) < 0) List.SetCurrentRow(List.RecordCount() > 0 ? 0 : -1);
    } catch (const db::DbError&) {
        List.Close();  // the list stays empty; opening it again shows the offers
    }
}

void TPurchaseOfferPosttoOrder::btnPostClick() {
    RequireConversionRight("Purchase_Offer_Post");
    if (!List.Active() || List.RecordCount() == 0) return;
    const int32_t offer = List.Current("Trans_id").AsInt();
    // An offer without lines ends here silently, before any question is asked.
    if (offer == 0 || module_.Conn.DCount("Purchase_Offers_b", "Trans_id = ?", {offer}) == 0) return;
    // The rest runs in nested callbacks. The offer number is captured by value, so the offer
    // converted is the one named in the question even if the list's current row changes meanwhile.
    ui::MessageDlg(WithNumber(FX.GetItem(3), offer), ui::mtConfirmation, {ui::mrYes, ui::mrNo},
                   [this, offer](ui::TModalResult r) {
                       if (r != ui::mrYes) return;
                       // The order goes into one of the user's stores.
                       ShowSelectUserStore(
                           [this, offer](TUniFormSelectStore& picker, ui::TModalResult answer) {
                               if (answer != ui::mrOk || picker.SelectedStoreId == 0) return;
                               const int32_t order = PostOfferToOrder(offer, picker.SelectedStoreId);
                               // PostOfferToOrder has already dealt with the refusal, so neither a
                               // success message nor a reload follows.
                               if (order == 0) return;
                               ShowMsg(this, WithNumber(FX.GetItem(1), order));
                               OpenLists();
                           },
                           CurrentSessionUser() ? CurrentSessionUser()->UserInfo.User_ID : 0);
                   });
}

// Turns the expected refusals into a result of 0: a silent abort shows nothing, a bilingual error
// and a concurrency conflict show their text in the session's language. Other database errors are
// rethrown, and the missing stock engine is raised outside the try, so both reach the caller.
int32_t TPurchaseOfferPosttoOrder::PostOfferToOrder(int32_t offer, int32_t store) {
    if (!module_.Stock) throw std::logic_error(Name() + ": the session has no stock engine");
    try {
        // Asked again: the question and the store's picker may have stood open meanwhile.
        RequireConversionRight("Purchase_Offer_Post");
        return ConvertOfferToOrder(module_.Conn, *module_.Stock, offer, store,
                                   CurrentSessionUser() ? CurrentSessionUser()->UserInfo.User_ID : 0);
    } catch (const SilentAbort&) {
        return 0;
    } catch (const TBiTextError& e) {
        ShowMsg(this, e.Text(RTL()));
        return 0;
    } catch (const db::DbError& e) {
        // Another session's unit in the way: try again.
        if (!db::IsConcurrencyConflict(e)) throw;
        ShowMsg(this, db::ConcurrencyConflictText(RTL()));
        return 0;
    }
}

TPurchaseOfferPosttoOrder& PurchaseOfferPosttoOrder() {
    // Checked before the form is fetched, so a refusal that throws leaves no screen opened. The
    // list is then read before the form is shown.
    CheckOpenPermission("Purchase_Offer_Post");
    TPurchaseOfferPosttoOrder& form = UniMainModule().Form<TPurchaseOfferPosttoOrder>();
    form.OpenLists();
    form.Show();
    return form;
}

}  // namespace tallyra
