// The one JSON type of the program: member order is kept, and dump() is compact like
// JSON.stringify.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace tessary {

using Json = nlohmann::ordered_json;

// Serialises without ever throwing on invalid UTF-8 (a restored database may hold such text):
// bad bytes become U+FFFD. Byte strings (Json::binary, one node however long, as the database
// reads BLOBs) are written as lists of byte values, [0,255,16].
std::string dump_json(const Json& value);

// The same, appended to `out`.
void append_json(const Json& value, std::string& out);

}  // namespace tessary
