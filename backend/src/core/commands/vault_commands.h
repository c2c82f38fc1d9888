// The cloud vault (`tessary_data_vault`): supabase_upsert_vault writes a school's newest
// encrypted backup, supabase_fetch_vault reads it back. The text is opaque here: it is never
// decrypted, inspected or echoed into an error text.
#pragma once

#include <vector>

#include "ipc/command.h"

namespace tessary {

inline constexpr const char* kVaultTable = "tessary_data_vault";
inline constexpr const char* kVaultDefaultFormat = "tessary.bak.v1";

std::vector<CommandSpec> vault_commands();

}  // namespace tessary
