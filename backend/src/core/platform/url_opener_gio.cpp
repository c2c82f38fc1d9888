/*
 * Hands addresses to the desktop's default handler and asks the file manager over D-Bus to select
 * a file. Revealing tries the file manager first and falls back to opening the parent folder
 * through the same launch path as open_url. GLib's strings, errors and references are released by
 * hand on each path.
 */
#include <gio/gio.h>

#include <filesystem>

#include "platform/url_opener.h"

namespace tessary {

namespace {

Status launch_default_for_uri(const char* uri) {
  GError* err = nullptr;
  if (!g_app_info_launch_default_for_uri(uri, nullptr, &err)) {
    std::string text = err ? err->message : "unknown error";
    if (err) g_error_free(err);
    return fail("Failed to open: " + text);
  }
  return ok_status();
}

// Asks the file manager to show the item selected; false when no file manager answers.
bool show_items_over_dbus(const char* uri) {
  GError* err = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &err);
  if (!bus) {
    if (err) g_error_free(err);
    return false;
  }
  const gchar* uris[] = {uri, nullptr};
  // The call blocks for up to 5000 ms; an error reply or a time-out gives a null reply, which
  // sends the caller to its fallback.
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
      "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr,
      G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &err);
  // Released before the reply is checked, so both outcomes give the reference back.
  g_object_unref(bus);
  if (!reply) {
    if (err) g_error_free(err);
    return false;
  }
  g_variant_unref(reply);
  return true;
}

}  // namespace

Status GioUrlOpener::open_url(const std::string& url) { return launch_default_for_uri(url.c_str()); }

Status GioUrlOpener::reveal_item_in_dir(const std::string& path) {
  std::filesystem::path item(path);
  if (!item.is_absolute()) return fail("Failed to reveal: the path is not absolute");
  gchar* uri = g_filename_to_uri(item.c_str(), nullptr, nullptr);
  if (!uri) return fail("Failed to reveal: the path cannot be written as an address");
  bool shown = show_items_over_dbus(uri);
  g_free(uri);
  if (shown) return ok_status();
  // The fallback passes the parent folder, not the item, since launching the item's own address
  // would open it.
  gchar* parent = g_filename_to_uri(item.parent_path().c_str(), nullptr, nullptr);
  if (!parent) return fail("Failed to reveal: the folder cannot be written as an address");
  Status opened = launch_default_for_uri(parent);
  g_free(parent);
  return opened;
}

}  // namespace tessary
