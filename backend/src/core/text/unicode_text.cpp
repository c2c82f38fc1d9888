/*
 * Decodes UTF-8 strictly, one sequence at a time, and builds trimming, validation, the control
 * character search and lossy conversion on that one decoder. A decoded length of 0 means malformed
 * input, and each caller decides what follows: trimming stops, validation fails, and the other two
 * move on by one byte. The code point is meaningful only when the length is not 0.
 */
#include "text/unicode_text.h"

#include <cstdint>

namespace tessary {

namespace {

// Decodes the sequence starting at pos. Answers its length in bytes, or 0 when it is not
// well-formed UTF-8.
std::size_t decode_at(std::string_view s, std::size_t pos, char32_t& cp) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
  std::uint8_t b0 = byte(pos);
  std::size_t len;
  // The smallest code point that needs this length; a lower result is an overlong form. C0 80
  // decodes to 0, below 0x80, and is refused.
  char32_t min;
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  } else if ((b0 & 0xE0) == 0xC0) {
    len = 2, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    // Reached by a continuation byte without a lead byte (0x80 to 0xBF) and by 0xF8 and above.
    return 0;
  }
  if (pos + len > s.size()) return 0;
  for (std::size_t i = 1; i < len; ++i) {
    std::uint8_t b = byte(pos + i);
    if ((b & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

bool is_white_space(char32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
         cp == 0x3000;
}

}  // namespace

std::string_view trim_white_space(std::string_view text) {
  char32_t cp = 0;
  while (!text.empty()) {
    std::size_t len = decode_at(text, 0, cp);
    if (len == 0 || !is_white_space(cp)) break;
    text.remove_prefix(len);
  }
  while (!text.empty()) {
    // Step back over at most three continuation bytes to the start of the last character.
    std::size_t start = text.size() - 1;
    while (start > 0 && text.size() - start < 4 && (static_cast<std::uint8_t>(text[start]) & 0xC0) == 0x80) --start;
    std::size_t len = decode_at(text, start, cp);
    // The character must end exactly at the end of the text. For the bytes 41 80 the step back
    // lands on 41, whose length 1 leaves the stray 80 uncovered, so trimming stops.
    if (len == 0 || start + len != text.size() || !is_white_space(cp)) break;
    text.remove_suffix(len);
  }
  return text;
}

bool is_valid_utf8(std::string_view bytes) {
  char32_t cp = 0;
  for (std::size_t pos = 0; pos < bytes.size();) {
    std::size_t len = decode_at(bytes, pos, cp);
    if (len == 0) return false;
    pos += len;
  }
  return true;
}

bool has_control_characters(std::string_view text) {
  char32_t cp = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t len = decode_at(text, pos, cp);
    if (len == 0) {
      ++pos;
      continue;
    }
    if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) return true;
    pos += len;
  }
  return false;
}

std::string to_lossy_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  char32_t cp = 0;
  for (std::size_t pos = 0; pos < bytes.size();) {
    std::size_t len = decode_at(bytes, pos, cp);
    if (len == 0) {
      // U+FFFD in UTF-8. Only one byte is skipped, so E2 82 41 gives two replacement characters
      // and then the intact letter A.
      out += "\xEF\xBF\xBD";
      ++pos;
    } else {
      out.append(bytes.substr(pos, len));
      pos += len;
    }
  }
  return out;
}

}  // namespace tessary
