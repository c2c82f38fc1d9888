// The start-up repair of the fiscal tables of an existing school database.
#pragma once

#include <filesystem>
#include <string>

#include "result.h"

namespace tessary {

// Opens its own short-lived connection on the file itself. Fails (and the caller ignores it) when
// the file cannot be opened, is not a database or is locked; it never waits long on a lock.
Status repair_accountancy_schema(const std::filesystem::path& db_file);

}  // namespace tessary
