// The desktop shell: the GTK window and its WebKit web view over the core.
#pragma once

namespace tessary {

// Builds the application and runs the event loop; answers the process's exit code.
int run_desktop_shell();

}  // namespace tessary
