#include "shell/app_origin.h"

#include <glib.h>

#include <cstring>

#include "app/app_config.h"

namespace tessary {

bool is_app_uri(const char* uri) {
  if (!uri) return false;
  GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
  if (!parsed) return false;
  const char* host = g_uri_get_host(parsed);
  // Port -1 means none was given.
  bool ours = g_ascii_strcasecmp(g_uri_get_scheme(parsed), kAppScheme) == 0 && host &&
              std::strcmp(host, "localhost") == 0 && g_uri_get_port(parsed) == -1 &&
              g_uri_get_userinfo(parsed) == nullptr;
  g_uri_unref(parsed);
  return ours;
}

}  // namespace tessary
