/*
 * Checks a command's JSON arguments against the kind each key should have, and reads them out as
 * C++ values. Each reader first runs the same check, so its error text is the one a separate check
 * would give, and only then converts the value. Failures travel back as results, with the key and
 * command named in the message.
 */
#include "ipc/args.h"

namespace tessary {

namespace {

const char* expected_for(ArgKind kind) {
  switch (kind) {
    case ArgKind::Text:
    case ArgKind::OptionalText:
      return "a string";
    case ArgKind::Boolean:
    case ArgKind::OptionalBoolean:
      return "a boolean";
    case ArgKind::List:
    case ArgKind::OptionalList:
      return "a sequence";
  }
  // Reached only by a value outside the enum, since the switch covers its members.
  return "a value";
}

// Names the JSON kind only, never the value: arguments carry passwords and keys.
const char* kind_name(const Json& v) {
  if (v.is_null()) return "null";
  if (v.is_boolean()) return "boolean";
  if (v.is_number_integer() || v.is_number_unsigned()) return "integer";
  if (v.is_number_float()) return "floating point";
  if (v.is_string()) return "string";
  if (v.is_array()) return "sequence";
  return "map";
}

bool optional(ArgKind kind) {
  return kind == ArgKind::OptionalText || kind == ArgKind::OptionalBoolean || kind == ArgKind::OptionalList;
}

bool matches(const Json& v, ArgKind kind) {
  switch (kind) {
    case ArgKind::Text:
      return v.is_string();
    case ArgKind::OptionalText:
      return v.is_string() || v.is_null();
    case ArgKind::Boolean:
      return v.is_boolean();
    case ArgKind::OptionalBoolean:
      return v.is_boolean() || v.is_null();
    case ArgKind::List:
      return v.is_array();
    case ArgKind::OptionalList:
      return v.is_array() || v.is_null();
  }
  return false;
}

// The pointer leads into args, so it is good only while args lives unchanged. Arguments that
// aren't an object count as having no keys at all.
const Json* find_arg(const Json& args, const char* key) {
  if (!args.is_object()) return nullptr;
  auto it = args.find(key);
  return it == args.end() ? nullptr : &*it;
}

}  // namespace

std::string arg_error(const std::string& key, const std::string& cmd, const std::string& detail) {
  return "invalid args `" + key + "` for command `" + cmd + "`: " + detail;
}

// An absent key and a null are told apart for required kinds: without "url" the detail is "command
// open missing required key url", while a null there gives "invalid type: null, expected a
// string". Optional kinds accept both.
Status check_arg(const Json& args, const std::string& cmd, const ArgSpec& spec) {
  const Json* v = find_arg(args, spec.key);
  if (!v) {
    if (optional(spec.kind)) return ok_status();
    return fail(arg_error(spec.key, cmd, "command " + cmd + " missing required key " + spec.key));
  }
  if (!matches(*v, spec.kind)) {
    return fail(arg_error(spec.key, cmd,
                          std::string("invalid type: ") + kind_name(*v) + ", expected " + expected_for(spec.kind)));
  }
  return ok_status();
}

Result<std::string> read_text(const Json& args, const std::string& cmd, const char* key) {
  if (auto s = check_arg(args, cmd, {key, ArgKind::Text}); !s) return fail(s.error());
  // The check above has proved that the key exists and holds a string, so neither at() nor get()
  // can fail here.
  return args.at(key).get<std::string>();
}

Result<std::optional<std::string>> read_optional_text(const Json& args, const std::string& cmd, const char* key) {
  if (auto s = check_arg(args, cmd, {key, ArgKind::OptionalText}); !s) return fail(s.error());
  const Json* v = find_arg(args, key);
  // Absent and null both become an empty optional; an empty string stays a value.
  if (!v || v->is_null()) return std::optional<std::string>{};
  return std::optional<std::string>{v->get<std::string>()};
}

Result<bool> read_bool(const Json& args, const std::string& cmd, const char* key) {
  if (auto s = check_arg(args, cmd, {key, ArgKind::Boolean}); !s) return fail(s.error());
  return args.at(key).get<bool>();
}

Result<bool> read_optional_bool(const Json& args, const std::string& cmd, const char* key) {
  if (auto s = check_arg(args, cmd, {key, ArgKind::OptionalBoolean}); !s) return fail(s.error());
  const Json* v = find_arg(args, key);
  // The order guards the read: the pointer is tested before use, and get runs only on a boolean,
  // so null ends as false.
  return v && v->is_boolean() && v->get<bool>();
}

Result<Json> read_list(const Json& args, const std::string& cmd, const char* key) {
  if (auto s = check_arg(args, cmd, {key, ArgKind::List}); !s) return fail(s.error());
  return args.at(key);
}

Result<Json> read_optional_list(const Json& args, const std::string& cmd, const char* key) {
  if (auto s = check_arg(args, cmd, {key, ArgKind::OptionalList}); !s) return fail(s.error());
  const Json* v = find_arg(args, key);
  // Callers can loop over the result without testing for null.
  if (!v || v->is_null()) return Json::array();
  return *v;
}

}  // namespace tessary
