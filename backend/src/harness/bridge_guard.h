// Who may use the harness's command bridge: only the page this harness run served. The page
// holds a raw SQL bridge, so any local web page able to call it could read and write every table.
#pragma once

#include <string>
#include <vector>

#include "result.h"

namespace tessary::harness {

// 32 bytes from the kernel's random source, as 64 hex digits. Fails when the source fails.
Result<std::string> random_token();

class BridgeGuard {
 public:
  // authority is "127.0.0.1:<port>", the only Host this run answers to.
  BridgeGuard(std::string token, std::string authority);

  const std::string& token() const { return token_; }
  const std::string& origin() const { return origin_; }

  // Every request, asset or bridge, must name this run's host and port (no other name that
  // happens to resolve to the loopback address) in exactly one Host header, and its target must
  // be this run's too (a request line naming another whole address is refused).
  bool request_allowed(const std::vector<std::string>& hosts, const std::string& target_authority) const;
  // A bridge call must come from this run's origin and carry its token.
  bool call_allowed(const char* origin, const char* token) const;

 private:
  std::string token_;
  std::string authority_;
  std::string origin_;
};

}  // namespace tessary::harness
