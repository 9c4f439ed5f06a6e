#pragma once
// One line to the library log from the connection and upgrade routines, which report to
// the session through their results and must not fail because the log cannot be written:
// a line that cannot be appended goes to the standard error stream instead.
#include <iostream>
#include <string_view>

#include "lib/LibraryDialogs.h"

namespace tallyra {

inline void LibraryLogLine(std::string_view text) noexcept {
    try {
        WriteDebugLog(text);
    } catch (const std::exception& e) {
        std::cerr << text << " (library log: " << e.what() << ")\n";
    }
}

}  // namespace tallyra
