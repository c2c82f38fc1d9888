/*
 * Drives the copy-to-folder and read-at-path commands through the fixture's `call` and compares
 * their answers, so that both the error texts and the order of the checks are fixed. Files are
 * laid out under `root` and `backups`, a command runs, and the folders are read back to see what
 * it left behind. Cases that rest on permission bits are left out for root, whom those bits do not
 * stop.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "commands/backup_file_commands.h"
#include "support/backup_fixture.h"

namespace tessary {
namespace {

using testing::BackupFixture;
using testing::error_envelope;
using testing::FileSizeLimit;
using testing::ok_envelope;
namespace fs = std::filesystem;

const std::string kNotFoundLocal = "Local backup not found — run Backup Now first.";

class BackupCopy : public BackupFixture {
 protected:
  Json copy(const std::string& name, const std::string& folder) {
    return call("copy_backup_to_sync_folder", {{"filename", name}, {"syncFolder", folder}});
  }
};

TEST_F(BackupCopy, RefusalsComeInTheirOrder) {
  write_bytes(backups / "s.tessary.bak", "cipher");
  // A directory with a backup's name is no source: its row answers "not found" although the folder
  // it asks for could be made.
  fs::create_directories(backups / "dir.tessary.bak");
  write_bytes(root / "plain-file", "x");
  struct Case {
    std::string name;
    std::string folder;
    std::string error;
  };
  // The folder is trimmed before the empty check, so U+00A0 and a line break leave nothing. A
  // drive-letter path has no leading slash and so is not absolute here. The length 2 keeps the NUL
  // in the string, where a plain literal would end at it.
  const Case cases[] = {
      {"missing.tessary.bak", "  ", kNotFoundLocal},  // the source is checked before the folder
      {"dir.tessary.bak", (root / "sync").string(), kNotFoundLocal},
      {"s.tessary.bak", " \u00a0\n", "Sync folder path is empty."},
      {"s.tessary.bak", "OneDrive/Backups", "Cannot create sync folder: path must be absolute"},
      {"s.tessary.bak", "C:\\Users\\X\\OneDrive", "Cannot create sync folder: path must be absolute"},
      {"s.tessary.bak", (root / "a").string() + std::string("\0b", 2),
       "Cannot create sync folder: the path contains control characters"},
      {"s.tessary.bak", (root / "plain-file" / "sub").string(), "Cannot create sync folder: Not a directory"},
  };
  for (const auto& c : cases) EXPECT_EQ(copy(c.name, c.folder), error_envelope(c.error)) << c.folder;
  // Cut at its NUL, the path in the control-character row would have been `a`, a folder that can
  // be made.
  EXPECT_FALSE(fs::exists(root / "a"));
  EXPECT_FALSE(fs::exists(root / "sync"));
}

TEST_F(BackupCopy, CreatesTheFolderChainAndReplacesAnEarlierCopy) {
  const fs::path folder = root / "OneDrive" / "Tessary" / "nested";
  write_bytes(backups / "c.tessary.bak", "first-long-content");
  // The answer is the path built from the trimmed name and folder.
  EXPECT_EQ(copy(" c.tessary.bak ", "  " + folder.string() + "\u3000"), ok_envelope((folder / "c.tessary.bak").string()));
  write_bytes(backups / "c.tessary.bak", "second");
  // The new text has 6 bytes against 18, so writing over the old copy without truncating would
  // leave "secondlong-content".
  copy("c.tessary.bak", folder.string());
  EXPECT_EQ(read_bytes(folder / "c.tessary.bak"), "second");
  EXPECT_EQ(entries(folder), std::vector<std::string>{"c.tessary.bak"});

  // Choosing the backup folder itself as the sync folder keeps the file intact.
  EXPECT_EQ(copy("c.tessary.bak", backups.string()), ok_envelope((backups / "c.tessary.bak").string()));
  // Source and target are the same file here; truncating the target before reading the source
  // would empty it.
  EXPECT_EQ(read_bytes(backups / "c.tessary.bak"), "second");
}

TEST_F(BackupCopy, FailedCopyLeavesNoPartialFile) {
  const fs::path folder = root / "sync";
  write_bytes(backups / "big.tessary.bak", std::string(3000, 'N'));
  write_bytes(folder / "big.tessary.bak", "previous copy");
  fs::create_directories(folder / "taken.tessary.bak");
  write_bytes(backups / "taken.tessary.bak", "x");

  Json answer;
  {
    // The 3000-byte source exceeds this limit of 1000, so the copy breaks off. The limit object
    // lives only in this block, before the checks.
    FileSizeLimit limit(1000);
    answer = copy("big.tessary.bak", folder.string());
  }
  EXPECT_EQ(answer, error_envelope("Copy to sync folder failed: File too large"));
  // The earlier copy survives only if the target is replaced after the new text is complete.
  EXPECT_EQ(read_bytes(folder / "big.tessary.bak"), "previous copy");

  EXPECT_EQ(copy("taken.tessary.bak", folder.string()), error_envelope("Copy to sync folder failed: Is a directory"));
  EXPECT_EQ(entries(folder), (std::vector<std::string>{"big.tessary.bak", "taken.tessary.bak"}));

  if (!running_as_root()) {
    const fs::path locked = root / "locked";
    fs::create_directories(locked);
    // Read and execute without write: the folder can be entered, but no file can be created in it.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(copy("big.tessary.bak", locked.string()), error_envelope("Copy to sync folder failed: Permission denied"));
  }
}

using BackupReadAtPath = BackupFixture;

TEST_F(BackupReadAtPath, AnswersTheTextOfARegularBackupFileAnywhere) {
  write_bytes(root / "USB drive" / "t.tessary.bak", "ZW5jcnlwdGVk\n");
  EXPECT_EQ(call("read_backup_file_at_path", {{"path", "\t" + (root / "USB drive" / "t.tessary.bak").string() + " \n"}}),
            ok_envelope("ZW5jcnlwdGVk\n"));  // stored text unchanged; the page trims it
}

TEST_F(BackupReadAtPath, RefusesWhatIsNotARegularBackupFile) {
  const fs::path good = root / "g.tessary.bak";
  write_bytes(good, "x");
  write_bytes(root / "notes.txt", "x");
  write_bytes(root / "UP.TESSARY.BAK", "x");
  write_bytes(root / "bad.tessary.bak", "\xff\xfe\x41");
  fs::create_directories(root / "folder.tessary.bak");
  ASSERT_EQ(::mkfifo((root / "pipe.tessary.bak").c_str(), 0600), 0);
  // Opening a FIFO through a link would block just like opening it directly, hence a row of its
  // own.
  fs::create_symlink(root / "pipe.tessary.bak", root / "link.tessary.bak");
  // A sparse file just over the limit: its size is refused before anything is read.
  write_bytes(root / "huge.tessary.bak", "");
  // Makes the length 536870913, one byte more than the limit named in the error below.
  ASSERT_EQ(::truncate((root / "huge.tessary.bak").c_str(), off_t(kMaxBackupFileBytes) + 1), 0);

  const std::string not_found = "Backup file not found at that path.";
  struct Case {
    std::string path;
    std::string error;
  };
  // In the NUL row, a path cut at the NUL would be the good file and its text would be answered.
  const Case cases[] = {
      {"", not_found},
      {(root / "folder.tessary.bak").string(), not_found},
      {(root / "missing.txt").string(), not_found},  // existence comes before the extension
      {(root / "pipe.tessary.bak").string(), not_found},  // a FIFO answers at once instead of blocking
      {(root / "link.tessary.bak").string(), not_found},
      {good.string() + std::string("\0.txt", 5), not_found},
      {(root / "notes.txt").string(), "File must end with .tessary.bak"},
      {(root / "UP.TESSARY.BAK").string(), "File must end with .tessary.bak"},
      {(root / "bad.tessary.bak").string(), "Read failed: the file is not valid UTF-8 text"},
      {(root / "huge.tessary.bak").string(), "Read failed: the file is larger than 536870912 bytes"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(call("read_backup_file_at_path", {{"path", c.path}}), error_envelope(c.error)) << c.path;
  }

  // Comes last because it strips `good` of its permissions. The file is still there and regular,
  // so the failure comes from the read and not from the lookup.
  if (!running_as_root()) {
    fs::permissions(good, fs::perms::none);
    EXPECT_EQ(call("read_backup_file_at_path", {{"path", good.string()}}),
              error_envelope("Read failed: Permission denied"));
  }
}

}  // namespace
}  // namespace tessary
