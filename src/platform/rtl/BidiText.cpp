/*
 * Copies a text in one pass from left to right, wrapping only runs of digits that contain a
 * separator, while Latin words and all else pass through unchanged.
 */
#include "platform/rtl/BidiText.h"

namespace tallyra {

std::string IsolateNumberRuns(std::string_view s) {
    static constexpr std::string_view kIsolate = "\u2066", kPop = "\u2069", kSeparators = "-/.:,\\";
    const auto digit = [&](size_t i) { return i < s.size() && s[i] >= '0' && s[i] <= '9'; };
    const auto latin = [&](size_t i) {
        const char c = s[i];
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    };
    std::string out;
    size_t i = 0;
    while (i < s.size()) {
        if (latin(i)) {
            // A word with digits in it ("A1-12") is drawn as a whole already.
            while (i < s.size() && (latin(i) || digit(i) || kSeparators.find(s[i]) != std::string_view::npos))
                out += s[i++];
            continue;
        }
        if (!digit(i)) {
            out += s[i++];
            continue;
        }
        size_t end = i;
        bool joined = false;
        // A separator belongs to the run only with a digit after it, so "31.7.2019." leaves its
        // last dot outside the isolates.
        while (digit(end) ||
               (end < s.size() && kSeparators.find(s[end]) != std::string_view::npos && digit(end + 1))) {
            joined = joined || !digit(end);
            ++end;
        }
        const std::string_view run = s.substr(i, end - i);
        // Looks back at the bytes just before the run, so a second pass over the same text adds
        // nothing.
        const bool isolated = i >= kIsolate.size() && s.substr(i - kIsolate.size(), kIsolate.size()) == kIsolate;
        // A Latin letter right after the run keeps "7-8B" bare.
        if (joined && !isolated && !(end < s.size() && latin(end))) {
            out += kIsolate;
            out += run;
            out += kPop;
        } else {
            out += run;
        }
        i = end;
    }
    return out;
}

}  // namespace tallyra
