#pragma once
// How the menu's openers of the staff screens show them: a screen already open (found by
// its form's name) comes to the front; otherwise, with the Open right of its screen key,
// the session's instance is shown. Without the right nothing is shown.
//
//     void ShowDepTree() { ShowStaffScreen<TDepTree>("DepTree", "Dep_Tree"); }
#include <string_view>

#include "common/FormSetup.h"
#include "common/UserRights.h"
#include "shell/MainModule.h"

namespace tallyra {

template <class F>
void ShowStaffScreen(std::string_view formName, std::string_view screenKey) {
    if (BringFormToFront(formName)) return;
    if (!HasPermission(screenKey, "Open")) return;
    UniMainModule().Form<F>().Show();
}

}  // namespace tallyra
