// bcrypt password hashes in the modular-crypt text form "$2b$12$<salt 22><hash 31>".
//
// Hashing is libxcrypt's; the stored text is always parsed here first, and libxcrypt is only
// ever handed a setting rebuilt as "$2b$" + two-digit cost + salt. Its own "$2x$" emulates an old
// sign-extension bug and it rejects single-digit costs, while every accepted prefix here means
// the one correct algorithm.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "result.h"

namespace tessary {

inline constexpr unsigned kPasswordHashCost = 12;
inline constexpr std::size_t kBcryptSaltBytes = 16;
inline constexpr unsigned kBcryptMinCost = 4;
inline constexpr unsigned kBcryptMaxCost = 31;

// A stored hash after parsing.
struct BcryptHash {
  unsigned cost = 0;
  std::vector<std::uint8_t> salt;    // 16 bytes
  std::vector<std::uint8_t> digest;  // 23 bytes
};

// Parses a stored hash. The checks run in this order and the first failure is the answer:
//   split at every "$", dropping empty pieces; not exactly 3 pieces → "Invalid hash: <hash>";
//   version not 2a/2b/2x/2y → "Invalid Prefix: <piece>";
//   cost not an unsigned 32-bit decimal → "Invalid Cost: <piece>";
//   third piece not 53 bytes with a character boundary after byte 22 → "Invalid hash: <hash>";
//   salt not bcrypt Base64 → "Base64 error: <decoder text>";
//   salt not 16 bytes → "Invalid salt len: expected 16, received <n>";
//   cost outside 4..31 → "Cost needs to be between 4 and 31, got <cost>";
//   hash part not bcrypt Base64 → "Base64 error: <decoder text>".
Result<BcryptHash> parse_bcrypt_hash(std::string_view hash);

// The "$2b$" text of `password` under the given 16-byte salt and cost (4..31). Only the first 72
// bytes of the password count. Fails with "Password contains a NUL character" (the C interface
// would silently hash only the part before it), or with "bcrypt error: <reason>".
Result<std::string> bcrypt_hash_with_salt(std::string_view password, const std::vector<std::uint8_t>& salt,
                                          unsigned cost);

// A new hash of `password` at `cost` with a fresh random salt. Fails as bcrypt_hash_with_salt,
// or with "Rand error: <reason>" when the system's random source fails.
Result<std::string> bcrypt_hash_password(std::string_view password, unsigned cost = kPasswordHashCost);

// Whether `password` matches the stored `hash`. A wrong password is false; a malformed hash is
// one of parse_bcrypt_hash's errors, never a match. The digests are compared in constant time.
Result<bool> bcrypt_verify(std::string_view password, std::string_view hash);

}  // namespace tessary
