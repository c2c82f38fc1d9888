// What the shell's signal handlers share: the running application and its one window.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "app/app_services.h"

namespace tessary {

struct ShellContext {
  AppServices* app = nullptr;
  GtkWindow* window = nullptr;
  WebKitWebView* view = nullptr;
};

}  // namespace tessary
