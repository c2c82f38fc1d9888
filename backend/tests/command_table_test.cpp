// The command tables as a whole: every area's entries, one name each, a body for the way each
// runs, and built-in calls that are exactly the window's capability.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/app_config.h"
#include "commands/backup_file_commands.h"
#include "commands/cloud_commands.h"
#include "commands/device_id_commands.h"
#include "commands/password_commands.h"
#include "commands/sync_record_commands.h"
#include "commands/update_commands.h"
#include "commands/vault_commands.h"
#include "commands/command_list.h"
#include "ipc/dispatcher.h"

namespace tessary {
namespace {

// Keeps the table's order and any repeats, so comparing the result with a plain list checks
// position and count as well as spelling.
std::vector<std::string> names_of(const std::vector<CommandSpec>& table) {
  std::vector<std::string> names;
  for (const auto& spec : table) names.push_back(spec.name);
  return names;
}

TEST(CommandTable, EveryAreaContributesItsCommandsInOrder) {
  struct Area {
    std::vector<CommandSpec> (*commands)();
    std::vector<std::string> names;
  };
  // The order of the rows matters as much as the names, since they are joined below and compared
  // with the whole of command_table(). A new command goes here at the same place as in its area's
  // table.
  const Area areas[] = {
      {password_commands, {"hash_password", "verify_password"}},
      {backup_file_commands,
       {"write_cloud_backup", "read_cloud_backup", "list_cloud_backups", "read_backup_file_at_path",
        "copy_backup_to_sync_folder"}},
      {cloud_commands, {"supabase_sync_status", "get_cloud_encryption_status"}},
      {vault_commands, {"supabase_upsert_vault", "supabase_fetch_vault"}},
      {sync_record_commands, {"supabase_upsert_sync_records", "supabase_fetch_sync_records"}},
      {device_id_commands, {"get_or_create_device_id"}},
      {update_commands, {"fetch_remote_version_json", "download_and_run_installer"}},
  };
  std::vector<std::string> all;
  for (const auto& area : areas) {
    EXPECT_EQ(names_of(area.commands()), area.names);
    all.insert(all.end(), area.names.begin(), area.names.end());
  }
  // Catches an area that is right by itself but is left out of the joined table, added twice or
  // put in another place.
  EXPECT_EQ(names_of(command_table()), all);
}

TEST(CommandTable, NamesAreUniqueAndEachEntryHasTheBodyItsModeRuns) {
  std::set<std::string> seen;
  // One set spans both tables, so a name used in each of them fails too. The loop goes over
  // addresses so that it can tell which table an entry came from.
  for (const auto* table : {&command_table(), &builtin_table()}) {
    for (const auto& spec : *table) {
      EXPECT_TRUE(seen.insert(spec.name).second) << "twice: " << spec.name;
      // Searching backwards from position 0 can only match at the start, so this is a prefix test:
      // "plugin:app|version" gives 0 and "hash_password" gives npos.
      bool builtin = spec.name.rfind("plugin:", 0) == 0;
      EXPECT_EQ(builtin, table == &builtin_table()) << spec.name;
      if (spec.mode == RunMode::Deferred) {
        EXPECT_TRUE(spec.deferred && !spec.body) << spec.name;
      } else {
        EXPECT_TRUE(spec.body && !spec.deferred) << spec.name;
      }
    }
  }
}

TEST(CommandTable, BuiltinCallsAreExactlyTheWindowsCapability) {
  auto capability = build_app_context().value().capability.permissions;
  auto builtins = names_of(builtin_table());
  // Order has no meaning here, so both sides are sorted. Repeats stay in, so a permission listed
  // twice against a single entry still fails.
  std::sort(capability.begin(), capability.end());
  std::sort(builtins.begin(), builtins.end());
  EXPECT_EQ(builtins, capability);
}

}  // namespace
}  // namespace tessary
