/*
 * Checks that temporary files left by interrupted atomic writes are deleted and that their
 * neighbours survive. A file qualifies by its whole name, ".tessary-" plus six letters or digits
 * plus ".part", and by being a regular file. The first test calls the sweep directly; the second
 * goes through setup_application, which has to reach both the data folder and cloud-backups.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/app_services.h"
#include "app/setup.h"
#include "platform/env_store.h"
#include "storage/atomic_file.h"

namespace tessary {
namespace {

namespace fs = std::filesystem;

class LeftPartFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X characters in place, so this has to be a writable array and not
    // a pointer to a literal.
    char pattern[] = "/tmp/tessary-part-test-XXXXXX";
    // A fatal failure here makes gtest skip the test body, so no test runs with an empty dir.
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    // The error_code overload keeps a failed cleanup from throwing out of TearDown.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  void make_file(const std::string& name) { std::ofstream(dir / name) << "partial"; }

  fs::path dir;
};

TEST_F(LeftPartFiles, OnlyOurOwnTemporaryFilesAreRemoved) {
  struct Case {
    const char* name;
    bool removed;
  };
  const Case files[] = {
      {".tessary-a1B2c3.part", true},
      {".tessary-ZZZZZZ.part", true},
      {"school.tessary.bak", false},          // a finished backup
      {".tessary-a1B2c.part", false},         // one character short
      {".tessary-a1B2c3d.part", false},       // one too many
      {".tessary-a1_2c3.part", false},        // not a character mkstemp uses
      {"tessary-a1B2c3.part", false},         // not hidden
      {".tessary-a1B2c3.part.bak", false},
      {".Tessary-Update-a1B2c3.part", false},  // another writer's pattern
      {"notes.part", false},
  };
  for (const auto& f : files) make_file(f.name);
  // "dir123" and "link12" are six characters each, so both names match the pattern and the file
  // type alone spares them.
  fs::create_directory(dir / ".tessary-dir123.part");
  make_file("target");
  fs::create_symlink(dir / "target", dir / ".tessary-link12.part");

  EXPECT_EQ(remove_left_temporary_files(dir), 2u);
  for (const auto& f : files) EXPECT_EQ(fs::exists(dir / f.name), !f.removed) << f.name;
  EXPECT_TRUE(fs::is_directory(dir / ".tessary-dir123.part"));
  EXPECT_TRUE(fs::is_symlink(dir / ".tessary-link12.part"));
  EXPECT_TRUE(fs::exists(dir / "target"));

  // A folder that does not exist counts as nothing removed, not as an error.
  EXPECT_EQ(remove_left_temporary_files(dir / "missing"), 0u);
  // Writing still works afterwards and leaves no temporary file of its own.
  ASSERT_TRUE(write_file_atomically(dir, "fresh.tessary.bak", "data").ok());
  EXPECT_EQ(remove_left_temporary_files(dir), 0u);
}

TEST_F(LeftPartFiles, StartUpClearsTheDataAndBackupFolders) {
  // This has to come before setup_application, which finds the data folder from XDG_DATA_HOME and
  // the identifier: here dir/tessary.part.test.
  EnvStore::instance().set_override("XDG_DATA_HOME", dir.string());
  AppServices app;
  app.config.identifier = "tessary.part.test";
  const fs::path data = dir / "tessary.part.test";
  fs::create_directories(data / "cloud-backups");
  for (const fs::path& p : {data / ".tessary-a1B2c3.part", data / "cloud-backups" / ".tessary-x9Y8z7.part",
                            data / "cloud-backups" / "kept.tessary.bak"}) {
    std::ofstream(p) << "partial";
  }
  setup_application(app);
  EXPECT_FALSE(fs::exists(data / ".tessary-a1B2c3.part"));
  EXPECT_FALSE(fs::exists(data / "cloud-backups" / ".tessary-x9Y8z7.part"));
  EXPECT_TRUE(fs::exists(data / "cloud-backups" / "kept.tessary.bak"));
  // The store is shared by the whole process, so an override left in place would point later tests
  // at a folder TearDown has deleted.
  EnvStore::instance().clear_for_tests();
}

}  // namespace
}  // namespace tessary
