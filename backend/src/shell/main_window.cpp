/*
 * Turns a configuration entry into a GTK window in two steps, so that the caller can add the web
 * view between them. Creation sets everything while the window is still hidden; presenting then
 * shows it together with its content.
 */
#include "shell/main_window.h"

#include "shell/window_icon.h"

namespace tessary {

namespace {

// The page hides its sidebar, and LOGOUT with it, at 900 pixels and below; the window never gets
// that narrow, so a user can always sign out.
constexpr int kMinimumWidth = 960;
constexpr int kMinimumHeight = 480;

}  // namespace

GtkWindow* create_main_window(const WindowConfig& config) {
  auto* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window, config.title.c_str());
  gtk_window_set_default_size(window, static_cast<int>(config.width), static_cast<int>(config.height));
  GdkGeometry limits{};
  limits.min_width = kMinimumWidth;
  limits.min_height = kMinimumHeight;
  // The minimum also outranks the configured default size: a width of 800 still opens at 960.
  gtk_window_set_geometry_hints(window, nullptr, &limits, GDK_HINT_MIN_SIZE);
  gtk_window_set_resizable(window, config.option("resizable"));
  gtk_window_set_decorated(window, config.option("decorations"));
  gtk_window_set_deletable(window, config.option("closable"));
  gtk_window_set_skip_taskbar_hint(window, config.option("skipTaskbar"));
  gtk_window_set_focus_on_map(window, config.option("focus"));
  gtk_window_set_accept_focus(window, config.option("focusable"));
  gtk_window_set_keep_above(window, config.option("alwaysOnTop"));
  gtk_window_set_keep_below(window, config.option("alwaysOnBottom"));
  // These four are requests made only when the option is set; otherwise GTK's initial state
  // stands.
  if (config.option("center")) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  if (config.option("maximized")) gtk_window_maximize(window);
  if (config.option("fullscreen")) gtk_window_fullscreen(window);
  if (config.option("visibleOnAllWorkspaces")) gtk_window_stick(window);

  if (GdkPixbuf* icon = load_window_icon()) {
    gtk_window_set_icon(window, icon);
    // The window keeps its own reference to the icon, so ours is released here.
    g_object_unref(icon);
  }
  return window;
}

void present_main_window(GtkWindow* window, const WindowConfig& config) {
  // Showing everything includes the children added since creation, so they need no show call.
  if (config.option("visible")) gtk_widget_show_all(GTK_WIDGET(window));
}

}  // namespace tessary
