#include "webshop/Cart_Form.h"

#include <algorithm>

#include "common/AppLog.h"
#include "common/Messages.h"
#include "common/Registries.h"
#include "common/ShopView.h"
#include "platform/ui/FrameRegistry.h"
#include "shell/MainModule.h"
#include "webshop/CartLines.h"
#include "webshop/DynCart_unit.h"
#include "webshop/ShopCatalogue.h"

namespace tallyra {
namespace {

const TRegistrar registration([] {
    RegisterProc(
        "CartListInvoice", [] { ShowCartList(); }, TProcAudience::Shop);
});

// The checkout's command, which the order's own unit registers.
constexpr const char* kCheckoutCommand = "CartPayMentList";

}  // namespace

TCartForm::TCartForm(TUniMainModule& module) : ui::TUniForm(module, "CartForm"), module_(module) {
    SetClientSize(720, 560);
    pnlTools.Align = ui::alTop;
    pnlTools.Height = 40;
    pnlTools.Width = 720;  // the design width the close button keeps its distance to
    btnCart.SetBounds(8, 6, 140, 28);
    btnCart.Hint = "انهاء";
    btnClose.SetBounds(676, 6, 36, 28);
    btnClose.Anchors = ui::akTop | ui::akRight;
    btnClose.Hint = "خروج [ESC]";
    btnClose.Cancel = true;
    UniScrollBox1.Align = ui::alClient;
    btnCart.OnClick = [this] { btnCartClick(); };
    btnClose.OnClick = [this] { Close(); };
    Setup.Caption(*this, "عربة التسوق ", "Shopping cart ").Caption(btnCart, "اتمام الطلب", "Make Order");
    UniFormCreate();
}

void TCartForm::UniFormCreate() {
    InitUniForm(*this, Setup);
    FillCart();
}

void TCartForm::FillCart() {
    if (view_) view_->Release();
    view_ = nullptr;
    try {
        view_ = dynamic_cast<TCartLayOut*>(ui::CreateFrameByName("TCartLayOut", UniScrollBox1));
        if (!view_) return;
        view_->BuildCartView();
        view_->Align = ui::alNone;
        view_->Top = 0;
        view_->Left = 0;
    } catch (const std::exception& e) {
        // The window stays as far as it got; the reason goes to the log.
        WriteAppLogQuietly(std::string("CartForm:") + e.what());
    }
}

void TCartForm::btnCartClick() {
    if (!module_.CustomerStillLoggedIn()) {
        // A visitor logs in first; the cart stays as it is.
        if (TShopHost* host = SessionShopHost()) host->MakeCustLogin();
        return;
    }
    ConfirmCartAsShown(module_);
    CallRegisteredProc(kCheckoutCommand);
    Close();
}

void ShowCartList() { UniMainModule().Form<TCartForm>().ShowModal(); }

TCartForm* ShownCartForm(TUniMainModule& module) {
    for (ui::TUniForm* form : module.ShownForms())
        if (auto* cart = dynamic_cast<TCartForm*>(form)) return cart;
    return nullptr;
}

void ConfirmCartAsShown(TUniMainModule& module) {
    TCartList& cart = module.CartList;
    std::vector<std::string> items;
    for (const TCart& line : cart.Cart) items.push_back(line.Item_id);
    std::string refusal;
    // An item deleted or withdrawn meanwhile is named as the cart showed it.
    for (const std::string& gone : ItemsNoLongerOffered(module, items)) {
        const TCart& line =
            *std::find_if(cart.Cart.begin(), cart.Cart.end(), [&](const TCart& l) { return l.Item_id == gone; });
        const std::string name = module.BiText(line.Name_a, line.Name_e);
        const std::string shown = name.empty() ? gone : name;
        refusal += module.BiText("الصنف " + shown + " لم يعد معروضاً وتم حذفه من العربة.",
                                 shown + " is no longer offered and was taken out of your cart.") +
                   "\n";
        RemoveFromCart(cart, gone);
    }
    const TAppSetupDataRec settings = ShopSettings(module);
    // Prices, unit factors and the tax as saved now: a cart shown with others is shown again.
    // An item left without any price is not ordered at 0.
    std::vector<std::string> unpriced;
    for (TCart& line : cart.Cart)
        if (!RepriceCartLine(line, settings)) {
            unpriced.push_back(line.Item_id);
            const std::string name = module.BiText(line.Name_a, line.Name_e);
            const std::string shown = name.empty() ? line.Item_id : name;
            refusal += module.BiText("الصنف " + shown + " بلا سعر وتم حذفه من العربة.",
                                     shown + " has no price and was taken out of your cart.") +
                       "\n";
        }
    for (const std::string& item : unpriced) RemoveFromCart(cart, item);
    if (refusal.empty() && CartAsShown(cart)) return;
    if (TShopHost* host = SessionShopHost()) host->UpdateCartCaption();
    if (TCartForm* shown = ShownCartForm(module))
        shown->FillCart();
    else
        ShowCartList();
    ShowErrorAbort(refusal + module.BiText("تغيرت عربة التسوق منذ عرضها: راجعها ثم اضغط \"اتمام الطلب\" مرة أخرى.",
                                           "Your cart has changed since it was shown: check it and press \"Make "
                                           "Order\" again."));
}

}  // namespace tallyra
