// Answering page calls from command tables. It knows the built-in calls; the program's own
// commands are handed in (commands/command_list.h), so this layer never includes a command area.
#pragma once

#include <vector>

#include "app/app_services.h"
#include "ipc/command.h"
#include "ipc/request.h"

namespace tessary {

// The built-in calls ("plugin:…"), in table order.
const std::vector<CommandSpec>& builtin_table();

// Runs the table's entry of the request's name. Returns false, having answered nothing, when the
// name is not in the table. Argument errors are answered before any body runs (for task commands
// too, so a bad call never reaches the network); a body that throws is answered with its text.
// The table must outlive any task it starts.
bool dispatch_from_table(const std::vector<CommandSpec>& table, Request request, AppServices& app);

// The same, answering "Command {} not found" for a name that is not in the table.
void dispatch_or_not_found(const std::vector<CommandSpec>& table, Request request, AppServices& app);

// Built-in calls ("plugin:…") pass the capability check, then go to the built-in table; the
// others go to `commands`; anything else is answered "Command {} not found". Each request is
// answered exactly once.
void dispatch_page_request(const std::vector<CommandSpec>& commands, Request request, AppServices& app);

}  // namespace tessary
