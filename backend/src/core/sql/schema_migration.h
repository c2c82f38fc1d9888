// One versioned step of a database's schema, as the bridge applies it on a database's first load.
#pragma once

#include <cstdint>
#include <string>

namespace tessary {

// A plain forward migration without a reverse script. The script holds zero or more statements
// separated by ";" and never a BEGIN, COMMIT or PRAGMA foreign_keys of its own.
struct SchemaMigration {
  std::int64_t version;
  std::string description;
  std::string sql;
};

}  // namespace tessary
