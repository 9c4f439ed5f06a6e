#include "common/ShopView.h"

#include "platform/ui/Session.h"

namespace tallyra {

TShopHost* SessionShopHost() {
    ui::TUniSession* session = ui::CurrentSession();
    if (!session) return nullptr;
    if (auto* host = dynamic_cast<TShopHost*>(session->MainForm())) return host;
    // A page opened as an ordinary form (screen tests) hosts the shop as well.
    for (ui::TUniForm* form : session->ShownForms())
        if (auto* host = dynamic_cast<TShopHost*>(form)) return host;
    return nullptr;
}

}  // namespace tallyra
