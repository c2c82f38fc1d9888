// The one JSON type of the program: member order is kept, and dump() is compact like
// JSON.stringify.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace tessary {

using Json = nlohmann::ordered_json;

// Serialises without ever throwing on invalid UTF-8 (a restored database may hold such text):
// bad bytes become U+FFFD.
inline std::string dump_json(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace tessary
