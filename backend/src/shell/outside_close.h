// A window destroyed by another X client (`xdotool windowclose`, a window manager's forced close)
// ends the program as cleanly as its own close button does.
#pragma once

#include <gtk/gtk.h>

namespace tessary {

// Once another client has destroyed `window`'s X window, `end` runs (once, on the main thread) and
// the program should leave its main loop. Until it does, the requests GDK and WebKit sent before
// they learnt of it fail with BadWindow or BadDrawable: those errors are expected then, where GDK
// would treat them as fatal (a message and exit code 1). GDK and GTK never see the destruction
// itself, which they would answer with warnings and a teardown of the window in mid-frame. Errors
// about anything else keep GDK's handling, and the program's own destruction of the window
// (closing it) is not affected. Does nothing on a display other than X11.
void end_on_outside_destroy(GtkWindow* window, void (*end)());

}  // namespace tessary
