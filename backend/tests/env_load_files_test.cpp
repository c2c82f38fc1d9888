/*
 * Runs the .env search over a scratch tree of real files, links and FIFOs and reads the outcome
 * from an EnvStore. The fixture creates the folders and puts their paths into context_; a test
 * then writes files, may change the context, calls load_env_files_with and asks the store for
 * keys. The rule behind most tests is that the first value found for a key stays, while the build
 * machine's files, once enabled, replace it. Nearly all tests use a store of their own, and one
 * goes through load_env_files and the store shared by the process.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "env/load_env_files.h"
#include "platform/env_store.h"

namespace tessary {
namespace {

namespace fs = std::filesystem;

// A scratch tree laid out like an installed program started from a working folder:
//   <root>/top/mid/work        current folder (entry 1 is work/.env, entry 2 work/backend/.env)
//   <root>/opt/app/bin/tessary executable (entry 4 opt/app/bin/.env, entry 5 opt/app/.env)
//   <root>/res                 given folder (entry 6)
//   <root>/dev/.env, <root>/dev/backend/.env   the build machine's files (entries 7 and 8)
class EnvLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the real name over the X's, so it needs a string it can change, and pattern
    // holds the finished path afterwards. Each test gets a folder of its own.
    std::string pattern = (fs::temp_directory_path() / "tessary-env-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    fs::create_directories(work());
    fs::create_directories(exe_folder());
    fs::create_directories(given());
    context_.current_folder = work();
    // Only the path is given and no such file is created, as the search needs nothing but the
    // folders above it.
    context_.executable = exe_folder() / "tessary";
    context_.given_folder = given();
    // The two build-machine paths are set here without creating files, and dev_overrides keeps its
    // default, so a test has to ask for them.
    context_.dev_root_env = root_ / "dev" / ".env";
    context_.dev_backend_env = root_ / "dev" / "backend" / ".env";
  }
  void TearDown() override {
    // With an error code the removal does not throw, so a failed clean-up cannot fail the test.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  fs::path work() const { return root_ / "top" / "mid" / "work"; }
  fs::path exe_folder() const { return root_ / "opt" / "app" / "bin"; }
  fs::path given() const { return root_ / "res"; }

  // Replaces earlier content and makes missing folders. The stream closes on return, so the text
  // is on disk before the next load.
  static void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
  }
  static void append(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::app);
    out << text;
  }

  // The store is new on each call, so a first value from an earlier case cannot stay and hide the
  // result.
  std::optional<std::string> load_and_get(const std::string& key) {
    EnvStore store;
    load_env_files_with(context_, store);
    return store.get(key);
  }

  fs::path root_;
  EnvSearchContext context_;
};

TEST_F(EnvLoad, FirstEntryFoundWinsAndEveryEntryIsRead) {
  const std::map<std::string, fs::path> entries = {
      {"cwd", work() / ".env"},
      {"backend", work() / "backend" / ".env"},
      {"exe", exe_folder() / ".env"},
      {"exe_parent", exe_folder().parent_path() / ".env"},
      {"given", given() / ".env"},
      {"ancestor", root_ / "top" / ".env"},
  };
  struct Case {
    std::vector<std::string> present;
    std::string winner;
  };
  // Down to the fifth row, each one drops the winner before it, which moves the win to the next
  // entry. The last row shows that entry 1 searches upwards: with no .env in work it finds
  // top/.env, and that beats backend/.env although it lies further away.
  const std::vector<Case> cases = {
      {{"cwd", "backend", "exe", "exe_parent", "given"}, "cwd"},
      {{"backend", "exe", "exe_parent", "given"}, "backend"},
      {{"exe", "exe_parent", "given"}, "exe"},
      {{"exe_parent", "given"}, "exe_parent"},
      {{"given"}, "given"},
      {{"ancestor", "backend", "exe"}, "ancestor"},  // two levels above the current folder
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("winner " + c.winner);
    // Files of the previous case would otherwise take part in this one; removing a file that is
    // not there is no error.
    for (const auto& [name, file] : entries) fs::remove(file);
    // SHARED carries the name of its file and so shows who won. The ONLY_ keys show that the
    // losing files were read too and the search did not end at the first hit.
    for (const auto& name : c.present) write(entries.at(name), "SHARED=" + name + "\nONLY_" + name + "=1\n");
    EnvStore store;
    load_env_files_with(context_, store);
    EXPECT_EQ(store.get("SHARED"), c.winner);
    for (const auto& name : c.present) EXPECT_EQ(store.get("ONLY_" + name), "1") << name;
  }
}

TEST_F(EnvLoad, EnvironmentBeatsEveryFileButTheBuildMachineOverrides) {
  for (const auto& file : {work() / ".env", work() / "backend" / ".env", work().parent_path() / ".env",
                           exe_folder() / ".env", exe_folder().parent_path() / ".env", given() / ".env"}) {
    write(file, "SUPABASE_URL=from-file\n");
  }
  ::setenv("SUPABASE_URL", "from-env", 1);
  EnvStore store;
  // The variable is taken out of the process right after this copy, so "from-env" can only come
  // from the store at load time.
  store.seed_from_environment();
  ::unsetenv("SUPABASE_URL");

  load_env_files_with(context_, store);
  EXPECT_EQ(store.get("SUPABASE_URL"), "from-env");
}

TEST_F(EnvLoad, BuildMachineFilesOverrideOnlyWhenEnabledAndBackendWins) {
  // A stands in all three files, B in two and C in one, so a single load shows the full ranking:
  // backend file, then root file, then the ordinary entry.
  write(work() / ".env", "A=cwd\nB=cwd\nC=cwd\n");
  write(context_.dev_root_env, "A=dev-root\nB=dev-root\n");
  write(context_.dev_backend_env, "A=dev-backend\n");

  // The build-machine files exist by now, so this load shows that they are ignored until switched
  // on.
  EnvStore off;
  load_env_files_with(context_, off);
  EXPECT_EQ(off.get("A"), "cwd");
  EXPECT_EQ(off.get("B"), "cwd");

  context_.dev_overrides = true;
  EnvStore on;
  // Gives A a value before the load. An ordinary file would leave it alone, but the build
  // machine's file still replaces it.
  on.set_override("A", "from-env");
  load_env_files_with(context_, on);
  EXPECT_EQ(on.get("A"), "dev-backend");
  EXPECT_EQ(on.get("B"), "dev-root");
  EXPECT_EQ(on.get("C"), "cwd");

  // A changed build-machine value takes effect at the next load.
  write(context_.dev_backend_env, "A=dev-backend-2\n");
  load_env_files_with(context_, on);
  EXPECT_EQ(on.get("A"), "dev-backend-2");
}

TEST_F(EnvLoad, ReloadAddsNewKeysButKeepsFirstValues) {
  write(exe_folder() / ".env", "SUPABASE_URL=https://one.example\n");
  EnvStore store;
  load_env_files_with(context_, store);
  // No value at all is different from an empty one; only a missing key can still be filled by a
  // later load.
  EXPECT_EQ(store.get("CLOUD_ENCRYPTION_KEY"), std::nullopt);

  append(exe_folder() / ".env", "CLOUD_ENCRYPTION_KEY=first\n");
  load_env_files_with(context_, store);
  EXPECT_EQ(store.get("CLOUD_ENCRYPTION_KEY"), "first");

  write(exe_folder() / ".env", "SUPABASE_URL=https://two.example\nCLOUD_ENCRYPTION_KEY=second\n");
  // Both keys already have values, so the rewritten file changes nothing in this store. Only the
  // build machine's files can replace a value on reload.
  load_env_files_with(context_, store);
  EXPECT_EQ(store.get("SUPABASE_URL"), "https://one.example");
  EXPECT_EQ(store.get("CLOUD_ENCRYPTION_KEY"), "first");
}

// Entry 2 (backend/.env) shows the look-up alone: entries 1 and 3 both search for .env.
TEST_F(EnvLoad, UpwardLookupPassesOverFoldersAndStopsAtOtherErrors) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& near)> arrange;
    std::optional<std::string> expected;
  };
  // What is missing or is neither a file nor a link to one is passed over, and the search goes on
  // upwards. Any other trouble ends it without a value, so "above" must not be used in the last
  // two rows. The over-large text is the limit plus the six bytes of "K=big\n".
  const std::vector<Case> cases = {
      {"nothing near, found two levels up", [](const fs::path&) {}, "above"},
      {"a folder of that name is passed over", [](const fs::path& near) { fs::create_directories(near); },
       "above"},
      {"a FIFO of that name is passed over without blocking",
       [](const fs::path& near) { ASSERT_EQ(::mkfifo(near.c_str(), 0600), 0); }, "above"},
      {"a dangling link counts as missing",
       [&](const fs::path& near) { fs::create_symlink(root_ / "nowhere", near); }, "above"},
      {"a link to a file is followed",
       [&](const fs::path& near) {
         write(root_ / "real.env", "K=linked\n");
         fs::create_symlink(root_ / "real.env", near);
       },
       "linked"},
      {"a file near wins", [](const fs::path& near) { write(near, "K=near\n"); }, "near"},
      {"an over-large file found first ends the look-up",
       [](const fs::path& near) { write(near, "K=big\n" + std::string(kMaxEnvFileBytes, '#')); }, std::nullopt},
      {"a file where a folder should be ends the look-up",
       [](const fs::path& near) {
         // With a plain file in place of the backend folder, opening backend/.env fails because
         // part of the path is no folder, which is not the same error as a missing file.
         fs::remove_all(near.parent_path());
         write(near.parent_path(), "not a folder");
       },
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases leave folders, FIFOs and links behind, so the tree is built anew each time.
    fs::remove_all(root_ / "top");
    fs::remove(root_ / "real.env");
    fs::create_directories(work() / "backend");
    // Two levels above the working folder: the look-up tries work/backend/.env, then
    // mid/backend/.env, then this one.
    write(root_ / "top" / "backend" / ".env", "K=above\n");
    c.arrange(work() / "backend" / ".env");
    EXPECT_EQ(load_and_get("K"), c.expected);
  }
}

TEST_F(EnvLoad, FifoInTheCurrentFolderDoesNotBlock) {
  // Opening a FIFO for reading would wait for a writer that never comes.
  ASSERT_EQ(::mkfifo((work() / ".env").c_str(), 0600), 0);
  // A value from this later entry shows that the load not only returned but also carried on past
  // the FIFO.
  write(given() / ".env", "K=given\n");
  EXPECT_EQ(load_and_get("K"), "given");
}

TEST_F(EnvLoad, OnlyRegularFilesWithinTheSizeLimitAreRead) {
  // Makes a text of exactly total bytes: the start is 9 bytes and the line end 1, so a total of
  // 100 gets 90 fillers. The filler is a comment, so size is the only thing that can stop K from
  // being read.
  auto sized = [](std::size_t total) {
    std::string text = "K=sized\n#";
    text += std::string(total - text.size() - 1, 'x');
    return text + "\n";
  };
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    std::optional<std::string> expected;
  };
  // The limit itself is still accepted and one byte more is not. The link to /dev/zero shows that
  // the kind of the link's target counts: reading that device would never reach an end.
  const std::vector<Case> cases = {
      {"regular file", [](const fs::path& p) { write(p, "K=plain\n"); }, "plain"},
      {"exactly the limit", [&](const fs::path& p) { write(p, sized(kMaxEnvFileBytes)); }, "sized"},
      {"one byte over the limit", [&](const fs::path& p) { write(p, sized(kMaxEnvFileBytes + 1)); }, std::nullopt},
      {"FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, std::nullopt},
      {"link to an endless device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, std::nullopt},
      {"folder", [](const fs::path& p) { fs::create_directories(p); }, std::nullopt},
  };
  write(given() / ".env", "AFTER=given\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Whatever the last case left is removed, of any kind; for a link this takes the link and not
    // its target.
    fs::remove_all(exe_folder() / ".env");
    c.make(exe_folder() / ".env");
    EnvStore store;
    load_env_files_with(context_, store);
    EXPECT_EQ(store.get("K"), c.expected);
    EXPECT_EQ(store.get("AFTER"), "given");  // the next entry still follows
  }
}

TEST_F(EnvLoad, UnreadableFileIsPassedOver) {
  // Root can read a file whatever its permission bits say, so the case cannot be set up for that
  // user.
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  write(exe_folder() / ".env", "K=secret\n");
  fs::permissions(exe_folder() / ".env", fs::perms::none);
  write(given() / ".env", "AFTER=given\n");
  EnvStore store;
  load_env_files_with(context_, store);
  EXPECT_EQ(store.get("K"), std::nullopt);
  EXPECT_EQ(store.get("AFTER"), "given");
}

TEST_F(EnvLoad, MalformedLineKeepsEarlierKeysAndLaterEntriesFollow) {
  write(work() / ".env", "\xEF\xBB\xBF" "ONE=1\r\nTWO=2\r\nthree\r\nFOUR=4\r\n");
  write(given() / ".env", "FOUR=given\nFIVE=5\n");
  EnvStore store;
  load_env_files_with(context_, store);
  EXPECT_EQ(store.get("ONE"), "1");
  EXPECT_EQ(store.get("TWO"), "2");
  EXPECT_EQ(store.get("FOUR"), "given");
  EXPECT_EQ(store.get("FIVE"), "5");
}

TEST_F(EnvLoad, UnknownFoldersSkipTheirEntries) {
  write(work() / ".env", "CWD=1\n");
  write(exe_folder() / ".env", "EXE=1\n");
  write(given() / ".env", "GIVEN=1\n");
  // An unknown folder is no error: the entries that depend on it are left out and the given folder
  // is still read.
  context_.executable.reset();
  context_.current_folder.reset();
  EnvStore store;
  load_env_files_with(context_, store);
  EXPECT_EQ(store.get("CWD"), std::nullopt);
  EXPECT_EQ(store.get("EXE"), std::nullopt);
  EXPECT_EQ(store.get("GIVEN"), "1");
}

TEST_F(EnvLoad, LoadedValuesNeverReachTheProcessEnvironment) {
  write(given() / ".env", "TESSARY_TEST_NOT_EXPORTED=1\n");
  ::unsetenv("TESSARY_TEST_NOT_EXPORTED");
  // This form fills the store shared by the whole process, where the key stays after the test, so
  // its name should not be used elsewhere.
  load_env_files(given());
  EXPECT_EQ(EnvStore::instance().get("TESSARY_TEST_NOT_EXPORTED"), "1");
  // Child processes inherit the environment, so values kept only in the store are not handed on to
  // them.
  EXPECT_EQ(::getenv("TESSARY_TEST_NOT_EXPORTED"), nullptr);
}

TEST_F(EnvLoad, ConcurrentLoadsAndReadsStayConsistent) {
  // A stands in two files, so a load that let a later entry through would show as "exe". D comes
  // only from the build machine's file and is written again on each load.
  write(work() / ".env", "A=cwd\n");
  write(exe_folder() / ".env", "A=exe\nB=exe\n");
  write(given() / ".env", "C=given\n");
  write(context_.dev_backend_env, "D=dev\n");
  context_.dev_overrides = true;

  EnvStore store;
  std::atomic<bool> torn{false};
  std::vector<std::thread> threads;
  // Eight threads with 50 rounds each make 400 loads into one store. They share context_ without a
  // lock, which works because it is set before they start and only read from then on.
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 50; ++i) {
        load_env_files_with(context_, store);
        auto a = store.get("A");
        // Any value but the first entry's counts as an error, even if it is replaced a moment
        // later. A missing value is not counted here; the checks after the join cover that.
        if (a && *a != "cwd") torn = true;
        auto d = store.get("D");
        if (d && *d != "dev") torn = true;
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_FALSE(torn);
  EXPECT_EQ(store.get("A"), "cwd");
  EXPECT_EQ(store.get("B"), "exe");
  EXPECT_EQ(store.get("C"), "given");
  EXPECT_EQ(store.get("D"), "dev");
}

}  // namespace
}  // namespace tessary
