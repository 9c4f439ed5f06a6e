#include "webshop/Cart_Form.h"

#include "common/AppLog.h"
#include "common/Messages.h"
#include "common/Registries.h"
#include "common/ShopView.h"
#include "platform/ui/FrameRegistry.h"
#include "shell/MainModule.h"
#include "webshop/DynCart_unit.h"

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
    if (!module_.CustomerLoggedIn()) {
        // A visitor logs in first; the cart stays as it is.
        if (TShopHost* host = SessionShopHost()) host->MakeCustLogin();
        return;
    }
    CallRegisteredProc(kCheckoutCommand);
    Close();
}

void ShowCartList() { UniMainModule().Form<TCartForm>().ShowModal(); }

}  // namespace tallyra
