#pragma once
// Texts placed into right-to-left paragraphs: runs that must keep their left-to-right order.
#include <string>
#include <string_view>

namespace tallyra {

// The text with each run of digits joined by separators ("01-12-2026", "3/7", "12.5",
// "1,3-5") that stands on its own (no Latin letter or digit against it) put between the
// directional isolates U+2066 and U+2069, so that a right-to-left paragraph draws it left to
// right as written: without them "01-12-2026" after Arabic words reads "2026-12-01". Runs
// already isolated are left as they are.
std::string IsolateNumberRuns(std::string_view s);

}  // namespace tallyra
