#pragma once
// Message boxes. They never block: the call returns at once, the browser shows the box, and
// the callback runs with the button the user chose when the answer comes back.
//     MessageDlg("Delete this line?", mtConfirmation, {mrYes, mrNo},
//                [this](TModalResult r) { if (r == mrYes) DeleteLine(); });
// They act on the session whose event runs on the calling thread.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Types.h"

namespace tallyra::ui {

class TUniForm;

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

struct TMessageBox {
    std::string Text;
    std::string Caption;  // empty: the type's caption in the session's language
    TMsgDlgType Type = mtInformation;
    std::vector<TModalResult> Buttons{mrOk};  // in display order
    TModalResult Default = mrNone;            // the focused button; mrNone: the first
    std::optional<bool> RightToLeft;          // empty: the session's language
    bool BoldText = false;
    std::vector<std::string> ButtonCaptions;  // optional, parallel to Buttons
    TUniForm* Owner = nullptr;                // the form it belongs to; null: the main form
};

void ShowMessageBox(TMessageBox box, std::function<void(TModalResult)> onResult = {});
void MessageDlg(std::string_view text, TMsgDlgType type, std::vector<TModalResult> buttons,
                std::function<void(TModalResult)> onResult = {}, TModalResult defaultButton = mrNone);
void ShowMessage(std::string_view text, std::function<void()> onClose = {});

// The caption of a dialog button in Arabic or English ("OK", "موافق").
std::string ButtonCaption(TModalResult button, bool arabic);

}  // namespace tallyra::ui
