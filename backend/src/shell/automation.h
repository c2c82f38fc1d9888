// WebDriver control of the window, for test builds only.
#pragma once

#include <webkit2/webkit2.h>

#include "shell/shell_context.h"

namespace tessary {

// True only in a build made with TESSARY_AUTOMATION and started with TESSARY_AUTOMATION=1; a
// release build can never be automated.
bool automation_requested();

// Lets WebDriver sessions drive the context: each session is told the application is "Tessary"
// (the browserName the driver asks for) and gets the one view of the window.
void allow_automation(WebKitWebContext* context, ShellContext* shell);

}  // namespace tessary
