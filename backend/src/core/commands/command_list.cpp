/*
 * Joins the command lists of the areas into one table and passes it to the dispatcher. The table
 * is built on first use and then shared unchanged by both dispatch functions.
 */
#include "commands/command_list.h"

#include "commands/backup_file_commands.h"
#include "commands/cloud_commands.h"
#include "commands/device_id_commands.h"
#include "commands/password_commands.h"
#include "commands/sync_record_commands.h"
#include "commands/update_commands.h"
#include "commands/vault_commands.h"
#include "ipc/dispatcher.h"

namespace tessary {

std::vector<CommandSpec> all_commands() {
  // One line per command area, in the order the table lists them.
  const auto areas = {
      password_commands,
      backup_file_commands,
      cloud_commands,
      vault_commands,
      sync_record_commands,
      device_id_commands,
      update_commands,
  };
  std::vector<CommandSpec> table;
  for (auto* area : areas) {
    for (auto& spec : area()) table.push_back(std::move(spec));
  }
  return table;
}

const std::vector<CommandSpec>& command_table() {
  // Built by the first call, and only once even when threads arrive together, because C++ guards
  // the initialisation of a local static. The returned reference stays valid until the program
  // ends.
  static const std::vector<CommandSpec> table = all_commands();
  return table;
}

bool dispatch_invoke_command(Request request, AppServices& app) {
  return dispatch_from_table(command_table(), std::move(request), app);
}

void handle_page_request(Request request, AppServices& app) {
  dispatch_page_request(command_table(), std::move(request), app);
}

}  // namespace tessary
