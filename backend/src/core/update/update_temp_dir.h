// The folder that holds downloaded installers and the launcher scripts: the user's private
// temporary folder, checked before every use (a real directory of this user, no group or other
// permissions), because a shared folder with fixed file names would let someone else swap the
// installer between its check and its launch.
#pragma once

#include <filesystem>

#include "result.h"

namespace tessary {

// Fails with "Windows TEMP directory is empty — cannot save installer" or
// "Windows TEMP directory is invalid (<what is wrong with it>)"; the texts are the ones the
// installer dialogs have always shown.
Result<std::filesystem::path> update_temp_dir();

}  // namespace tessary
