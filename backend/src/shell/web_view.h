// The web context and the one web view that shows the interface.
#pragma once

#include <webkit2/webkit2.h>

#include "app/app_config.h"

namespace tessary {

// A context with its own persistent website data (local storage) under
// $XDG_STATE_HOME/<identifier>/webview and its cache under $XDG_CACHE_HOME/<identifier>, the
// web process sandbox on, the tessary:// scheme registered and downloads handled. The
// configuration must outlive the context.
WebKitWebContext* create_web_context(const AppConfig& config);

// The view: JavaScript, WebGL, full screen and clipboard access on, developer tools off. When
// automated (test builds only) the view is marked as controlled by automation, which WebKit
// allows only at construction.
WebKitWebView* create_web_view(WebKitWebContext* context, WebKitUserContentManager* content, bool automated);

}  // namespace tessary
