/*
 * Folds a text byte by byte into a 32-bit hash, printed as eight zero-padded lower-case digits.
 */
#include "engine/ServerRoutines.h"

#include <cstdint>
#include <cstdio>

namespace tallyra {

std::string Fingerprint(std::string_view text) {
    uint32_t hash = 2166136261u;
    for (const char c : text) hash = (hash ^ uint8_t(c)) * 16777619u;
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", hash);
    return hex;
}

}  // namespace tallyra
