/*
 * Converts between bytes and Base64 text through a small bit buffer: new bits enter at the low
 * end, and complete groups are taken from above the bits still pending. The decoder's lookup table
 * is built from the encoder's alphabet at compile time, so the two directions stay in step.
 */
#include "crypto/bcrypt_base64.h"

#include <array>

namespace tessary {

namespace {

constexpr std::string_view kAlphabet = "./ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// Must be negative, because 0 is the valid value of ".".
constexpr int kNotInAlphabet = -1;

constexpr std::array<int, 256> make_reverse_table() {
  std::array<int, 256> table{};
  for (auto& v : table) v = kNotInAlphabet;
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int>(i);
  return table;
}

constexpr std::array<int, 256> kReverse = make_reverse_table();

std::string symbol_error(const char* what, unsigned char byte, std::size_t offset) {
  return std::string(what) + " " + std::to_string(byte) + ", offset " + std::to_string(offset) + ".";
}

}  // namespace

std::string bcrypt_base64_encode(const std::vector<std::uint8_t>& bytes) {
  std::string out;
  // Rounds bits / 6 up: 16 bytes give 66 / 3 = 22 symbols, 23 bytes give 94 / 3 = 31.
  out.reserve((bytes.size() * 4 + 2) / 3);
  std::uint32_t bits = 0;
  int pending = 0;  // bits held in `bits` not yet written
  for (std::uint8_t b : bytes) {
    bits = (bits << 8) | b;
    pending += 8;
    while (pending >= 6) {
      pending -= 6;
      out.push_back(kAlphabet[(bits >> pending) & 0x3f]);
    }
  }
  // Pads the last group with zero bits on the right. After 16 bytes 2 bits remain and are shifted
  // left by 4, which leaves the zero low bits that the decoder demands.
  if (pending > 0) out.push_back(kAlphabet[(bits << (6 - pending)) & 0x3f]);
  return out;
}

Result<std::vector<std::uint8_t>> bcrypt_base64_decode(std::string_view text) {
  // A single leftover symbol holds 6 bits, too few for a byte.
  if (text.size() % 4 == 1) return fail("Invalid input length");
  std::vector<std::uint8_t> out;
  out.reserve(text.size() * 3 / 4);
  std::uint32_t bits = 0;
  int pending = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto byte = static_cast<unsigned char>(text[i]);
    int value = kReverse[byte];
    if (value == kNotInAlphabet) return fail(symbol_error("Invalid symbol", byte, i));
    bits = (bits << 6) | static_cast<std::uint32_t>(value);
    pending += 6;
    // At most 6 bits wait before a symbol is added, so one symbol completes at most one byte and
    // no loop is needed.
    if (pending >= 8) {
      pending -= 8;
      out.push_back(static_cast<std::uint8_t>((bits >> pending) & 0xff));
    }
  }
  // Leftover bits of the last character carry no data; they must be zero.
  if (pending > 0 && (bits & ((1u << pending) - 1)) != 0) {
    return fail(symbol_error("Invalid last symbol", static_cast<unsigned char>(text.back()), text.size() - 1));
  }
  return out;
}

}  // namespace tessary
