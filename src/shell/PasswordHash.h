#pragma once
// Stored staff and customer passwords (User_pass of secUsers and Customers) are argon2id
// hashes in libsodium's text form ("$argon2id$v=19$m=...,t=...,p=...$salt$hash"): one-way,
// salted, and checked in constant time. No routine can turn a stored value back into the
// password. Each hash or check holds its memory (19 MiB for a new hash) while it runs, so no
// more run at once than the machine has cores; the others wait in line.
#include <string>
#include <string_view>

namespace tallyra {

// The width of the User_pass columns: the longest hash text libsodium writes.
inline constexpr int kPasswordColumnWidth = 128;

// The hash of a password, with a fresh random salt. Throws std::runtime_error when the
// hashing memory cannot be had.
std::string HashPassword(std::string_view password);

// True when the stored hash is the hash of this password. A stored value that is no hash
// (empty, NULL read as "", a letter-pair code) never matches.
bool VerifyPassword(std::string_view storedHash, std::string_view password);

// Whether a stored hash was made with other costs than a new hash gets (an earlier
// release's): the login that proves its password stores the password's hash again. False
// for a value that is no hash.
bool PasswordNeedsRehash(std::string_view storedHash);

// Whether a stored value is a hash of this kind.
bool IsPasswordHash(std::string_view stored);

}  // namespace tallyra
