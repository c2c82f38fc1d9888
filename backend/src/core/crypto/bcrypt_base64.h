// bcrypt's own Base64: alphabet "./A-Za-z0-9", no padding.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "result.h"

namespace tessary {

std::string bcrypt_base64_encode(const std::vector<std::uint8_t>& bytes);

// Strict decoding: fails with the offending byte and its offset for a character outside the
// alphabet, or for a last character whose unused low bits are not zero (so every byte string has
// exactly one text form); fails with "Invalid input length" for a text of 4n+1 characters.
Result<std::vector<std::uint8_t>> bcrypt_base64_decode(std::string_view text);

}  // namespace tessary
