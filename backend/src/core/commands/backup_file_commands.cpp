/*
 * Stores, lists, reads and copies backup files as opaque text. The commands that take a file name
 * start at local_backup, which checks the name before it resolves the backup folder, so the joined
 * path stays directly inside that folder. Reading by full path skips that step and makes its own
 * checks of the path, the file type and the extension. Both reads end in read_backup_text, which
 * applies the size limit and the UTF-8 check and gives a bare cause, to which the command adds its
 * own prefix. Nothing is kept between calls: the folder is resolved afresh each time.
 */
#include "commands/backup_file_commands.h"

#include <sys/stat.h>

#include <algorithm>
#include <system_error>

#include "storage/atomic_file.h"
#include "storage/bounded_read.h"
#include "storage/data_folders.h"
#include "text/unicode_text.h"

namespace tessary {

namespace fs = std::filesystem;

namespace {

// The longest file name the file system takes, in bytes.
constexpr std::size_t kMaxFileNameBytes = 255;
// How many names a backup that keeps existing files tries: its own, then "-2" to "-1000".
constexpr int kMaxKeptNames = 1000;

// Compares byte for byte, so "x.TESSARY.BAK" does not count as a backup.
bool ends_with_backup_extension(std::string_view name) { return name.ends_with(kBackupExtension); }

// The n-th name a backup that keeps existing files tries: the name itself, then "-n" before the
// extension ("x.tessary.bak", "x-2.tessary.bak", "x-3.tessary.bak", …).
std::string numbered_backup_name(const std::string& name, int n) {
  if (n == 1) return name;
  // The name must already end with the extension, or the subtraction cuts the wrong part;
  // write_cloud_backup passes only validated names. "x.tessary.bak" has 13 bytes and the extension
  // 12, so one byte is kept, "x", and n = 2 gives "x-2.tessary.bak".
  return name.substr(0, name.size() - kBackupExtension.size()) + "-" + std::to_string(n) + std::string(kBackupExtension);
}

// Follows symbolic links, so a link to a regular file counts. A folder, a missing path and a path
// that cannot be examined all give false, with no way to tell them apart.
bool names_regular_file(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A path on disk is plain bytes, while JSON text has to be UTF-8, hence the conversion before it
// goes to the page.
Json path_text(const fs::path& path) { return Json(to_lossy_utf8(path.string())); }

// The name checked and the backup folder resolved: the common start of three commands.
struct LocalBackup {
  fs::path dir;
  std::string name;
};

// The name is checked before the folder is resolved, because resolving creates a missing folder: a
// refused name leaves nothing behind on disk.
Result<LocalBackup> local_backup(const Json& args, const std::string& cmd, const AppServices& app) {
  auto raw = read_text(args, cmd, "filename");
  if (!raw) return fail(raw.error());
  auto name = validate_backup_file_name(raw.value());
  if (!name) return fail(name.error());
  auto dir = resolve_cloud_backups_dir(app);
  if (!dir) return fail(dir.error());
  return LocalBackup{std::move(dir).value(), std::move(name).value()};
}

// Reads a backup as UTF-8 text; the error is the cause alone.
Result<std::string> read_backup_text(const fs::path& path) {
  // The limit is 512 * 1024 * 1024 = 536,870,912 bytes and is handed to the reader.
  auto content = read_regular_file(path, kMaxBackupFileBytes);
  if (!content) return fail(content.error());
  // The text becomes a JSON string, which must be UTF-8, so other bytes fail here instead of
  // reaching the page altered.
  if (!is_valid_utf8(content.value())) return fail("the file is not valid UTF-8 text");
  return content;
}

// Reads and checks every argument before a backup is written, so a bad keepExisting or a blank
// payload leaves an existing file of that name untouched. The answer is the full path of the file
// written.
CommandResult write_cloud_backup(const Json& args, AppServices& app) {
  auto backup = local_backup(args, "write_cloud_backup", app);
  if (!backup) return fail(backup.error());
  auto content = read_text(args, "write_cloud_backup", "contentBase64");
  if (!content) return fail(content.error());
  auto keep_existing = read_optional_bool(args, "write_cloud_backup", "keepExisting");
  if (!keep_existing) return fail(keep_existing.error());
  // A view into content, which must therefore outlive the write. The file holds the trimmed text:
  // " QUJD " is stored as the 4 bytes "QUJD".
  std::string_view text = trim_white_space(content.value());
  if (text.empty()) return fail("Backup payload is empty.");
  auto& [dir, name] = backup.value();
  if (keep_existing.value()) {
    // The callback supplies the name for each try, and the result is the name that was taken, not
    // a path. The answer is built from that name, since it may differ from the one the page asked
    // for.
    auto taken = write_new_file(
        dir, [&base = name](int n) { return numbered_backup_name(base, n); }, kMaxKeptNames, text);
    if (!taken) return fail("Failed to write backup: " + taken.error());
    return path_text(dir / taken.value());
  }
  if (auto written = write_file_atomically(dir, name, text); !written) {
    return fail("Failed to write backup: " + written.error());
  }
  return path_text(dir / name);
}

// Because local_backup creates a missing folder, asking for a backup before one was ever written
// ends as a "Read backup failed" error, not as a folder error.
CommandResult read_cloud_backup(const Json& args, AppServices& app) {
  auto backup = local_backup(args, "read_cloud_backup", app);
  if (!backup) return fail(backup.error());
  auto text = read_backup_text(backup.value().dir / backup.value().name);
  if (!text) return fail("Read backup failed: " + text.error());
  return Json(std::move(text).value());
}

// Answers bare file names, not paths, as the commands with a "filename" argument expect them. No
// backups gives an empty array.
CommandResult list_cloud_backups(const Json&, AppServices& app) {
  auto dir = resolve_cloud_backups_dir(app);
  if (!dir) return fail(dir.error());
  std::vector<std::string> names;
  // Passing ec makes the iterator report errors through it instead of throwing. If the folder
  // cannot be opened, the loop ends at once and the answer is an empty array.
  std::error_code ec;
  // An unreadable folder or entry shortens the list instead of failing it.
  for (fs::directory_iterator it(dir.value(), ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (ends_with_backup_extension(name)) names.push_back(std::move(name));
  }
  // Byte order, newest first for the names of one school (their dates follow the code).
  std::sort(names.begin(), names.end(), std::greater<>());
  Json answer = Json::array();
  // Converted only after sorting, so the order follows the bytes on disk.
  for (const auto& name : names) answer.push_back(to_lossy_utf8(name));
  return answer;
}

// The local backup is looked up before the sync folder is touched, so a missing backup creates no
// folder there. The copy keeps the backup's name, and the answer is its full path.
CommandResult copy_backup_to_sync_folder(const Json& args, AppServices& app) {
  auto backup = local_backup(args, "copy_backup_to_sync_folder", app);
  if (!backup) return fail(backup.error());
  auto& [dir, name] = backup.value();
  const fs::path source = dir / name;
  if (!names_regular_file(source)) return fail("Local backup not found — run Backup Now first.");

  auto raw_folder = read_text(args, "copy_backup_to_sync_folder", "syncFolder");
  if (!raw_folder) return fail(raw_folder.error());
  std::string_view folder_text = trim_white_space(raw_folder.value());
  if (folder_text.empty()) return fail("Sync folder path is empty.");
  if (has_control_characters(folder_text)) {
    return fail("Cannot create sync folder: the path contains control characters");
  }
  // Built only after the control-character check, since a NUL inside the text would cut the path
  // short in the system calls.
  const fs::path folder(folder_text);
  // A relative path would land beside wherever the program was started, e.g. a Windows path
  // such as C:\Users\X\OneDrive carried over from another computer's settings.
  if (!folder.is_absolute()) return fail("Cannot create sync folder: path must be absolute");
  std::error_code ec;
  // Creates missing parents too, and a folder that already exists is not an error.
  fs::create_directories(folder, ec);
  if (ec) return fail("Cannot create sync folder: " + ec.message());

  if (auto copied = copy_file_atomically(source, folder, name); !copied) {
    return fail("Copy to sync folder failed: " + copied.error());
  }
  return path_text(folder / name);
}

// Reads a backup from anywhere on disk, so the name rules of validate_backup_file_name do not
// apply. The file is looked up before its extension is checked: a missing "notes.txt" answers "not
// found", an existing one answers that it must end with .tessary.bak.
CommandResult read_backup_file_at_path(const Json& args, AppServices&) {
  auto raw = read_text(args, "read_backup_file_at_path", "path");
  if (!raw) return fail(raw.error());
  std::string_view path_view = trim_white_space(raw.value());
  // A NUL would cut the path short at the C boundary, so such a path names nothing.
  if (path_view.empty() || has_control_characters(path_view) || !names_regular_file(fs::path(path_view))) {
    return fail("Backup file not found at that path.");
  }
  const fs::path path(path_view);
  if (!ends_with_backup_extension(path.filename().string())) return fail("File must end with .tessary.bak");
  auto text = read_backup_text(path);
  if (!text) return fail("Read failed: " + text.error());
  return Json(std::move(text).value());
}

}  // namespace

// Trims first, then checks and returns the trimmed name. Two dots are refused anywhere, so
// "a..b.tessary.bak" fails as well. The 255-byte limit includes the 12-byte extension, which
// leaves 243 bytes before it.
Result<std::string> validate_backup_file_name(std::string_view raw) {
  std::string_view name = trim_white_space(raw);
  const bool valid = !name.empty() && name.find("..") == std::string_view::npos &&
                     name.find_first_of("/\\:") == std::string_view::npos && !has_control_characters(name) &&
                     name.size() <= kMaxFileNameBytes && ends_with_backup_extension(name);
  if (!valid) return fail("Invalid backup filename");
  return std::string(name);
}

Result<fs::path> resolve_cloud_backups_dir(const AppServices& app) {
  auto base = app.app_data_dir();
  if (!base) return fail("app_data_dir: " + base.error());
  fs::path dir = base.value() / kCloudBackupsFolder;
  std::error_code ec;
  // True only when the folder was made by this call. An existing folder gives false without an
  // error.
  bool created = fs::create_directories(dir, ec);
  if (ec) return fail("create backup dir: " + ec.message());
  // Only a new folder gets mode 0700; one that was already there keeps the permissions it has.
  // Parents made on the way are not changed here.
  if (created) fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);
  // Catches a failed permission change; when that step was skipped, ec is still clear from the
  // check above.
  if (ec) return fail("create backup dir: " + ec.message());
  return dir;
}

// The argument names listed here must match the ones the bodies read, and their order is the order
// in which the bodies read them.
std::vector<CommandSpec> backup_file_commands() {
  return {
      {"write_cloud_backup",
       RunMode::Inline,
       {{"filename", ArgKind::Text}, {"contentBase64", ArgKind::Text}, {"keepExisting", ArgKind::OptionalBoolean}},
       write_cloud_backup},
      {"read_cloud_backup", RunMode::Inline, {{"filename", ArgKind::Text}}, read_cloud_backup},
      {"list_cloud_backups", RunMode::Inline, {}, list_cloud_backups},
      {"read_backup_file_at_path", RunMode::Inline, {{"path", ArgKind::Text}}, read_backup_file_at_path},
      {"copy_backup_to_sync_folder", RunMode::Inline, {{"filename", ArgKind::Text}, {"syncFolder", ArgKind::Text}},
       copy_backup_to_sync_folder},
  };
}

}  // namespace tessary
