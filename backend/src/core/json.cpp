/*
 * Writes JSON text, handling byte strings itself and leaving the rest to the library. A value is
 * searched for bytes first; only containers that hold some are written member by member, and their
 * byte-free parts still go to the library whole.
 */
#include "json.h"

#include <array>

namespace tessary {

namespace {

std::string dump_plain(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

bool holds_bytes(const Json& value) {
  if (value.is_binary()) return true;
  if (!value.is_structured()) return false;
  for (const Json& item : value) {
    if (holds_bytes(item)) return true;
  }
  return false;
}

// Decimal texts of 0..255, made once: a 50 MB BLOB is 50 million of them.
const std::array<std::string, 256>& byte_texts() {
  static const std::array<std::string, 256> texts = [] {
    std::array<std::string, 256> made;
    for (int i = 0; i < 256; ++i) made[static_cast<std::size_t>(i)] = std::to_string(i);
    return made;
  }();
  return texts;
}

void append_bytes(const Json::binary_t& bytes, std::string& out) {
  const auto& texts = byte_texts();
  // A byte takes at most three digits and a comma, plus two brackets overall: 3 bytes reserve 14
  // characters, and [0,255,16] uses 10.
  out.reserve(out.size() + bytes.size() * 4 + 2);
  out += '[';
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i) out += ',';
    out += texts[bytes[i]];
  }
  out += ']';
}

}  // namespace

void append_json(const Json& value, std::string& out) {
  if (value.is_binary()) return append_bytes(value.get_binary(), out);
  // Most answers hold no bytes and take the library's own writer whole.
  if (!holds_bytes(value)) {
    out += dump_plain(value);
    return;
  }
  bool first = true;
  if (value.is_array()) {
    out += '[';
    for (const Json& item : value) {
      if (!first) out += ',';
      first = false;
      append_json(item, out);
    }
    out += ']';
    return;
  }
  out += '{';
  for (auto it = value.begin(); it != value.end(); ++it) {
    if (!first) out += ',';
    first = false;
    // Wrapping the key as a JSON string gives it the quotes, escaping and invalid UTF-8
    // replacement that text values get.
    out += dump_plain(Json(it.key()));
    out += ':';
    append_json(it.value(), out);
  }
  out += '}';
}

std::string dump_json(const Json& value) {
  std::string out;
  append_json(value, out);
  return out;
}

}  // namespace tessary
