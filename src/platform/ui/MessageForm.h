#pragma once
// Inside the UI layer: the form that shows a message box.
#include <vector>

#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Widgets.h"

namespace tallyra::ui::detail {

class TMessageForm : public TUniForm {
public:
    TMessageForm(TUniSession& session, const TMessageBox& box);
    const TMessageBox& Box() const { return box_; }
    // The text as the box draws it.
    std::string ShownText() const { return lblText.Caption(); }
    TUniButton* ButtonFor(TModalResult result) const;

private:
    TMessageBox box_;
    TUniLabel lblIcon{*this, "lblIcon"};
    TUniLabel lblText{*this, "lblText"};
    TUniPanel pnlButtons{*this, "pnlButtons"};
    std::vector<TUniButton*> buttons_;
};

}  // namespace tallyra::ui::detail
