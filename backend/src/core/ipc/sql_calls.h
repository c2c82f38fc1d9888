// The page's SQL calls as table entries: each reads the page's JSON arguments and hands them to
// the SQL bridge's typed face (sql/sql_bridge.h), which answers from the database's thread.
//
//   plugin:sql|load {db}                       → the name as given
//   plugin:sql|execute {db, query, values?}    → [rowsAffected, lastInsertId]
//   plugin:sql|select {db, query, values?}     → [{column: value, …}, …]
//   plugin:sql|execute_batch {db, statements}  → [{rowsAffected, lastInsertId}, …]; all or none
//   plugin:sql|close {db}                      → true
//
// Extra keys are ignored. A statement of execute_batch is {query, values?, expectChanges?,
// requireChange?, failText?, onError?} (see sql/unit_of_work.h); a malformed one fails with the
// argument-error text for `statements` naming its index, and nothing runs.
#pragma once

#include <vector>

#include "ipc/command.h"

namespace tessary {

std::vector<CommandSpec> sql_calls();

}  // namespace tessary
