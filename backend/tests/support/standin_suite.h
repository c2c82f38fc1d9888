// A GoogleTest fixture base for tests against a node stand-in (the cloud, the update site): one
// stand-in serves every test of a suite; each test starts with no rules and the settings store
// cleared except for SSL_CERT_FILE, which trusts the stand-in's test CA. A test is skipped when
// node is missing and fails when the stand-in did not come up.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "json.h"
#include "platform/env_store.h"

namespace tessary::testing {

// `StandIn` has start(error), set_rules(rules), ca_file() and a kName for failure messages.
template <class StandIn>
class StandInSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    stand_in_ = std::make_unique<StandIn>();
    if (!stand_in_->start(start_error_)) stand_in_.reset();
  }
  static void TearDownTestSuite() { stand_in_.reset(); }

  // A derived SetUp calls this first and returns when IsSkipped() or HasFatalFailure().
  void SetUp() override {
    if (!stand_in_) {
      if (start_error_ == "node is not installed") GTEST_SKIP() << "node is not installed; the stand-in cannot run";
      FAIL() << StandIn::kName << ": " << start_error_;
    }
    stand_in_->set_rules(Json::array());
    EnvStore::instance().clear_for_tests();
    EnvStore::instance().set_process_value_for_tests("SSL_CERT_FILE", stand_in_->ca_file());
  }
  void TearDown() override { EnvStore::instance().clear_for_tests(); }

  inline static std::unique_ptr<StandIn> stand_in_;
  inline static std::string start_error_;
};

}  // namespace tessary::testing
