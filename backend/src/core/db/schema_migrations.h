// The school database's versioned schema migrations.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tessary {

// A plain forward migration without a reverse script. The script holds zero or more statements
// separated by ";" and never a BEGIN, COMMIT or PRAGMA foreign_keys of its own.
struct SchemaMigration {
  std::int64_t version;
  std::string description;
  std::string sql;
};

// Versions 1 to 16 in ascending order; 4, 9 and 12 are reserved and empty.
std::vector<SchemaMigration> school_schema_migrations();

}  // namespace tessary
