#pragma once
// Whether a form a test holds is still showing, asked after an action that may have closed
// it (an OK, a cancel, a delete that empties its list). A closed form is freed, and nothing
// of it may be read then: the test takes the form's id before the action, and only the
// session's live forms are looked at.
//
//     const int editor = e.Id();
//     Ui().Click(e.btnSave);
//     EXPECT_FALSE(FormShown(Ui(), editor));
#include "platform/ui/Session.h"
#include "platform/ui/UiTester.h"

namespace tallyra::testing {

inline bool FormShown(ui::TUiTester& ui, int formId) {
    for (const ui::TUniForm* form : ui.Session().ShownForms())
        if (form->Id() == formId) return true;
    return false;
}

}  // namespace tallyra::testing
