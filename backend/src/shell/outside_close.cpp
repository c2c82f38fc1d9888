#include "shell/outside_close.h"

#include <gdk/gdkx.h>

namespace tessary {

namespace {

// Main thread only. The X error handler runs on the thread whose request failed; every request on
// the window comes from the main thread's display connection.
::Window watched_window = 0;
XErrorHandler gdk_handler = nullptr;
void (*end_program)() = nullptr;
bool ended = false;

void end_once() {
  if (ended) return;
  ended = true;
  if (end_program) end_program();
}

// While the window exists, no request on it fails with these codes; once another client has
// destroyed it, every request still on its way (or sent before the DestroyNotify is read) does.
int on_x_error(Display* display, XErrorEvent* error) {
  bool gone_window = watched_window != 0 && error->resourceid == watched_window &&
                     (error->error_code == BadWindow || error->error_code == BadDrawable);
  if (!gone_window) return gdk_handler ? gdk_handler(display, error) : 0;
  end_once();
  return 0;
}

GdkFilterReturn on_x_event(GdkXEvent* native, GdkEvent*, gpointer) {
  const auto* event = static_cast<const XEvent*>(native);
  if (watched_window == 0 || event->type != DestroyNotify || event->xdestroywindow.window != watched_window) {
    return GDK_FILTER_CONTINUE;
  }
  end_once();
  return GDK_FILTER_REMOVE;
}

void on_realize(GtkWidget* widget, gpointer) {
  GdkWindow* gdk_window = gtk_widget_get_window(widget);
  if (gdk_window && GDK_IS_X11_WINDOW(gdk_window)) watched_window = gdk_x11_window_get_xid(gdk_window);
}

// The program destroys the window itself: from here on its DestroyNotify and errors are GDK's.
void on_unrealize(GtkWidget*, gpointer) { watched_window = 0; }

}  // namespace

void end_on_outside_destroy(GtkWindow* window, void (*end)()) {
  if (!GDK_IS_X11_DISPLAY(gtk_widget_get_display(GTK_WIDGET(window)))) return;
  end_program = end;
  // GDK's handler is in place since the display was opened; chaining to it keeps its error traps.
  if (!gdk_handler) gdk_handler = XSetErrorHandler(on_x_error);
  gdk_window_add_filter(nullptr, on_x_event, nullptr);
  g_signal_connect_after(window, "realize", G_CALLBACK(on_realize), nullptr);
  g_signal_connect(window, "unrealize", G_CALLBACK(on_unrealize), nullptr);
  if (gtk_widget_get_realized(GTK_WIDGET(window))) on_realize(GTK_WIDGET(window), nullptr);
}

}  // namespace tessary
