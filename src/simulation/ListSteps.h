#pragma once
// Steps a simulated user takes on a list screen's controls.
#include <cstdint>

#include "common/MasterListForm.h"
#include "platform/ui/Widgets.h"
#include "simulation/ShopWorld.h"

namespace tallyra::simulation {

// The list's row of that key made current, as a click on its grid row does.
bool OnRow(ui::TUiTester& ui, TMasterListForm& f, const char* key, int32_t value);
// The combo's entry at that place chosen, as a pick from its list does.
void ChooseIndex(ui::TUiTester& ui, ui::TUniDBLookupComboBox& combo, int index);

}  // namespace tallyra::simulation
