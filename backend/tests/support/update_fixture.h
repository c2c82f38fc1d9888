// The update-site stand-in (one per test suite), a private TMPDIR per test, and a way to call the
// update commands as the page does, with the update host pointed at the stand-in.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_services.h"
#include "commands/command_list.h"
#include "platform/env_store.h"
#include "runtime/task_pool.h"
#include "support/response_capture.h"
#include "support/standin_suite.h"
#include "support/test_files.h"
#include "support/update_site_standin.h"

namespace tessary::testing {

class UpdateSiteFixture : public StandInSuite<UpdateSiteStandIn>, protected TestFiles {
 protected:
  void SetUp() override {
    StandInSuite::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    stand_in_->clear_log();
    char pattern[] = "/tmp/tessary-update-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root = pattern;
    use_tmpdir(root / "tmp");
    app.config.update_site.host = stand_in_->host();
    app.config.update_site.manifest_url = stand_in_->origin() + "/version.json";
    app.config.update_site.default_download_url = stand_in_->origin() + "/downloads/Tessary-Demo.exe";
    app.tasks = &tasks_;
    app.exit = [this](int code) { exit_codes.push_back(code); };
  }

  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root, ec);
    StandInSuite::TearDown();
  }

  // Points TMPDIR at `dir` (created); the private folder is <dir>/tessary-<uid>.
  void use_tmpdir(const fs::path& dir) {
    fs::create_directories(dir);
    EnvStore::instance().set_override("TMPDIR", dir.string());
    temp = dir / ("tessary-" + std::to_string(::getuid()));
  }

  // The envelope the page would receive.
  Json call(const std::string& cmd, Json args) {
    ResponseCapture capture;
    EXPECT_TRUE(dispatch_invoke_command(Request{cmd, std::move(args), capture.responder()}, app)) << cmd;
    return capture.wait(60000);
  }

  // Serves `bytes` at `path` on the site (after the rules given), answering like a file.
  Json file_rule(const std::string& path, const std::string& bytes, Json extra = Json::object()) {
    const fs::path file = stand_in_->dir() / ("body-" + std::to_string(body_serial_++));
    write_bytes(file, bytes);
    Json rule = {{"path", path}, {"bodyFile", file.string()}};
    for (auto& [key, value] : extra.items()) rule[key] = value;
    return rule;
  }

  // Every name in a folder (none when it does not exist).
  static std::vector<std::string> entries(const fs::path& dir) {
    return fs::exists(dir) ? TestFiles::entries(dir) : std::vector<std::string>{};
  }

  static std::vector<Json> requests() { return stand_in_->requests(); }
  static UpdateSiteStandIn& site() { return *stand_in_; }

  fs::path root;
  fs::path temp;
  AppServices app;
  std::vector<int> exit_codes;

 private:
  TaskPool tasks_{2};
  int body_serial_ = 0;
};

}  // namespace tessary::testing
