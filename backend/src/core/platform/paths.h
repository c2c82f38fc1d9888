// Where the program keeps its files on this platform.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "result.h"

namespace tessary {

// $XDG_DATA_HOME/<identifier> when XDG_DATA_HOME is an absolute path, else
// ~/.local/share/<identifier>; created with mode 0700. Fails when no home folder is known or the
// folder cannot be created.
Result<std::filesystem::path> app_data_dir(const std::string& identifier);

// The running program's file, from /proc/self/exe; nothing when it cannot be read.
std::optional<std::filesystem::path> executable_path();

// The folder beside the executable that holds the program's resources.
std::optional<std::filesystem::path> resource_dir();

// A private ${TMPDIR:-/tmp}/tessary-<uid> folder (0700). Fails when the name is taken by
// something that is not our own private directory.
Result<std::filesystem::path> private_temp_dir();

}  // namespace tessary
