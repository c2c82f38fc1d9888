/*
 * Clears leftover temporary files from the data folder and its backup folder, not from deeper
 * folders.
 */
#include "storage/data_folders.h"

#include "storage/atomic_file.h"

namespace tessary {

void remove_left_temporary_data_files(const std::filesystem::path& data_dir) {
  remove_left_temporary_files(data_dir);
  remove_left_temporary_files(data_dir / kCloudBackupsFolder);
}

}  // namespace tessary
