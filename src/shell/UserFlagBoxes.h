#pragma once
// The six management flags of a group or user as check boxes in a panel, shared by the
// group and user editors, and the Escape key that closes the account forms.
#include <cstdint>
#include <string>

#include "common/FormSetup.h"
#include "platform/ui/Form.h"
#include "platform/ui/Widgets.h"
#include "shell/AccountSave.h"

namespace tallyra {

class TUserFlagBoxes {
public:
    // The panel at Left, Top under Parent, with its heading and the boxes' texts declared.
    TUserFlagBoxes(ui::TUniControl& parent, std::string panelName, int left, int top, TFormSetup& setup,
                   std::string captionA, std::string captionE);

    void SetFeatures(int32_t features);
    int32_t Features() const;
    // Without CanEditPerm the boxes cannot be changed.
    void SetReadOnly(bool readOnly);

    ui::TUniPanel Panel;
    // The heading sits above the boxes; a panel's own caption would be drawn across them.
    ui::TUniLabel Title{Panel, "lblTitle"};
    ui::TUniCheckBox GGAdd{Panel, "GGAdd"};
    ui::TUniCheckBox GGDelete{Panel, "GGDelete"};
    ui::TUniCheckBox GAddUser{Panel, "GAddUser"};
    ui::TUniCheckBox GDeleteUser{Panel, "GDeleteUser"};
    ui::TUniCheckBox GEditPerm{Panel, "GEditPerm"};
    ui::TUniCheckBox GViewUserLog{Panel, "GViewUserLog"};
};

// Escape without shift keys closes the form.
void CloseOnEscape(ui::TUniForm& form);

// The text of a refused account save: the editor's own message where it has one (by
// refusal), otherwise the service's; a database failure reads the plain failure text and
// its words go to the log.
std::string AccountRefusalMessage(const TAccountOutcome& outcome, bool arabic);

}  // namespace tallyra
