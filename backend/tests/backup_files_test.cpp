/*
 * Checks the backup commands from the file name rule up to what ends on disk. The first two tests
 * call `validate_backup_file_name` alone; the command tests go through the fixture's `call`, which
 * answers a JSON envelope, and many then read `backups` back for names, contents and left-over
 * files. Failures are brought about for real, with a file size limit, removed permissions, or a
 * folder or FIFO in a file's place. Cases that rest on permission bits do not run as root.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <mutex>
#include <set>
#include <thread>

#include "commands/backup_file_commands.h"
#include "support/backup_fixture.h"

namespace tessary {
namespace {

using testing::BackupFixture;
using testing::error_envelope;
using testing::FileSizeLimit;
using testing::ok_envelope;
namespace fs = std::filesystem;

const std::string kInvalid = "Invalid backup filename";

TEST(BackupFileName, AcceptsTrimmedNamesThatStayInsideTheFolder) {
  struct Case {
    std::string raw;
    std::string trimmed;
  };
  // The extension takes 12 bytes, so 243 letters give exactly 255 and pass, while the 244 in the
  // next test give 256 and fail.
  const Case cases[] = {
      {"tessary-S1-20260131-0815.tessary.bak", "tessary-S1-20260131-0815.tessary.bak"},
      {" \t x.tessary.bak\r\n", "x.tessary.bak"},
      {"\u00a0\u3000x.tessary.bak\u2003\u0085", "x.tessary.bak"},  // non-ASCII white space
      {"\ufeffx.tessary.bak", "\ufeffx.tessary.bak"},               // U+FEFF is not white space
      {".tessary.bak", ".tessary.bak"},                             // the extension alone
      {"a.b.tessary.bak", "a.b.tessary.bak"},
      {std::string(243, 'n') + ".tessary.bak", std::string(243, 'n') + ".tessary.bak"},  // 255 bytes
  };
  for (const auto& c : cases) {
    auto r = validate_backup_file_name(c.raw);
    // ASSERT and not EXPECT, since the value read next exists only in a successful result.
    ASSERT_TRUE(r.ok()) << c.raw;
    EXPECT_EQ(r.value(), c.trimmed);
  }
}

TEST(BackupFileName, RefusesEverythingElse) {
  // "a..b.tessary.bak" has a valid ending and no separator, so the two dots alone refuse it. The
  // length 14 is x, the NUL and the 12 bytes of the extension. U+0085 is trimmed at the end of a
  // name in the test above but refused inside one, so only what is left after trimming is judged.
  const std::string cases[] = {
      "",
      " \u3000 ",
      "a..b.tessary.bak",
      "../x.tessary.bak",
      "x.tessary..bak",
      "sub/x.tessary.bak",
      "/tmp/x.tessary.bak",
      "sub\\x.tessary.bak",
      "C:x.tessary.bak",
      "x.TESSARY.BAK",
      "x.tessary.bak.txt",
      "x.tessary.ba",
      std::string("x\0.tessary.bak", 14),  // would write a file called "x" at the C boundary
      "x\n.tessary.bak",
      "x\x1b.tessary.bak",
      "x\x7f.tessary.bak",
      "x\u0085y.tessary.bak",  // a C1 control inside the name
      std::string(244, 'n') + ".tessary.bak",  // 256 bytes: longer than a file name can be
  };
  for (const auto& raw : cases) {
    auto r = validate_backup_file_name(raw);
    ASSERT_FALSE(r.ok()) << raw;
    EXPECT_EQ(r.error(), kInvalid);
  }
}

using BackupFiles = BackupFixture;

TEST_F(BackupFiles, AllFiveCommandsAreInTheTable) {
  for (const char* name : {"write_cloud_backup", "read_cloud_backup", "list_cloud_backups",
                           "read_backup_file_at_path", "copy_backup_to_sync_folder"}) {
    auto found = std::find_if(command_table().begin(), command_table().end(),
                              [&](const CommandSpec& s) { return s.name == name; });
    // Stops the test at a missing name, because the next line dereferences `found`.
    ASSERT_NE(found, command_table().end()) << name;
    EXPECT_EQ(found->mode, RunMode::Inline) << name;
  }
}

TEST_F(BackupFiles, BadNamesAreRefusedByEveryCommandThatTakesOne) {
  const Json names[] = {"a/b.tessary.bak", std::string("x\0.tessary.bak", 14), "../escape.tessary.bak"};
  for (const auto& name : names) {
    EXPECT_EQ(call("write_cloud_backup", {{"filename", name}, {"contentBase64", "QUJD"}}), error_envelope(kInvalid));
    EXPECT_EQ(call("read_cloud_backup", {{"filename", name}}), error_envelope(kInvalid));
    EXPECT_EQ(call("copy_backup_to_sync_folder", {{"filename", name}, {"syncFolder", (root / "s").string()}}),
              error_envelope(kInvalid));
  }
  // These are the places the bad names could have reached: `x` is the second name cut at its NUL,
  // and the other file is the `../` name followed out of the backup folder.
  EXPECT_FALSE(fs::exists(backups / "x"));
  EXPECT_FALSE(fs::exists(root / "data" / "tessary.backup.test" / "escape.tessary.bak"));
}

TEST_F(BackupFiles, WriteStoresTrimmedTextUnderTheTrimmedNamePrivately) {
  // Name and text are both padded with ASCII and wider white space, which must be gone before the
  // path is built and the bytes are stored.
  auto answer = call("write_cloud_backup", {{"filename", "\u00a0 b.tessary.bak\t"},
                                            {"contentBase64", "\u2003\r\n  c2FsdA==\n\u3000"}});
  EXPECT_EQ(answer, ok_envelope((backups / "b.tessary.bak").string()));
  EXPECT_EQ(read_bytes(backups / "b.tessary.bak"), "c2FsdA==");

  struct stat file {}, folder {};
  ASSERT_EQ(::stat((backups / "b.tessary.bak").c_str(), &file), 0);
  ASSERT_EQ(::stat(backups.c_str(), &folder), 0);
  // The mask 0777 drops the file type bits. Group and others get nothing; the folder also has the
  // owner's execute bit, without which it could not be entered.
  EXPECT_EQ(file.st_mode & 0777, 0600u);
  EXPECT_EQ(folder.st_mode & 0777, 0700u);

  // The page gets back exactly what is stored.
  EXPECT_EQ(call("read_cloud_backup", {{"filename", "b.tessary.bak"}}), ok_envelope("c2FsdA=="));
}

TEST_F(BackupFiles, BlankContentIsRefusedAfterTheFolderIsCreated) {
  // The fixture has not made the folder, so finding it afterwards shows that the command creates
  // it before it refuses the text.
  EXPECT_FALSE(fs::exists(backups));
  EXPECT_EQ(call("write_cloud_backup", {{"filename", "e.tessary.bak"}, {"contentBase64", " \n\u00a0"}}),
            error_envelope("Backup payload is empty."));
  EXPECT_TRUE(fs::is_directory(backups));
  EXPECT_TRUE(entries(backups).empty());
}

TEST_F(BackupFiles, OverwriteReplacesTheWholeFile) {
  call("write_cloud_backup", {{"filename", "o.tessary.bak"}, {"contentBase64", std::string(5000, 'L')}});
  // With 5 bytes over 5000, a write in place that did not truncate would leave the old tail.
  call("write_cloud_backup", {{"filename", "o.tessary.bak"}, {"contentBase64", "short"}});
  EXPECT_EQ(read_bytes(backups / "o.tessary.bak"), "short");
  EXPECT_EQ(entries(backups), std::vector<std::string>{"o.tessary.bak"});
}

TEST_F(BackupFiles, KeepingExistingFilesTakesTheNextFreeNumberedName) {
  const std::string name = "tessary-S1-20260131-0815-pre-restore.tessary.bak";
  // `flag` is JSON rather than bool so that the same call can also send null, false or a wrong
  // type.
  const auto keep = [&](const std::string& text, Json flag = true) {
    return call("write_cloud_backup", {{"filename", " " + name}, {"contentBase64", text}, {"keepExisting", flag}});
  };
  EXPECT_EQ(keep("first"), ok_envelope((backups / name).string()));
  // The number goes before the whole extension and counting starts at 2.
  EXPECT_EQ(keep("second"), ok_envelope((backups / "tessary-S1-20260131-0815-pre-restore-2.tessary.bak").string()));
  // Whatever holds a name keeps it, a link to nowhere included (it is not followed).
  write_bytes(backups / "tessary-S1-20260131-0815-pre-restore-3.tessary.bak", "someone else's");
  // An existence check that follows links would call this name free, and writing through the link
  // would create `nowhere`. So "third" passes over 3 and 4 and takes 5.
  fs::create_symlink(root / "nowhere", backups / "tessary-S1-20260131-0815-pre-restore-4.tessary.bak");
  EXPECT_EQ(keep("third"), ok_envelope((backups / "tessary-S1-20260131-0815-pre-restore-5.tessary.bak").string()));

  EXPECT_EQ(read_bytes(backups / name), "first");
  EXPECT_EQ(read_bytes(backups / "tessary-S1-20260131-0815-pre-restore-2.tessary.bak"), "second");
  EXPECT_EQ(read_bytes(backups / "tessary-S1-20260131-0815-pre-restore-3.tessary.bak"), "someone else's");
  EXPECT_FALSE(fs::exists(root / "nowhere"));
  EXPECT_EQ(read_bytes(backups / "tessary-S1-20260131-0815-pre-restore-5.tessary.bak"), "third");
  // The five are the plain name, 2, 3, the link at 4, and 5. The listing below counts the link
  // too.
  EXPECT_EQ(entries(backups).size(), 5u) << "no temporary file is left";
  EXPECT_EQ(call("list_cloud_backups")["value"].size(), 5u);

  // Without the flag (absent, null or false) a write replaces, as before.
  for (const Json& flag : {Json(nullptr), Json(false)}) {
    EXPECT_EQ(keep("replaced", flag), ok_envelope((backups / name).string()));
    EXPECT_EQ(read_bytes(backups / name), "replaced");
  }
  // Replacing touched the plain name only, so the count is unchanged.
  EXPECT_EQ(entries(backups).size(), 5u);
  // Text is a type error here and is not taken for true.
  EXPECT_EQ(keep("x", "yes"), error_envelope("invalid args `keepExisting` for command `write_cloud_backup`: "
                                             "invalid type: string, expected a boolean"));
}

// Eight threads write five times each under one name, so 40 answers must lead to 40 separate
// files.
TEST_F(BackupFiles, WritersKeepingExistingFilesAtOnceNeverShareAName) {
  constexpr int kWriters = 8;
  constexpr int kEach = 5;
  std::vector<std::thread> writers;
  std::mutex answers_lock;
  std::vector<Json> answers;
  for (int w = 0; w < kWriters; ++w) {
    // `w` is captured by value because the loop goes on changing its own while the threads run.
    writers.emplace_back([&, w] {
      for (int i = 0; i < kEach; ++i) {
        Json answer = call("write_cloud_backup", {{"filename", "same.tessary.bak"},
                                                  {"contentBase64", "writer " + std::to_string(w) + " #" + std::to_string(i)},
                                                  {"keepExisting", true}});
        // Guards only the vector. Taking the lock before `call` would run the writes one after
        // another and the test would no longer show a race.
        std::lock_guard<std::mutex> hold(answers_lock);
        answers.push_back(answer);
      }
    });
  }
  // After the joins no thread touches `answers`, so it is read below without the lock.
  for (auto& writer : writers) writer.join();
  std::set<std::string> contents;
  for (const auto& answer : answers) {
    ASSERT_EQ(answer["ok"], true) << answer;
    // The texts, such as "writer 3 #2", are all different. Had two writes shared a file, two
    // answers would read the same text and the set would hold fewer than 40.
    contents.insert(read_bytes(answer["value"].get<std::string>()));
  }
  EXPECT_EQ(contents.size(), static_cast<std::size_t>(kWriters * kEach)) << "every write kept its own file";
  EXPECT_EQ(entries(backups).size(), static_cast<std::size_t>(kWriters * kEach));
}

TEST_F(BackupFiles, KeepingExistingFilesFailsCleanly) {
  fs::create_directories(backups);
  write_bytes(backups / "full.tessary.bak", "old");
  // Numbers 2 to 1000 are 999 names, which with the plain one make 1000 and leave no candidate
  // free.
  for (int n = 2; n <= 1000; ++n) write_bytes(backups / ("full-" + std::to_string(n) + ".tessary.bak"), "old");
  EXPECT_EQ(call("write_cloud_backup", {{"filename", "full.tessary.bak"}, {"contentBase64", "new"}, {"keepExisting", true}}),
            error_envelope("Failed to write backup: no free name from full.tessary.bak to full-1000.tessary.bak"));
  EXPECT_EQ(entries(backups).size(), 1000u) << "no temporary file is left";

  Json answer;
  {
    FileSizeLimit limit(1000);
    answer = call("write_cloud_backup",
                  {{"filename", "f.tessary.bak"}, {"contentBase64", std::string(3000, 'B')}, {"keepExisting", true}});
  }
  EXPECT_EQ(answer, error_envelope("Failed to write backup: File too large"));
  // This name was free, so the failure comes from writing the text; the name must not be left
  // holding a cut-off backup.
  EXPECT_FALSE(fs::exists(backups / "f.tessary.bak"));
  EXPECT_EQ(entries(backups).size(), 1000u);
}

TEST_F(BackupFiles, FailedWriteKeepsTheOldFileAndLeavesNoTemporaryFile) {
  const std::string old_text(4000, 'A');
  // Written before the limit exists, so the old 4000 bytes are stored whole.
  call("write_cloud_backup", {{"filename", "f.tessary.bak"}, {"contentBase64", old_text}});
  Json answer;
  {
    FileSizeLimit limit(1000);  // the new text fails part-way, like a full disk
    answer = call("write_cloud_backup", {{"filename", "f.tessary.bak"}, {"contentBase64", std::string(3000, 'B')}});
  }
  EXPECT_EQ(answer, error_envelope("Failed to write backup: File too large"));
  // Any write into the file itself would show here, as a shorter text or as B in place of A.
  EXPECT_EQ(read_bytes(backups / "f.tessary.bak"), old_text);
  EXPECT_EQ(entries(backups), std::vector<std::string>{"f.tessary.bak"});
}

TEST_F(BackupFiles, WriteFailuresNameTheirCause) {
  // A folder where the file should be.
  fs::create_directories(backups / "d.tessary.bak");
  EXPECT_EQ(call("write_cloud_backup", {{"filename", "d.tessary.bak"}, {"contentBase64", "x"}}),
            error_envelope("Failed to write backup: Is a directory"));
  // Only the folder is listed, so nothing written on the way to the failed replacement is left.
  EXPECT_EQ(entries(backups), std::vector<std::string>{"d.tessary.bak"});

  if (!running_as_root()) {
    fs::permissions(backups, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(call("write_cloud_backup", {{"filename", "r.tessary.bak"}, {"contentBase64", "x"}}),
              error_envelope("Failed to write backup: Permission denied"));
    // Write permission must be back before `remove_all` below, which deletes the folder's entries.
    fs::permissions(backups, fs::perms::owner_all);
  }

  // A file where the backup folder should be.
  fs::remove_all(backups);
  write_bytes(backups, "not a folder");
  auto answer = call("write_cloud_backup", {{"filename", "x.tessary.bak"}, {"contentBase64", "x"}});
  // `rfind` with position 0 tests for a prefix; the cause after it is left open.
  EXPECT_EQ(answer["error"].get<std::string>().rfind("create backup dir: ", 0), 0u) << answer;
  // A file in the folder's place fails the listing, whereas a folder that cannot be read lists as
  // empty in the last test.
  EXPECT_EQ(call("list_cloud_backups")["ok"], false);
}

TEST_F(BackupFiles, UnusableApplicationDataFolderIsReported) {
  write_bytes(root / "plain-file", "x");
  // The data home becomes a plain file, beneath which no folder can be made.
  EnvStore::instance().set_override("XDG_DATA_HOME", (root / "plain-file").string());
  // `read_backup_file_at_path` is not in this list; it takes a full path of its own.
  for (const auto& [cmd, args] : std::vector<std::pair<std::string, Json>>{
           {"write_cloud_backup", {{"filename", "x.tessary.bak"}, {"contentBase64", "x"}}},
           {"read_cloud_backup", {{"filename", "x.tessary.bak"}}},
           {"list_cloud_backups", Json::object()},
           {"copy_backup_to_sync_folder", {{"filename", "x.tessary.bak"}, {"syncFolder", "/tmp"}}}}) {
    auto answer = call(cmd, args);
    ASSERT_EQ(answer["ok"], false) << cmd;
    EXPECT_EQ(answer["error"].get<std::string>().rfind("app_data_dir: ", 0), 0u) << answer;
  }
}

TEST_F(BackupFiles, ReadFailuresNameTheirCause) {
  fs::create_directories(backups / "dir.tessary.bak");
  testing::BackupFixture::write_bytes(backups / "bad.tessary.bak", "\xff\xfe\x41");
  ASSERT_EQ(::mkfifo((backups / "pipe.tessary.bak").c_str(), 0600), 0);
  struct Case {
    std::string name;
    std::string error;
  };
  // A folder and a FIFO exist but are not regular files, and the answer says so. Reading by path
  // answers "not found" for the same two kinds.
  const Case cases[] = {
      {"missing.tessary.bak", "Read backup failed: No such file or directory"},
      {"bad.tessary.bak", "Read backup failed: the file is not valid UTF-8 text"},
      {"dir.tessary.bak", "Read backup failed: not a regular file"},
      {"pipe.tessary.bak", "Read backup failed: not a regular file"},  // answers at once, no writer needed
  };
  for (const auto& c : cases) EXPECT_EQ(call("read_cloud_backup", {{"filename", c.name}}), error_envelope(c.error));
}

TEST_F(BackupFiles, ListAnswersBackupNamesInDescendingByteOrder) {
  // Nothing has created the backup folder yet, and that gives an empty list, not an error.
  EXPECT_EQ(call("list_cloud_backups"), ok_envelope(Json::array()));
  for (const char* name : {"tessary-ALPHA-20260105-0900.tessary.bak", "tessary-ALPHA-20260201-0700.tessary.bak",
                           "notes.txt", "tessary-BETA-20250101-0000.tessary.bak", "upper.TESSARY.BAK",
                           "tessary-\xc3\xa9-20240101-0000.tessary.bak", ".tessary.bak"}) {
    write_bytes(backups / name, "x");
  }
  fs::create_directories(backups / "folder.tessary.bak");  // the kind of entry is not examined
  // Names compare byte by byte from the left: `t` is above `f`, which is above the dot. After
  // "tessary-", 0xC3 is above `B` (0x42) and `B` above `A` (0x41), so BETA from 2025 comes before
  // ALPHA from 2026. Newest first therefore holds only among names with the same beginning, as
  // 20260201 before 20260105. "notes.txt" and the upper-case ending are left out.
  EXPECT_EQ(call("list_cloud_backups"), ok_envelope(Json::array({
                                            "tessary-\u00e9-20240101-0000.tessary.bak",  // byte 0xC3 sorts last
                                            "tessary-BETA-20250101-0000.tessary.bak",
                                            "tessary-ALPHA-20260201-0700.tessary.bak",
                                            "tessary-ALPHA-20260105-0900.tessary.bak",
                                            "folder.tessary.bak",
                                            ".tessary.bak",
                                        })));
}

TEST_F(BackupFiles, UnreadableFolderListsAsEmpty) {
  if (running_as_root()) GTEST_SKIP() << "root reads any folder";
  write_bytes(backups / "a.tessary.bak", "x");
  // Write and execute without read: names inside could still be opened, but the folder cannot be
  // listed.
  fs::permissions(backups, fs::perms::owner_write | fs::perms::owner_exec);
  EXPECT_EQ(call("list_cloud_backups"), ok_envelope(Json::array()));
}

}  // namespace
}  // namespace tessary
