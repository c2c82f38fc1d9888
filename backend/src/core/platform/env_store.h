// The process's settings: a copy of the environment taken at start-up plus the values loaded from
// .env files. Every reader goes through it; loaded values never reach the real environment, so
// child processes and libraries do not see them. Safe to use from any thread.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace tessary {

class EnvStore {
 public:
  static EnvStore& instance();

  // Copies the process environment; a key already held keeps its value. Called at the top of
  // main, before any thread starts, because reading the environment races with setenv.
  void seed_from_environment();

  // Nothing when the key has never been given a value (an empty value is a value).
  std::optional<std::string> get(const std::string& key) const;
  // Only what the process was started with, never a value from a .env file. Used for settings a
  // planted .env must not change, such as which certificate authorities to trust.
  std::optional<std::string> get_from_process_environment(const std::string& key) const;
  // Sets the key only when it holds no value yet; returns whether it was set.
  bool set_if_absent(const std::string& key, const std::string& value);
  void set_override(const std::string& key, const std::string& value);

  // Tests only: forget every value; give the key a value as if the process had been started with it.
  void clear_for_tests();
  void set_process_value_for_tests(const std::string& key, const std::string& value);

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::string> values_;
  std::map<std::string, std::string> process_values_;
};

}  // namespace tessary
