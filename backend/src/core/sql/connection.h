// Opening a bridge connection with the settings every page statement relies on.
#pragma once

#include <filesystem>

#include "result.h"
#include "sql/sqlite_handles.h"

namespace tessary {

// Opens (creating when missing, owner-only) the database file at the absolute path, without URI
// parsing: foreign keys on (checked), a 5 s busy timeout, no extension loading, no ATTACH and
// defensive mode. Fails with SQLite's message when the file cannot be opened or is not a
// database; nothing is left open then.
Result<SqliteDb> open_bridge_connection(const std::filesystem::path& file);

}  // namespace tessary
