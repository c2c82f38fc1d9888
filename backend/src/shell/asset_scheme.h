// The tessary:// scheme: the embedded interface, served from memory.
#pragma once

#include <webkit2/webkit2.h>

#include "app/app_config.h"

namespace tessary {

// Registers the scheme on the context as secure and CORS-enabled (so the page is a secure context
// and module scripts load) and serves every request of the scheme from the embedded assets with
// their status and headers (404 for an unknown path). The configuration must outlive the context.
void register_app_scheme(WebKitWebContext* context, const AppConfig* config);

}  // namespace tessary
