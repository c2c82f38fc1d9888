// Gathers the program's commands from their areas into the one table.
//
// A new area is one commands/<area>_commands.{h,cpp} whose one function answers the area's
// std::vector<CommandSpec> (name, run mode, arguments in reading order, body), one line in
// all_commands() and its line in the table test (tests/command_table_test.cpp). The dispatcher
// checks the arguments before any body runs.
#pragma once

#include <vector>

#include "ipc/command.h"

namespace tessary {

std::vector<CommandSpec> all_commands();

}  // namespace tessary
