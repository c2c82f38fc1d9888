/*
 * Finds one packed icon by its key and decodes its PNG into a pixbuf, giving nullptr at the first
 * step that fails.
 */
#include "shell/window_icon.h"

#include <string_view>

namespace tessary {

namespace {

constexpr std::string_view kWindowIconKey = "/128x128.png";

}  // namespace

GdkPixbuf* load_window_icon() {
  for (const auto& icon : embedded_icons()) {
    if (kWindowIconKey != icon.key) continue;
    auto png = decode_asset(icon);
    if (!png) return nullptr;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    if (!loader) return nullptr;
    const auto* bytes = reinterpret_cast<const guchar*>(png.value().data());
    bool loaded = gdk_pixbuf_loader_write(loader, bytes, png.value().size(), nullptr) &&
                  gdk_pixbuf_loader_close(loader, nullptr);
    GdkPixbuf* pixbuf = loaded ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    // The loader owns the pixbuf it hands out, so the caller's reference must be taken before the
    // loader is released below.
    if (pixbuf) g_object_ref(pixbuf);
    if (!loaded) gdk_pixbuf_loader_close(loader, nullptr);
    g_object_unref(loader);
    return pixbuf;
  }
  return nullptr;
}

}  // namespace tessary
