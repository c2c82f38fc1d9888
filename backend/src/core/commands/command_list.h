// Gathers the program's commands from their modules into the one table.
#pragma once

#include <vector>

#include "ipc/command.h"

namespace tessary {

std::vector<CommandSpec> all_commands();

}  // namespace tessary
