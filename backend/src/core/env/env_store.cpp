// TEMPORARY placeholder until the settings loader lands; replaced wholesale.
#include "env/env_store.h"

#include <cstdlib>

namespace tessary {
EnvStore& EnvStore::instance() { static EnvStore s; return s; }
void EnvStore::seed_from_environment() {}
// Reads the process environment anew on each call and returns a copy. An unset name gives nullopt,
// while a variable set to nothing gives an empty string.
std::optional<std::string> EnvStore::get(const std::string& key) const {
  const char* v = std::getenv(key.c_str());
  if (!v) return std::nullopt;
  return std::string(v);
}
bool EnvStore::set_if_absent(const std::string&, const std::string&) { return false; }
void EnvStore::set_override(const std::string&, const std::string&) {}
void EnvStore::clear_for_tests() {}
}  // namespace tessary
