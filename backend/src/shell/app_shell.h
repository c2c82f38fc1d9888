// The desktop program: the GTK window and its WebKit web view over the core.
#pragma once

namespace tessary {

// Builds the application and runs the event loop on this thread; returns the process's exit code
// once the loop ends: 0 when the window is closed, the code given to the application's exit, or
// 101 (with a message on the error stream) when the start fails.
int run();

}  // namespace tessary
