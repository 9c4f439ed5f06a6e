#pragma once
// A unit of work can fail at its commit because a change held back to it changed no row (on
// the server a store short on a later day is found only then): db::NoRowChanged. Its owner
// tells the user why from its own failure handler, once the unit has rolled back, while the
// connection and the engines the change was made with still live (the session's event guard
// is too late: unwinding may have destroyed them):
//
//     } catch (const db::DbError& e) {
//         db::ExplainHeldRefusal(e);   // throws the refusal the change would have met at once
//         ...                          // any other failure, handled as before
//     }
#include <exception>

#include "platform/db/Types.h"

namespace tallyra::db {

// Throws the caller's own refusal of a held change that changed no row (the words it would
// have given at once, naming what was short); returns for any other failure.
inline void ExplainHeldRefusal(const std::exception& failure) {
    if (const auto* unchanged = dynamic_cast<const NoRowChanged*>(&failure)) unchanged->Explain();
}

}  // namespace tallyra::db
