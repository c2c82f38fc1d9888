/*
 * Turns the parser's exception into a failed Result, so callers have one kind of error to handle.
 */
#include "cloud/json_array_body.h"

namespace tessary {

Result<Json> parse_json_array_body(std::string_view body, const std::string& prefix) {
  Json parsed;
  try {
    parsed = Json::parse(body);
  } catch (const Json::parse_error& e) {
    return fail(prefix + e.what());
  }
  if (!parsed.is_array()) return fail(prefix + "expected a JSON array");
  return parsed;
}

}  // namespace tessary
