// SipHash, the keyed 64-bit hash of Aumasson and Bernstein, with a choice of rounds.
#pragma once

#include <cstdint>
#include <string_view>

namespace tessary {

// SipHash-c-d of the bytes under the 128-bit key (k0, k1): `compression_rounds` rounds per
// 8-byte word and `finalization_rounds` at the end. SipHash-2-4 is (2, 4); SipHash-1-3 is (1, 3).
std::uint64_t siphash(std::string_view bytes, std::uint64_t k0, std::uint64_t k1, int compression_rounds,
                      int finalization_rounds);

// SipHash-1-3, the variant the device id uses.
inline std::uint64_t siphash13(std::string_view bytes, std::uint64_t k0 = 0, std::uint64_t k1 = 0) {
  return siphash(bytes, k0, k1, 1, 3);
}

}  // namespace tessary
