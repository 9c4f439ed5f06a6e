#pragma once
// Frame classes by name: a unit registers its frame class while the program starts, and a
// form creates the frame from the name alone, without depending on the unit that holds it:
//
//     static const bool registered = RegisterFrameClass("TMasterLayOut",
//         [](TUniControl& parent) -> TUniFrame& { return parent.Add<TMasterLayOut>(); });
//     ...
//     TUniFrame* frame = CreateFrameByName("TMasterLayOut", scrollBox);   // owned by scrollBox
//
// Registrations happen before the server listens; sessions only read the registry then.
#include <functional>
#include <string>
#include <string_view>

#include "platform/ui/Form.h"

namespace tallyra::ui {

using TFrameFactory = std::function<TUniFrame&(TUniControl& parent)>;

// The first registration of a name wins (names compared ignoring case); returns true so a
// unit can keep the result in a static constant.
bool RegisterFrameClass(std::string_view className, TFrameFactory factory);
bool FrameClassRegistered(std::string_view className);
// A new frame of the named class, owned by Parent; null when no class has that name.
TUniFrame* CreateFrameByName(std::string_view className, TUniControl& parent);

}  // namespace tallyra::ui
