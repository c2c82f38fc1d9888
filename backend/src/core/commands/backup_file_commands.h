// The local backup folder (`cloud-backups` inside the application-data folder) and the five
// inline commands on backup files: write_cloud_backup, read_cloud_backup, list_cloud_backups,
// copy_backup_to_sync_folder and read_backup_file_at_path. A backup is opaque text to them:
// they never decode or decrypt it.
//
// write_cloud_backup replaces a file of the same name, unless `keepExisting` is true: the
// backup then goes under the first free name of "<name>.tessary.bak", "<name>-2.tessary.bak",
// "<name>-3.tessary.bak", … (up to -1000), and the answer is the path it took.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "ipc/command.h"

namespace tessary {

inline constexpr std::string_view kBackupExtension = ".tessary.bak";
// The largest file read_cloud_backup and read_backup_file_at_path read: far above any real
// backup, small enough that a wrongly chosen file cannot exhaust memory.
inline constexpr std::uintmax_t kMaxBackupFileBytes = 512ull * 1024 * 1024;

std::vector<CommandSpec> backup_file_commands();

// The trimmed name when it can only name a backup file directly inside one folder; otherwise
// "Invalid backup filename". Refused: empty, "..", "/", "\", ":", control characters (NUL
// included), names longer than the file system allows, and names not ending in ".tessary.bak"
// (exactly that case).
Result<std::string> validate_backup_file_name(std::string_view name);

// The backup folder, created 0700 (with any missing parents) when missing. Errors:
// "app_data_dir: <cause>", "create backup dir: <cause>".
Result<std::filesystem::path> resolve_cloud_backups_dir(const AppServices& app);

}  // namespace tessary
