// The one top-level window, made from its entry in the application configuration.
#pragma once

#include <gtk/gtk.h>

#include "app/app_config.h"

namespace tessary {

// A new, not yet shown toplevel with the configured title, default size (logical pixels) and
// options, and the application icon. Options with no meaning here (shadow, transparency, …) are
// left at GTK's defaults. The window is placed by the system: no position, no size limits.
GtkWindow* create_main_window(const WindowConfig& config);

// Shows the window (unless configured invisible), after its content has been added.
void present_main_window(GtkWindow* window, const WindowConfig& config);

}  // namespace tessary
