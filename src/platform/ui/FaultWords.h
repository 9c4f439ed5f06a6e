#pragma once
// What the user reads when an event's handler lets a fault escape. The session's event
// guard logs every fault and shows the failure text, unless the words set here know the
// fault: a layer above the widgets (which knows the database's refusals) tells the user in
// plain words what happened, wherever the screen did not catch it itself.
#include <exception>
#include <functional>
#include <optional>
#include <string>

namespace tallyra::ui {

// The user's words for a fault in the session's language, or none for a fault to log.
using TFaultWords = std::function<std::optional<std::string>(const std::exception& fault, bool arabic)>;

// Set once, before sessions serve events.
void SetFaultWords(TFaultWords words);
std::optional<std::string> FaultWords(const std::exception& fault, bool arabic);

}  // namespace tallyra::ui
