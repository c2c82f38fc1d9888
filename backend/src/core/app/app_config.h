// The application configuration fixed at build time: product, window, content-security policy,
// capability and update site.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "json.h"
#include "result.h"

namespace tessary {

inline constexpr const char* kProductName = "Tessary Demo";
inline constexpr const char* kVersion = "1.3.4";
inline constexpr const char* kCompanyName = "Tessary";
inline constexpr const char* kDatabaseUrl = "sqlite:tessary.db";
// The page's origin in the desktop shell; the bridge answers only pages of this origin.
inline constexpr const char* kAppScheme = "tessary";
inline constexpr const char* kAppOrigin = "tessary://localhost";

struct WindowConfig {
  std::string label;
  std::string url;
  std::string title;
  double width = 0;
  double height = 0;
  // The shell's window options, in the order they are listed; each holds its default.
  std::vector<std::pair<std::string, bool>> options;

  bool option(const std::string& key) const;
};

struct UpdateSite {
  std::string host;  // without "www."
  std::string manifest_url;
  std::string default_download_url;
  std::vector<std::string> origins() const;  // "https://www." + host, "https://" + host
};

struct Capability {
  std::string identifier;
  std::vector<std::string> windows;
  std::vector<std::string> permissions;  // built-in calls the page may make
  std::vector<std::string> opener_scope;  // URL patterns for plugin:opener|open_url
};

struct AppConfig {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::vector<WindowConfig> windows;
  std::string content_security_policy;
  Capability capability;
  std::vector<std::string> bundle_icons;
  UpdateSite update_site;
};

// Builds the configuration. Fails only when a build-time value is unusable (an empty identifier
// or update host), which stops the program.
Result<AppConfig> build_app_context();

// The six-directive policy for the given update host.
std::string content_security_policy(const std::string& update_host);

Json app_config_to_json(const AppConfig& config);

}  // namespace tessary
