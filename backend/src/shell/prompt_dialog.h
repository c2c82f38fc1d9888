// The page's window.prompt, asked in a native dialog whose entry masks what is typed (the
// program's prompts ask for passphrases).
#pragma once

#include <webkit2/webkit2.h>

#include "shell/shell_context.h"

namespace tessary {

// Handles prompt dialogs of the view with a modal "Tessary" dialog: the page's message as plain
// text, a masked entry that starts empty, OK and Cancel. OK answers the typed text; Cancel,
// Escape or closing the dialog answer nothing, so the page gets null. The answer is never
// logged. Alerts and confirms, and every dialog while WebDriver controls the view, stay with
// WebKit.
void install_prompt_dialog(WebKitWebView* view, ShellContext* shell);

}  // namespace tessary
