// Loads the .env settings files, in their fixed search order, into the EnvStore.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>

#include "platform/env_store.h"

namespace tessary {

// Files larger than this are passed over (a settings file is a few lines).
inline constexpr std::size_t kMaxEnvFileBytes = 1024 * 1024;

// Where the loader looks; filled from the running process by env_search_context_for_process.
struct EnvSearchContext {
  // Start of the upward look-ups; nothing when the current folder cannot be read.
  std::optional<std::filesystem::path> current_folder;
  // The program's file; nothing when it cannot be found.
  std::optional<std::filesystem::path> executable;
  // The folder handed to load_env_files, if any.
  std::optional<std::filesystem::path> given_folder;
  // Developer builds only: the build machine's two files, which replace any value.
  bool dev_overrides = false;
  std::filesystem::path dev_root_env;
  std::filesystem::path dev_backend_env;
};

// Never fails: missing, unreadable or malformed files are passed over.
void load_env_files(const std::optional<std::filesystem::path>& resource_folder);

// The search context of this process: its current folder, its executable and, in developer
// builds, the build machine's files.
EnvSearchContext env_search_context_for_process(const std::optional<std::filesystem::path>& given_folder);

// Loads into `store`, in order:
//   1. ".env", 2. "backend/.env", 3. "../.env", each looked up from the current folder upward;
//   4. ".env" in the executable's folder; 5. ".env" in that folder's parent;
//   6. ".env" in the given folder;
//   7. the build machine's root .env and 8. its backend .env, only with dev_overrides.
// Entries 1 to 6 set a key only when the store holds none (the environment and earlier files
// win); 7 and 8 replace values. Only regular files of at most kMaxEnvFileBytes are read; anything
// else is passed over without blocking. A malformed line ends its file and keeps the keys before.
// Never fails.
void load_env_files_with(const EnvSearchContext& context, EnvStore& store);

}  // namespace tessary
