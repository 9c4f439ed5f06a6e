#pragma once
// Secrets: random numbers from the system's secure source, for session ids, tokens and file
// names that nobody may guess, and their comparison.
#include <cstddef>
#include <string>
#include <string_view>

namespace tallyra {

// Fills buffer with random bytes; throws std::system_error when the system has none.
void SecureRandomBytes(void* buffer, size_t size);
// bytes random bytes as 2 * bytes hexadecimal digits.
std::string RandomHex(size_t bytes, bool upperCase = true);
// Equal texts, compared in a time that depends only on the longer length, never on where
// they first differ (tokens, setup keys).
bool SecretsEqual(std::string_view a, std::string_view b);

}  // namespace tallyra
