#pragma once
// The zone-and-city picker: the areas' tree; OK hands back the selected area when the
// caller's flags allow it (bit 0). Staff screens and the web shop's registration use it.
#include <cstdint>
#include <functional>

#include "common/FormSetup.h"
#include "lib/Tx60MsgHolder.h"
#include "platform/ui/Form.h"
#include "platform/ui/Tree.h"
#include "platform/ui/Widgets.h"

namespace tallyra {

class TUniMainModule;

class TUniFormSelectArea : public ui::TUniForm {
public:
    explicit TUniFormSelectArea(TUniMainModule& module);

    int16_t Area_id = 0;
    int16_t Parent_id = 0;
    uint8_t Flags = 0;

    ui::TUniTreeView Tree{*this, "Tree"};
    ui::TUniPanel pnlBottom{*this, "pnlBottom"};
    ui::TUniButton btnFind{pnlBottom, "btnFind"};
    ui::TUniButton btnOk{pnlBottom, "btnOk"};
    ui::TUniButton btnCancel{pnlBottom, "btnCancel"};
    Tx60MsgHolder Fx{"Fx",
                     {
                         {3, "الاسم", "Name"},
                         {4, "لاتوجد بيانات تماثل هذا الإسم.", "Not matched name found."},
                     }};

    void LoadTree();
    void FindText(const std::string& text);

private:
    void ReadSelection();
    void btnOkClick();
    TFormSetup Setup{*this};
};

// Shows the session's picker modally; the callback gets it and the result (mrOk: read
// Area_id). Returns 0.
int ShowSelectArea(std::function<void(TUniFormSelectArea&, ui::TModalResult)> callback, uint8_t flags);

}  // namespace tallyra
