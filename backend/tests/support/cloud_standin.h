// Starts the cloud stand-in (tests/stand-ins/cloud/cli.mjs) as a child process for native tests:
// HTTPS on 127.0.0.1 with a throw-away test CA, the cloud project's REST interface, a JSON-lines
// log of every request and a fault-rules file (see tests/stand-ins/cloud/server.mjs).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "json.h"
#include "support/node_standin.h"

namespace tessary::testing {

class CloudStandIn : public NodeStandIn {
 public:
  static constexpr const char* kName = "cloud stand-in";

  // Fills `error` when the stand-in did not come up.
  bool start(std::string& error) {
    return start_reading("tests/stand-ins/cloud/cli.mjs", "/tmp/tessary-cloud-test-XXXXXX", error, [this](const Json& info) {
      url_ = info.at("url").get<std::string>();
      ca_file_ = info.at("caFile").get<std::string>();
      anon_key_ = info.at("anonKey").get<std::string>();
      service_key_ = info.at("serviceKey").get<std::string>();
    });
  }

  // The headers of a logged request, as a name → value list in the order received.
  static std::vector<std::pair<std::string, std::string>> headers_of(const Json& request) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& pair : request.at("headers")) out.emplace_back(pair.at(0), pair.at(1));
    return out;
  }

  const std::string& url() const { return url_; }
  const std::string& ca_file() const { return ca_file_; }
  const std::string& anon_key() const { return anon_key_; }
  const std::string& service_key() const { return service_key_; }

 private:
  std::string url_;
  std::string ca_file_;
  std::string anon_key_;
  std::string service_key_;
};

}  // namespace tessary::testing
