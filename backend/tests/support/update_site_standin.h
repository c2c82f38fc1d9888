// Starts the update-site stand-in (tests/stand-ins/update-site/cli.mjs) as a child process for
// native tests: HTTPS on 127.0.0.1 with a throw-away test CA (host "localhost:<port>", which
// also answers as www.localhost), a plain-HTTP twin, a JSON-lines log of every request and a
// rules file that says what to serve (see tests/stand-ins/update-site/server.mjs).
#pragma once

#include <algorithm>
#include <cctype>
#include <string>

#include "json.h"
#include "support/node_standin.h"

namespace tessary::testing {

class UpdateSiteStandIn : public NodeStandIn {
 public:
  static constexpr const char* kName = "update-site stand-in";

  // Fills `error` when the stand-in did not come up.
  bool start(std::string& error) {
    return start_reading("tests/stand-ins/update-site/cli.mjs", "/tmp/tessary-update-site-test-XXXXXX", error,
                         [this](const Json& info) {
                           host_ = info.at("host").get<std::string>();
                           port_ = info.at("port").get<int>();
                           http_port_ = info.at("httpPort").get<int>();
                           ca_file_ = info.at("caFile").get<std::string>();
                         });
  }

  // A logged request's header value, or "" when it was not sent.
  static std::string header(const Json& request, const std::string& name) {
    for (const auto& pair : request.at("headers")) {
      std::string key = pair.at(0);
      if (key.size() == name.size() &&
          std::equal(key.begin(), key.end(), name.begin(), [](char a, char b) { return std::tolower(a) == std::tolower(b); })) {
        return pair.at(1);
      }
    }
    return "";
  }

  // "localhost:<port>": the update host a test configures.
  const std::string& host() const { return host_; }
  std::string origin() const { return "https://www." + host_; }
  int port() const { return port_; }
  std::string http_origin() const { return "http://localhost:" + std::to_string(http_port_); }
  const std::string& ca_file() const { return ca_file_; }
  // dir(): a folder the test may put files in that the stand-in serves (bodyFile).

 private:
  std::string host_;
  int port_ = 0;
  int http_port_ = 0;
  std::string ca_file_;
};

}  // namespace tessary::testing
