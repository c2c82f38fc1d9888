// The one entry point for every call the page makes.
#pragma once

#include <vector>

#include "app/app_services.h"
#include "ipc/command.h"
#include "ipc/request.h"

namespace tessary {

// The program's own commands, in table order.
const std::vector<CommandSpec>& command_table();

// The built-in calls ("plugin:…"), in table order.
const std::vector<CommandSpec>& builtin_table();

// Runs one of the program's own commands. Returns false, having answered nothing, when the name
// is not in the table. Argument errors are answered before any body runs (for task commands too,
// so a bad call never reaches the network); a body that throws is answered with its text.
bool dispatch_invoke_command(Request request, AppServices& app);

// The same over a given table; the table must outlive any task it starts.
bool dispatch_from_table(const std::vector<CommandSpec>& table, Request request, AppServices& app);

// The same, answering "Command {} not found" for a name that is not in the table.
void dispatch_or_not_found(const std::vector<CommandSpec>& table, Request request, AppServices& app);

// Every page call goes through here: built-in calls ("plugin:…") pass the capability check, then
// go to the built-in table; the program's own commands go to the command table; anything else is
// answered "Command {} not found". Each request is answered exactly once.
void handle_page_request(Request request, AppServices& app);

}  // namespace tessary
