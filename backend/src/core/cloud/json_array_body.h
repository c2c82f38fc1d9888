// Reading a REST answer that must be a JSON array.
#pragma once

#include <string>
#include <string_view>

#include "json.h"
#include "result.h"

namespace tessary {

// The body parsed as a JSON array. Fails with `prefix` + the parser's message (which names the
// line and column of the fault), or `prefix` + "expected a JSON array" for any other JSON value.
Result<Json> parse_json_array_body(std::string_view body, const std::string& prefix);

}  // namespace tessary
