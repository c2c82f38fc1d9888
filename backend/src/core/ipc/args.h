// Reading a command's arguments by key, with the bridge's exact argument-error texts.
#pragma once

#include <optional>
#include <string>

#include "json.h"
#include "result.h"

namespace tessary {

// Optional kinds accept an absent key or null as no value.
enum class ArgKind { Text, OptionalText, Boolean, OptionalBoolean, List, OptionalList };

struct ArgSpec {
  const char* key;
  ArgKind kind;
};

// "invalid args `{key}` for command `{cmd}`: {detail}".
std::string arg_error(const std::string& key, const std::string& cmd, const std::string& detail);

// Checks one argument; the error is the full argument-error text.
Status check_arg(const Json& args, const std::string& cmd, const ArgSpec& spec);

// Readers for a body whose arguments were already checked. Each still fails with the
// argument-error text when called on unchecked arguments.
Result<std::string> read_text(const Json& args, const std::string& cmd, const char* key);
Result<std::optional<std::string>> read_optional_text(const Json& args, const std::string& cmd, const char* key);
Result<bool> read_bool(const Json& args, const std::string& cmd, const char* key);
// An absent or null boolean reads as false.
Result<bool> read_optional_bool(const Json& args, const std::string& cmd, const char* key);
Result<Json> read_list(const Json& args, const std::string& cmd, const char* key);
// An absent or null list reads as an empty one.
Result<Json> read_optional_list(const Json& args, const std::string& cmd, const char* key);

}  // namespace tessary
