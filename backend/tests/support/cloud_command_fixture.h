// Calling the cloud commands as the page does, against the cloud stand-in: a private data
// folder, a private current folder (so no .env file of the machine is found), and settings that
// point at the stand-in. One stand-in serves every test of a suite.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/app_services.h"
#include "commands/command_list.h"
#include "platform/env_store.h"
#include "support/cloud_standin_suite.h"
#include "support/response_capture.h"

namespace tessary::testing {

class CloudCommandTest : public CloudStandInSuite {
 protected:
  void SetUp() override {
    CloudStandInSuite::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    char pattern[] = "/tmp/tessary-cloud-command-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    fs::create_directories(root_ / "work");
    previous_folder_ = fs::current_path();
    fs::current_path(root_ / "work");
    EnvStore::instance().set_override("XDG_DATA_HOME", (root_ / "data").string());
    app.config.identifier = "tessary.sync.test";
    configure(stand_in_->url() + "/");
  }

  void TearDown() override {
    if (root_.empty()) return;
    fs::current_path(previous_folder_);
    std::error_code ec;
    fs::remove_all(root_, ec);
    EnvStore::instance().clear_for_tests();
  }

  // Points the cloud settings at `url` with the stand-in's key.
  void configure(const std::string& url) {
    EnvStore::instance().set_override("SUPABASE_URL", url);
    EnvStore::instance().set_override("SUPABASE_ANON_KEY", stand_in_->anon_key());
  }

  // No cloud settings at all.
  void unconfigure() {
    EnvStore::instance().clear_for_tests();
    EnvStore::instance().set_override("XDG_DATA_HOME", (root_ / "data").string());
  }

  // The envelope the page would receive.
  Json call(const std::string& cmd, Json args) {
    ResponseCapture capture;
    EXPECT_TRUE(dispatch_invoke_command(Request{cmd, std::move(args), capture.responder()}, app)) << cmd;
    return capture.wait(60000);
  }

  // The requests received since `from` (an index into the log).
  static std::vector<Json> requests_since(std::size_t from) {
    auto all = stand_in_->requests();
    return std::vector<Json>(all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end());
  }
  static std::size_t request_count() { return stand_in_->requests().size(); }

  // The headers the program chose (libcurl's own Host, Accept and Content-Length left out).
  static std::vector<std::pair<std::string, std::string>> own_headers(const Json& request) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& [name, value] : CloudStandIn::headers_of(request)) {
      if (name != "Host" && name != "Accept" && name != "Content-Length") out.emplace_back(name, value);
    }
    return out;
  }

  static std::vector<std::pair<std::string, std::string>> expected_headers(const std::string& prefer) {
    return {{"apikey", stand_in_->anon_key()},
            {"Authorization", "Bearer " + stand_in_->anon_key()},
            {"Content-Type", "application/json"},
            {"Prefer", prefer}};
  }

  fs::path root_;
  fs::path previous_folder_;
  AppServices app;
};

inline const std::string kNotConfiguredText =
    "Cloud sync not configured. Add SUPABASE_URL and SUPABASE_ANON_KEY to .env (see DEVELOPER-CLOUD-SETUP.txt).";

}  // namespace tessary::testing
