// Applies a database's registered schema migrations and records them in `applied_migrations`.
#pragma once

#include <sqlite3.h>

#include <vector>

#include "result.h"
#include "sql/schema_migration.h"

namespace tessary {

// Creates the bookkeeping table when missing, then applies every version of the list that is not
// recorded, in ascending order, each version's script and its bookkeeping row in one
// transaction. At the first failing version that transaction is rolled back, later versions are
// not tried, and the failure reads "migration <version> (<description>) failed: <why>".
// Recorded versions missing from the list are ignored.
Status apply_migrations(sqlite3* db, const std::vector<SchemaMigration>& migrations);

}  // namespace tessary
