// A GoogleTest fixture base for tests against the cloud stand-in: one stand-in serves every test
// of a suite; each test starts with no fault rules and the settings store cleared except for
// SSL_CERT_FILE, which trusts the stand-in's test CA. A test is skipped when node is missing and
// fails when the stand-in did not come up.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/env_store.h"
#include "support/cloud_standin.h"

namespace tessary::testing {

class CloudStandInSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = std::make_unique<CloudStandIn>();
    if (!server_->start(start_error_)) server_.reset();
  }
  static void TearDownTestSuite() { server_.reset(); }

  // A derived SetUp calls this first and returns when IsSkipped() or HasFatalFailure().
  void SetUp() override {
    if (!server_) {
      if (start_error_ == "node is not installed") GTEST_SKIP() << "node is not installed; the stand-in cannot run";
      FAIL() << "cloud stand-in: " << start_error_;
    }
    server_->set_rules(Json::array());
    EnvStore::instance().clear_for_tests();
    EnvStore::instance().set_process_value_for_tests("SSL_CERT_FILE", server_->ca_file());
  }
  void TearDown() override { EnvStore::instance().clear_for_tests(); }

  inline static std::unique_ptr<CloudStandIn> server_;
  inline static std::string start_error_;
};

}  // namespace tessary::testing
