// Keeps the view on the application's own pages.
#pragma once

#include <webkit2/webkit2.h>

#include "shell/shell_context.h"

namespace tessary {

// Connects the view's policy signals: navigations may go only to tessary://localhost/… and
// about:blank; blob: and data: addresses become downloads; everything else (file drops, other
// sites) is refused, and an https address inside the opener's scope is handed to the user's
// browser instead. New windows are never opened, and the context menu has no "Inspect" item.
void install_navigation_policy(WebKitWebView* view, ShellContext* shell);

}  // namespace tessary
