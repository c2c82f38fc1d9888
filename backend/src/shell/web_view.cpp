#include "shell/web_view.h"

#include "build_config.h"
#include "shell/asset_scheme.h"
#include "shell/downloads.h"

namespace tessary {

WebKitWebContext* create_web_context(const AppConfig& config) {
  // Web data stays out of the application-data folder, which holds only the school's files.
  gchar* data_dir = g_build_filename(g_get_user_state_dir(), config.identifier.c_str(), "webview", nullptr);
  gchar* cache_dir = g_build_filename(g_get_user_cache_dir(), config.identifier.c_str(), nullptr);
  WebKitWebsiteDataManager* data =
      webkit_website_data_manager_new("base-data-directory", data_dir, "base-cache-directory", cache_dir, nullptr);
  g_free(data_dir);
  g_free(cache_dir);

  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  webkit_web_context_set_sandbox_enabled(context, TRUE);
  register_app_scheme(context, &config);
  install_download_handler(context);
  return context;
}

WebKitWebView* create_web_view(WebKitWebContext* context, WebKitUserContentManager* content, bool automated) {
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_javascript(settings, TRUE);
  webkit_settings_set_enable_webgl(settings, TRUE);
  webkit_settings_set_enable_fullscreen(settings, TRUE);
  webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
  // The page holds the SQL bridge: no inspector may run script in it.
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  // Test builds print the page's console and policy violations for the test logs.
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, TESSARY_AUTOMATION ? TRUE : FALSE);

  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                            content, "settings", settings, "is-controlled-by-automation",
                                            automated ? TRUE : FALSE, nullptr));
  g_object_unref(settings);
  return view;
}

}  // namespace tessary
