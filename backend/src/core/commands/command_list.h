// Gathers the program's commands from their areas into the one table, and answers the page's
// calls from it.
//
// A new area is one commands/<area>_commands.{h,cpp} whose one function answers the area's
// std::vector<CommandSpec> (name, run mode, arguments in reading order, body), one line in
// all_commands() and its line in the table test (tests/command_table_test.cpp). The dispatcher
// checks the arguments before any body runs.
#pragma once

#include <vector>

#include "app/app_services.h"
#include "ipc/command.h"
#include "ipc/request.h"

namespace tessary {

std::vector<CommandSpec> all_commands();

// The program's own commands, in table order: all_commands(), gathered once.
const std::vector<CommandSpec>& command_table();

// Runs one of the program's own commands as ipc/dispatcher.h's dispatch_from_table does. Returns
// false, having answered nothing, when the name is not in the table.
bool dispatch_invoke_command(Request request, AppServices& app);

// Every page call goes through here: built-in calls ("plugin:…") pass the capability check, then
// go to the built-in table; the program's own commands go to the command table; anything else is
// answered "Command {} not found". Each request is answered exactly once.
void handle_page_request(Request request, AppServices& app);

}  // namespace tessary
