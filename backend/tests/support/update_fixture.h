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
#include "support/update_site_standin.h"

namespace tessary::testing {

class UpdateSiteFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    site_ = std::make_unique<UpdateSiteStandIn>();
    if (!site_->start(start_error_)) site_.reset();
  }
  static void TearDownTestSuite() { site_.reset(); }

  void SetUp() override {
    if (!site_) {
      if (start_error_ == "node is not installed") GTEST_SKIP() << "node is not installed; the stand-in cannot run";
      FAIL() << "update-site stand-in: " << start_error_;
    }
    site_->set_rules(Json::array());
    site_->clear_log();
    char pattern[] = "/tmp/tessary-update-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root = pattern;
    use_tmpdir(root / "tmp");
    EnvStore::instance().set_process_value_for_tests("SSL_CERT_FILE", site_->ca_file());
    app.config.update_site.host = site_->host();
    app.config.update_site.manifest_url = site_->origin() + "/version.json";
    app.config.update_site.default_download_url = site_->origin() + "/downloads/Tessary-Demo.exe";
    app.tasks = &tasks_;
    app.exit = [this](int code) { exit_codes.push_back(code); };
  }

  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root, ec);
    EnvStore::instance().clear_for_tests();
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
    const fs::path file = site_->dir() / ("body-" + std::to_string(body_serial_++));
    write_bytes(file, bytes);
    Json rule = {{"path", path}, {"bodyFile", file.string()}};
    for (auto& [key, value] : extra.items()) rule[key] = value;
    return rule;
  }

  static void write_bytes(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }

  static std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Every name in a folder (none when it does not exist).
  static std::vector<std::string> entries(const fs::path& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  static std::vector<Json> requests() { return site_->requests(); }
  static UpdateSiteStandIn& site() { return *site_; }

  fs::path root;
  fs::path temp;
  AppServices app;
  std::vector<int> exit_codes;

 private:
  static inline std::unique_ptr<UpdateSiteStandIn> site_;
  static inline std::string start_error_;
  TaskPool tasks_{2};
  int body_serial_ = 0;
};

}  // namespace tessary::testing
