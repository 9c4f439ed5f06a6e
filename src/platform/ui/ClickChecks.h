#pragma once
// Checks a control's click must pass at the moment it acts, before its handler runs: a
// button or a menu item, clicked, pressed by the key its caption names, or by Enter. A check
// refuses by throwing (its message shown, then the silent abort), so nothing the handler
// would write is written. A screen sets its writing controls' checks once, as it is made:
//
//     GuardClick(btnSave, [] { if (!MayStillSave()) ShowErrorAbort(...); });
//
// A control given several runs them all, in the order given; they go with the control.
#include <functional>

namespace tallyra::ui {

class TUniControl;

void GuardClick(const TUniControl& control, std::function<void()> check);

}  // namespace tallyra::ui
