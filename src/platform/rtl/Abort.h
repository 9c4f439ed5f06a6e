#pragma once
// The silent abort: ends the current user action without a message. Thrown by the
// screens' refusals after their message has been queued, caught at the event boundary,
// where the action's unit of work has already rolled back while unwinding.
#include <exception>

namespace tallyra {

struct SilentAbort : std::exception {
    const char* what() const noexcept override { return "Operation aborted"; }
};

[[noreturn]] inline void Abort() { throw SilentAbort(); }

}  // namespace tallyra
