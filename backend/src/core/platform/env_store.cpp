/*
 * Holds two maps under one mutex: the settings that readers see, and a record of the process's own
 * environment. Seeding fills both, while set_if_absent and set_override touch only the first, so
 * get_from_process_environment is unaffected by them. Lookups return copies, so no caller keeps a
 * reference into a map after the lock is released.
 */
#include "platform/env_store.h"

#include <cstring>

extern char** environ;

namespace tessary {

EnvStore& EnvStore::instance() {
  static EnvStore store;
  return store;
}

void EnvStore::seed_from_environment() {
  std::lock_guard lock(mutex_);
  if (environ == nullptr) return;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const char* text = *entry;
    const char* eq = std::strchr(text, '=');
    // Splits at the first '=': "A=b=c" gives key A with value "b=c". An entry without '=' or with
    // an empty name is skipped.
    if (eq == nullptr || eq == text) continue;
    // emplace keeps the first of duplicate names, as getenv does.
    std::string key(text, eq);
    values_.emplace(key, std::string(eq + 1));
    process_values_.emplace(key, std::string(eq + 1));
  }
}

std::optional<std::string> EnvStore::get(const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> EnvStore::get_from_process_environment(const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto it = process_values_.find(key);
  if (it == process_values_.end()) return std::nullopt;
  return it->second;
}

bool EnvStore::set_if_absent(const std::string& key, const std::string& value) {
  std::lock_guard lock(mutex_);
  // A key held with an empty value counts as present and stays empty.
  return values_.emplace(key, value).second;
}

void EnvStore::set_override(const std::string& key, const std::string& value) {
  std::lock_guard lock(mutex_);
  values_.insert_or_assign(key, value);
}

void EnvStore::clear_for_tests() {
  std::lock_guard lock(mutex_);
  values_.clear();
  process_values_.clear();
}

void EnvStore::set_process_value_for_tests(const std::string& key, const std::string& value) {
  std::lock_guard lock(mutex_);
  values_.insert_or_assign(key, value);
  process_values_.insert_or_assign(key, value);
}

}  // namespace tessary
