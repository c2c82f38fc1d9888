// TEMPORARY placeholder until the desktop shell lands; replaced wholesale.
#include "shell/app_shell.h"

namespace tessary {
int run_desktop_shell() { return 0; }
}  // namespace tessary
