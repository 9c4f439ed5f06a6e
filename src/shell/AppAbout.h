#pragma once
// The About box: the product's name, logo and version (the schema's version text).
#include "common/FormSetup.h"
#include "platform/ui/Form.h"
#include "platform/ui/Widgets.h"

namespace tallyra {

class TAppAbout : public ui::TUniForm {
public:
    explicit TAppAbout(ui::TUniSession& session);

    ui::TUniPanel pnlCaption{*this, "pnlCaption"};
    ui::TUniImage Logo{*this, "Logo"};
    ui::TUniLabel xappName{*this, "xappName"};
    ui::TUniLabel LVer{*this, "LVer"};
    ui::TUniLabel lblInfo{*this, "lblInfo"};
    ui::TUniButton btnOk{*this, "btnOk"};

private:
    TFormSetup Setup{*this};
};

// Shows the About box modally.
void ShowAppAbout();

}  // namespace tallyra
