/*
 * Turns a request path into a complete response: look the asset up, decompress it, then pass it to
 * one builder that gives successes and errors the same headers. The index page carries the policy
 * twice, as a header and as a meta element inserted after decompression.
 */
#include "assets/asset_response.h"

#include "assets/asset_table.h"

namespace tessary {

namespace {

// Works on one input character at a time, so the "&" of an entity just written is not escaped
// again. Single quotes, as in 'self', stay because the attribute is double-quoted.
std::string html_attribute(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

// Puts the policy first in <head>, so it covers every element the page loads.
std::string with_policy_meta(std::string html, const std::string& csp) {
  std::string meta = "<meta http-equiv=\"Content-Security-Policy\" content=\"" + html_attribute(csp) + "\" />";
  auto head = html.find("<head>");
  if (head == std::string::npos) return meta + html;
  // 6 is the length of "<head>", so the element lands right after the tag.
  html.insert(head + 6, "\n    " + meta);
  return html;
}

}  // namespace

AssetResponse make_asset_response(int status, std::string reason, std::string type, std::string body,
                                  const std::string& csp) {
  AssetResponse r;
  r.status = status;
  r.reason = std::move(reason);
  r.content_type = std::move(type);
  r.body = std::move(body);
  // Reads r.content_type because type has already been moved from.
  r.headers = {{"Content-Type", r.content_type},
               {"Content-Security-Policy", csp},
               {"X-Content-Type-Options", "nosniff"},
               {"Cache-Control", "no-store"}};
  return r;
}

AssetResponse serve_asset(std::string_view path, const std::string& csp) {
  const EmbeddedAsset* asset = find_asset(path);
  if (!asset) return make_asset_response(404, "Not Found", "text/plain", "Not Found", csp);
  auto body = decode_asset(*asset);
  if (!body) return make_asset_response(500, "Internal Server Error", "text/plain", body.error(), csp);
  std::string bytes = std::move(body).value();
  // Compares the asset's key, not the path, so requests for "/" or an empty path get the element
  // too.
  if (std::string_view(asset->key) == "/index.html") bytes = with_policy_meta(std::move(bytes), csp);
  return make_asset_response(200, "OK", asset->mime, std::move(bytes), csp);
}

}  // namespace tessary
