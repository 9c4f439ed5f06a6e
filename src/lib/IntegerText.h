#pragma once
// Strict reading of a typed whole number: an optional sign and decimal digits (Arabic-Indic
// and Persian digits read as theirs, LatinDigits), nothing else (no blanks, no
// hexadecimal), within 64 bits. Callers trim first where blanks
// around the number are acceptable.
#include <cstdint>
#include <optional>
#include <string_view>

namespace tallyra {

std::optional<int64_t> ReadInteger(std::string_view text);
// The same, also std::nullopt outside the 32-bit range.
std::optional<int32_t> ReadInteger32(std::string_view text);

}  // namespace tallyra
