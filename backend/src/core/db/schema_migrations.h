// The school database's versioned schema migrations.
#pragma once

#include <vector>

#include "sql/schema_migration.h"

namespace tessary {

// Versions 1 to 16 in ascending order; 4, 9 and 12 are reserved and empty.
std::vector<SchemaMigration> school_schema_migrations();

}  // namespace tessary
