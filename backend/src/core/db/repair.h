// The start-up repair of the fiscal tables of an existing school database.
#pragma once

#include <filesystem>
#include <string>

#include "result.h"

namespace tessary {

// Opens its own short-lived connection on the file itself and, once per database (key
// `accountancy_repair_121` in `tessary_schema_meta`), deletes the bookkeeping rows of
// migrations 15 and up so the bridge applies them again; then always creates the six fiscal
// tables (without foreign keys) and adds the seven late fee_invoices columns, ignoring each
// statement's failure. Fails (and the caller ignores it) when the file cannot be opened or is
// not a database (it is then left byte-for-byte as it was), or at the first statement that
// finds the database locked: it never waits on a lock for more than a moment.
Status repair_accountancy_schema(const std::filesystem::path& db_file);

// The connection-string form of a database path: "sqlite:" + the path with forward slashes +
// "?mode=rwc". Only for display; the repair never opens a database through it, since on this
// platform a backslash is part of a file name and "?", "#" or "%" would change its meaning.
std::string repair_connection_string(const std::string& db_path);

}  // namespace tessary
