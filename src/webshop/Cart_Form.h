#pragma once
// The cart window: the session cart's lines on a "TCartLayOut" frame, with "Make Order",
// which goes on to the checkout for a logged-in customer (a visitor is asked to log in
// first), and "Close". The main form's cart button opens it through the command
// "CartListInvoice".
#include "common/FormSetup.h"
#include "platform/ui/Form.h"
#include "platform/ui/Widgets.h"

namespace tallyra {

class TUniMainModule;
class TCartLayOut;

class TCartForm : public ui::TUniForm {
public:
    explicit TCartForm(TUniMainModule& module);

    // Builds the view of the cart afresh in the scroll box.
    void FillCart();
    // The view now shown; null when it could not be built.
    TCartLayOut* View() const { return view_; }

    ui::TUniPanel pnlTools{*this, "pnlTools"};
    ui::TUniButton btnCart{pnlTools, "btnCart"};
    ui::TUniButton btnClose{pnlTools, "btnClose"};
    ui::TUniScrollBox UniScrollBox1{*this, "UniScrollBox1"};

private:
    void UniFormCreate();
    void btnCartClick();

    TUniMainModule& module_;
    TFormSetup Setup{*this};
    TCartLayOut* view_ = nullptr;
};

// The command "CartListInvoice": the session's cart window, shown modally.
void ShowCartList();
// The session's cart window while it is shown; null when it is not.
TCartForm* ShownCartForm(TUniMainModule& module);

// What an order may take: the cart as the cart window last showed it. The lines whose items
// the shop no longer offers leave the cart, and every line takes its tax by the shop's
// settings as saved now (another session or server may have changed them since the cart was
// shown). When the cart is then not what was shown, the cart window shows it as it now
// stands and the order is refused with what changed (the message, then the silent abort).
void ConfirmCartAsShown(TUniMainModule& module);

}  // namespace tallyra
