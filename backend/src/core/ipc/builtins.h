// The built-in calls ("plugin:…"): application version, URL opener and the SQL calls. They are
// table entries like the program's commands; the dispatcher checks the window's capability first.
#pragma once

#include <vector>

#include "ipc/command.h"

namespace tessary {

std::vector<CommandSpec> builtin_calls();

}  // namespace tessary
