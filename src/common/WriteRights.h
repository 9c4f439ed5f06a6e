#pragma once
// What a writing control's click needs, tested at the moment it acts rather than when the
// screen opened or the edit began: the staff account still standing, the right on the
// screen as stored now (an administrator may have taken it since), and, where the screen
// names them, the stores the write touches being the user's own. Refused, the user reads
// what is missing in their language and nothing is written: the silent abort, before the
// handler runs.
//
//     DeclareWriteRights("Vendor_Edit", {{btnAdd, "Add"}, {btnDel, "Delete"},
//                                        {btnSave, [this] { return SaveAction(); }}});
//
// A screen declares its buttons once, as it is made; the shared screen patterns declare
// their own toolbars, so a screen built on one gets the checks without a line of its own.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tallyra {

namespace ui {
class TUniControl;
}  // namespace ui

struct TWriteRight {
    // action: "Open", "Add", "Edit" or "Delete"; a function where it depends on the screen's
    // state when the control is clicked (a save that adds a record or edits one), the empty
    // text when the click writes nothing then.
    TWriteRight(ui::TUniControl& control, const char* action)
        : control(&control), action([action] { return std::string(action); }) {}
    TWriteRight(ui::TUniControl& control, std::function<std::string()> action)
        : control(&control), action(std::move(action)) {}
    ui::TUniControl* control;
    std::function<std::string()> action;
};

// The stores a click is about to write in or read from (a booking's store); empty: none.
using TWriteStores = std::function<std::vector<int64_t>()>;

// How a missing right is told: by the action's own text ("Sorry, you are not permitted to
// edit."), or, for the screens that tell every right alike (the record browsers), "You do
// not have permission to do this task".
enum class TRightRefusal { PerAction, ScreenWide };

void DeclareWriteRights(std::string screenKey, std::vector<TWriteRight> rights,
                        TWriteStores stores = {}, TRightRefusal refusal = TRightRefusal::PerAction);

// The test every declared click runs, for a path that writes without a control (a key the
// screen handles itself): the account, then the right; refusal shown, then the silent abort.
void RequireWriteRight(std::string_view screenKey, std::string_view action,
                       TRightRefusal refusal = TRightRefusal::PerAction);

// A conversion adds documents and closes its source: it takes both the Add and the Edit
// right of its screen, tested as the conversion writes (its question may have stood open).
void RequireConversionRight(std::string_view screenKey);

}  // namespace tallyra
