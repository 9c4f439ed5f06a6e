/*
 * Draws random bytes from getrandom, turns them into hexadecimal text, and compares secrets
 * without stopping at the first difference.
 */
#include "platform/rtl/Random.h"

#include <sys/random.h>

#include <cerrno>
#include <system_error>
#include <vector>

namespace tallyra {

void SecureRandomBytes(void* buffer, size_t size) {
    auto* out = static_cast<unsigned char*>(buffer);
    // getrandom may hand over fewer bytes than asked, so the loop goes on from got until the
    // buffer is full.
    for (size_t got = 0; got < size;) {
        ssize_t n = getrandom(out + got, size - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::system_error(errno, std::generic_category(), "No random numbers from the system");
        }
        got += size_t(n);
    }
}

std::string RandomHex(size_t bytes, bool upperCase) {
    std::vector<unsigned char> raw(bytes);
    SecureRandomBytes(raw.data(), raw.size());
    const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes * 2);
    for (unsigned char b : raw) {
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return hex;
}

bool SecretsEqual(std::string_view a, std::string_view b) {
    const size_t n = a.size() > b.size() ? a.size() : b.size();
    // Starting with the length difference keeps "a" unequal to "a" plus a zero byte, as the
    // shorter text is padded with zeros.
    unsigned diff = a.size() != b.size();
    for (size_t i = 0; i < n; ++i)
        diff |= (unsigned char)(i < a.size() ? a[i] : 0) ^ (unsigned char)(i < b.size() ? b[i] : 0);
    return diff == 0;
}

}  // namespace tallyra
