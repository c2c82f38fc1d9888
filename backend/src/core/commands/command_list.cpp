#include "commands/command_list.h"

#include "commands/backup_files.h"
#include "commands/cloud_commands.h"
#include "commands/device_id_command.h"
#include "commands/password_commands.h"
#include "commands/sync_record_commands.h"
#include "commands/update_commands.h"
#include "commands/vault_commands.h"

namespace tessary {

std::vector<CommandSpec> all_commands() {
  std::vector<CommandSpec> table;
  for (auto* group : {&password_commands, &backup_file_commands, &cloud_commands, &vault_commands, &sync_record_commands,
                      &device_id_commands, &update_commands}) {
    for (auto& spec : group()) table.push_back(std::move(spec));
  }
  return table;
}

}  // namespace tessary
