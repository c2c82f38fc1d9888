#include "commands/cloud_commands.h"

#include "cloud/cloud_status.h"

namespace tessary {

std::vector<CommandSpec> cloud_commands() {
  return {
      {"supabase_sync_status", RunMode::Inline, {},
       [](const Json&, AppServices& app) -> CommandResult {
         return serialize_supabase_sync_status(supabase_sync_status(app.resource_dir()));
       }},
      // The key goes to the page by design: it is the passphrase of the encrypted backups, kept
      // in page memory only.
      {"get_cloud_encryption_status", RunMode::Inline, {},
       [](const Json&, AppServices& app) -> CommandResult {
         return serialize_cloud_encryption_status(cloud_encryption_status(app.resource_dir()));
       }},
  };
}

}  // namespace tessary
