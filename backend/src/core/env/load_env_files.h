// Loads the .env settings files, in their fixed search order, into the EnvStore.
#pragma once

#include <filesystem>
#include <optional>

namespace tessary {

// Never fails: missing, unreadable or malformed files are passed over.
void load_env_files(const std::optional<std::filesystem::path>& resource_folder);

}  // namespace tessary
