/*
 * Assembles the application's configuration from values fixed at build time and renders it as
 * JSON. build_app_context validates the identifier and the update host first, then derives the
 * window, the policy and the capability. The one host value feeds both the policy's connect-src
 * and the opener scope, so the page may connect to and open the same two origins.
 */
#include "app/app_config.h"

#include "build_config.h"

namespace tessary {

// The first match wins. An unlisted name also answers false, so a caller cannot tell an option
// that is off from one that is absent or misspelt.
bool WindowConfig::option(const std::string& key) const {
  for (const auto& [name, on] : options) {
    if (name == key) return on;
  }
  return false;
}

std::vector<std::string> UpdateSite::origins() const {
  return {"https://www." + host, "https://" + host};
}

// The host goes in unescaped and must be a plain host name. The two update origins are spelled out
// here as well as in UpdateSite::origins(), so a change to one needs the same change in the other.
std::string content_security_policy(const std::string& update_host) {
  // The IPC scheme and origin are reserved tokens: commands travel as script messages, and no
  // handler is registered for "asset:", so no disk-file protocol exists.
  return "default-src 'self' ipc: ipc://localhost; "
         "connect-src 'self' ipc: ipc://localhost https://www." + update_host + " https://" + update_host + "; "
         "img-src 'self' data: asset: asset://localhost blob:; "
         "style-src 'self' 'unsafe-inline'; "
         "script-src 'self' 'unsafe-inline'; "
         "font-src 'self' data:";
}

namespace {

// Every option is listed, including those that are off, so that the JSON shows the full set. No
// name stands in both lists.
WindowConfig main_window() {
  WindowConfig w;
  w.label = "main";
  w.url = "index.html";
  w.title = "Tessary";
  w.width = 1280.0;
  w.height = 800.0;
  for (const char* on : {"create", "resizable", "maximizable", "minimizable", "closable", "focus",
                         "focusable", "visible", "decorations", "shadow", "dragDropEnabled",
                         "allowLinkPreview", "generalAutofillEnabled"}) {
    w.options.emplace_back(on, true);
  }
  for (const char* off : {"center", "fullscreen", "maximized", "transparent", "alwaysOnTop",
                          "alwaysOnBottom", "visibleOnAllWorkspaces", "contentProtected",
                          "skipTaskbar", "hiddenTitle", "acceptFirstMouse", "incognito",
                          "zoomHotkeysEnabled", "browserExtensionsEnabled", "useHttpsScheme",
                          "javascriptDisabled", "disableInputAccessoryView"}) {
    w.options.emplace_back(off, false);
  }
  return w;
}

Capability main_capability(const UpdateSite& site) {
  Capability c;
  c.identifier = "default";
  // The same text as the label set in main_window(); rename both together.
  c.windows = {"main"};
  c.permissions = {
      "plugin:app|version",
      "plugin:sql|load",
      "plugin:sql|execute",
      "plugin:sql|execute_batch",
      "plugin:sql|select",
      "plugin:sql|close",
      "plugin:opener|open_url",
      "plugin:opener|reveal_item_in_dir",
  };
  for (const auto& origin : site.origins()) {
    c.opener_scope.push_back(origin);
    c.opener_scope.push_back(origin + "/**");
  }
  return c;
}

}  // namespace

Result<AppConfig> build_app_context() {
  AppConfig config;
  config.product_name = kProductName;
  config.version = kVersion;
  config.identifier = TESSARY_IDENTIFIER;
  config.update_site.host = TESSARY_UPDATE_HOST;
  config.update_site.manifest_url = TESSARY_MANIFEST_URL;
  config.update_site.default_download_url = TESSARY_DEFAULT_DOWNLOAD_URL;
  // AppServices passes the identifier on to find the data folder, so a slash could turn one folder
  // name into a longer path.
  if (config.identifier.empty() || config.identifier.find('/') != std::string::npos) {
    return fail("the application identifier is empty or not a plain name");
  }
  if (config.update_site.host.empty()) return fail("the update site host is empty");
  config.windows.push_back(main_window());
  config.content_security_policy = content_security_policy(config.update_site.host);
  config.capability = main_capability(config.update_site);
  config.bundle_icons = {"icons/128x128.png", "icons/128x128@2x.png"};
  return config;
}

Json app_config_to_json(const AppConfig& config) {
  Json windows = Json::array();
  for (const auto& w : config.windows) {
    Json win = Json::object();
    win["label"] = w.label;
    win["url"] = w.url;
    win["title"] = w.title;
    win["width"] = w.width;
    win["height"] = w.height;
    // Options become members of the window object itself, beside "label" and "width"; an option
    // with one of those names would overwrite it.
    for (const auto& [key, on] : w.options) win[key] = on;
    windows.push_back(win);
  }
  Json j = Json::object();
  j["productName"] = config.product_name;
  j["version"] = config.version;
  j["identifier"] = config.identifier;
  j["windows"] = windows;
  j["csp"] = config.content_security_policy;
  // The JSON library reads a braced list as an object when each element is a pair starting with a
  // string; otherwise it becomes an array.
  j["capability"] = {{"identifier", config.capability.identifier},
                     {"windows", config.capability.windows},
                     {"permissions", config.capability.permissions},
                     {"openerScope", config.capability.opener_scope}};
  j["bundleIcons"] = config.bundle_icons;
  j["updateSite"] = {{"host", config.update_site.host},
                     {"manifestUrl", config.update_site.manifest_url},
                     {"defaultDownloadUrl", config.update_site.default_download_url}};
  return j;
}

}  // namespace tessary
