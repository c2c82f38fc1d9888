// The response for one request of the embedded interface, shared by the desktop scheme and the
// harness's HTTP server so both serve exactly the same bytes and headers.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessary {

struct AssetResponse {
  int status = 200;
  std::string reason;  // "OK", "Not Found", "Internal Server Error"
  std::string content_type;
  // Every response, errors included, carries the content-security policy and nosniff.
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

// A response with the policy headers every answer carries (Content-Type, the policy, nosniff,
// no-store).
AssetResponse make_asset_response(int status, std::string reason, std::string content_type, std::string body,
                                  const std::string& content_security_policy);

// Looks the path up among the embedded assets (no file is ever read): 200 with the decompressed
// bytes, 404 for an unknown key, 500 when the embedded bytes do not decode. The page itself also
// gets the policy as a <meta> element.
AssetResponse serve_asset(std::string_view path, const std::string& content_security_policy);

}  // namespace tessary
