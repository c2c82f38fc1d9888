// The cloud keeps a per-table copy ("sync_<table>") of the records of fifteen synced tables.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessary {

// "sync_<table>" for the fifteen tables with a mirror; nothing for every other name (the match
// is exact and case-sensitive; the caller trims).
std::optional<std::string> mirror_table_for(std::string_view table_name);

}  // namespace tessary
