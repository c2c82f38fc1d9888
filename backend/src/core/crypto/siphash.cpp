/*
 * Computes SipHash by mixing the input, one 64-bit word at a time, into four state words seeded
 * from the key, then folding them into one value.
 */
#include "crypto/siphash.h"

namespace tessary {

namespace {

// b must be from 1 to 63: with 0 the right shift would be by 64, which is undefined.
constexpr std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

struct SipState {
  std::uint64_t v0, v1, v2, v3;

  void round() {
    v0 += v1;
    v1 = rotl(v1, 13);
    v1 ^= v0;
    v0 = rotl(v0, 32);
    v2 += v3;
    v3 = rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = rotl(v1, 17);
    v1 ^= v2;
    v2 = rotl(v2, 32);
  }

  void absorb(std::uint64_t m, int rounds) {
    v3 ^= m;
    for (int i = 0; i < rounds; ++i) round();
    v0 ^= m;
  }
};

// Assembling byte by byte gives the same word on any host byte order and needs no alignment. n may
// be 0, giving 0, and must not exceed 8.
std::uint64_t load_le(const unsigned char* p, std::size_t n) {
  std::uint64_t word = 0;
  for (std::size_t i = 0; i < n; ++i) word |= static_cast<std::uint64_t>(p[i]) << (8 * i);
  return word;
}

}  // namespace

std::uint64_t siphash(std::string_view bytes, std::uint64_t k0, std::uint64_t k1, int compression_rounds,
                      int finalization_rounds) {
  SipState s{k0 ^ 0x736f6d6570736575ull, k1 ^ 0x646f72616e646f6dull, k0 ^ 0x6c7967656e657261ull,
             k1 ^ 0x7465646279746573ull};
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  // For 13 bytes, full is 8: one whole word is absorbed, and the other 5 bytes share the last word
  // with the length. At most 7 bytes remain, so the top byte is free. An empty input still absorbs
  // that last word.
  const std::size_t full = bytes.size() - bytes.size() % 8;
  for (std::size_t at = 0; at < full; at += 8) s.absorb(load_le(data + at, 8), compression_rounds);
  // The last word holds the remaining bytes and, in its top byte, the length modulo 256.
  std::uint64_t last = load_le(data + full, bytes.size() - full) | (static_cast<std::uint64_t>(bytes.size()) << 56);
  s.absorb(last, compression_rounds);
  // Separates the finalization rounds from the rounds that absorb input.
  s.v2 ^= 0xff;
  for (int i = 0; i < finalization_rounds; ++i) s.round();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

}  // namespace tessary
