#pragma once
// Random numbers from the system's secure source, for session ids, tokens and file names
// that nobody may guess.
#include <cstddef>
#include <string>

namespace tallyra {

// Fills buffer with random bytes; throws std::system_error when the system has none.
void SecureRandomBytes(void* buffer, size_t size);
// bytes random bytes as 2 * bytes hexadecimal digits.
std::string RandomHex(size_t bytes, bool upperCase = true);

}  // namespace tallyra
