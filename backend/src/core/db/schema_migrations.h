// The school database's versioned schema migrations.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tessary {

// A plain forward migration without a reverse script.
struct SchemaMigration {
  std::int64_t version;
  std::string description;
  std::string sql;
};

// Versions 1 to 16 in ascending order.
std::vector<SchemaMigration> school_schema_migrations();

}  // namespace tessary
