// Which connection strings the page may load, and where their files live.
#pragma once

#include <filesystem>
#include <string>

#include "result.h"

namespace tessary {

// "sqlite:<name>" where <name> is a plain file name: only [A-Za-z0-9._-], not starting with ".",
// without "..", at most 255 characters. Answers <name>; anything else (another scheme, a path,
// a URI) fails with a text naming the connection string, so no file outside the application
// folder can be reached.
Result<std::string> database_file_name(const std::string& db_url);

// The absolute path of that file in the application-data folder.
Result<std::filesystem::path> database_file_path(const std::filesystem::path& data_dir,
                                                 const std::string& file_name);

}  // namespace tessary
