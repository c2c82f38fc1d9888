// A private application-data folder and a way to call the program's commands as the page does.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_services.h"
#include "commands/command_list.h"
#include "platform/env_store.h"
#include "support/response_capture.h"
#include "support/test_files.h"

namespace tessary::testing {

namespace fs = std::filesystem;

class BackupFixture : public ::testing::Test, protected TestFiles {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tessary-backup-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root = pattern;
    EnvStore::instance().set_override("XDG_DATA_HOME", (root / "data").string());
    app.config.identifier = "tessary.backup.test";
    backups = root / "data" / "tessary.backup.test" / "cloud-backups";
  }

  void TearDown() override {
    std::error_code ec;
    // Folders made read-only by a test must become writable again to be removed.
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      if (it->is_directory(ec) && !it->is_symlink(ec)) fs::permissions(it->path(), fs::perms::owner_all, ec);
    }
    fs::permissions(root, fs::perms::owner_all, ec);
    fs::remove_all(root, ec);
    EnvStore::instance().clear_for_tests();
  }

  // The envelope the page would receive.
  Json call(const std::string& cmd, Json args = Json::object()) {
    ResponseCapture capture;
    EXPECT_TRUE(dispatch_invoke_command(Request{cmd, std::move(args), capture.responder()}, app)) << cmd;
    return capture.wait();
  }

  static bool running_as_root() { return ::geteuid() == 0; }

  fs::path root;
  fs::path backups;
  AppServices app;
};

// Makes every write past `bytes` fail with EFBIG ("File too large"), as a full disk would fail
// it part-way, for the lifetime of the object.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved_;
    limited.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_handler_);
  }

 private:
  rlimit saved_{};
  void (*previous_handler_)(int) = nullptr;
};

}  // namespace tessary::testing
