// The folders inside the application-data folder that the program writes files into, and the
// start-up clean-up of what killed writes left in them.
#pragma once

#include <filesystem>

namespace tessary {

// The local backups: <application-data folder>/cloud-backups.
inline constexpr const char* kCloudBackupsFolder = "cloud-backups";

// Removes the temporary files that writes stopped midway (a killed program) left in the
// application-data folder and its backup folder (storage/atomic_file.h). Call it only when no
// write can be running, at start-up. A folder that is missing or cannot be read is skipped.
void remove_left_temporary_data_files(const std::filesystem::path& data_dir);

}  // namespace tessary
