#include "crypto/constant_time.h"

#include <openssl/crypto.h>

namespace tessary {

bool constant_time_equal(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  if (a.size() != b.size()) return false;
  if (a.empty()) return true;
  // OpenSSL's comparison is written so the compiler cannot turn it back into an early exit.
  return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace tessary
