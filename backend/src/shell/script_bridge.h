// The page's way to the native side: window.__TESSARY__.invoke over a WebKit script message.
#pragma once

#include <webkit2/webkit2.h>

#include "shell/shell_context.h"

namespace tessary {

// Injects the frozen entry point window.__TESSARY__ = { invoke(cmd, args = {}, options) } into
// the top frame at document start and answers its messages through handle_page_request. Every
// message is answered exactly once with the envelope {"ok":true,"value":…} / {"ok":false,
// "error":"…"}; a message that is not a request, or that comes while the view shows anything but
// tessary://localhost, is answered with an error and runs nothing. Nothing of a request, its
// arguments or its answer is logged. Called on the UI thread, where every answer is then sent;
// the context must outlive the content manager.
void install_script_bridge(WebKitUserContentManager* content, ShellContext* shell);

}  // namespace tessary
