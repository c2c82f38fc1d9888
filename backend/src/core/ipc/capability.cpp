/*
 * Decides which built-in calls a window may make and which addresses may be opened. An address
 * must pass two tests against the same pattern: a plain text comparison, then a comparison of the
 * host and port that GLib parses from it.
 */
#include "ipc/capability.h"

#include <glib.h>

#include <algorithm>
#include <cstdlib>

namespace tessary {

namespace {

constexpr const char* kAnyPathSuffix = "/**";

bool has_space_or_control(const std::string& s) {
  return std::any_of(s.begin(), s.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7f; });
}

std::string authority_of_origin(const std::string& origin) {
  const std::string scheme = "https://";
  return origin.rfind(scheme, 0) == 0 ? origin.substr(scheme.size()) : std::string();
}

// The address as GLib parses it must have exactly the origin's host and port (none means the
// default) and no userinfo.
bool parsed_matches_authority(const std::string& url, const std::string& authority) {
  // "host:8443" splits into "host" and 8443. Without a colon the port stays -1, which is also what
  // GLib reports when an address names none.
  std::string host = authority;
  int port = -1;
  if (auto colon = authority.rfind(':'); colon != std::string::npos) {
    host = authority.substr(0, colon);
    port = std::atoi(authority.c_str() + colon + 1);
  }
  GError* err = nullptr;
  GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, &err);
  if (!uri) {
    if (err) g_error_free(err);
    return false;
  }
  const char* scheme = g_uri_get_scheme(uri);
  const char* parsed_host = g_uri_get_host(uri);
  bool ok = scheme && g_ascii_strcasecmp(scheme, "https") == 0 && parsed_host && host == parsed_host &&
            g_uri_get_userinfo(uri) == nullptr && g_uri_get_port(uri) == port;
  g_uri_unref(uri);
  return ok;
}

}  // namespace

bool capability_allows(const Capability& capability, const std::string& builtin_name) {
  const auto& p = capability.permissions;
  return std::find(p.begin(), p.end(), builtin_name) != p.end();
}

bool opener_url_in_scope(const std::vector<std::string>& scope_patterns, const std::string& url) {
  if (url.empty() || has_space_or_control(url)) return false;
  for (const auto& pattern : scope_patterns) {
    std::string origin = pattern;
    bool any_path = false;
    if (origin.size() > 3 && origin.compare(origin.size() - 3, 3, kAnyPathSuffix) == 0) {
      origin.resize(origin.size() - 3);
      any_path = true;
    }
    // The added "/" makes the host end where the pattern's does: a pattern for "a.b" doesn't match
    // "a.b.c". Without the suffix, only the identical address matches.
    bool textual = any_path ? url.rfind(origin + "/", 0) == 0 : url == origin;
    if (textual && parsed_matches_authority(url, authority_of_origin(origin))) return true;
  }
  return false;
}

}  // namespace tessary
