// Units of work: several statements of one user action that take effect all together or not at
// all (`plugin:sql|execute_batch`).
//
// Each statement is {query, values?, expectChanges?, requireChange?, failText?, onError?}:
//   query          one statement, as for `execute`;
//   values         list of values bound as for `execute` (absent or null: none); a value written
//                  {"$lastInsertId": k} is bound as the lastInsertId of the unit's earlier
//                  statement k (0-based) as a 64-bit integer;
//   expectChanges  the statement must change at least this many rows (requireChange: true is
//                  the same as expectChanges 1), else the unit rolls back and fails with
//                  failText when given;
//   onError "skip" a constraint or datatype failure of this statement is skipped (it changes
//                  nothing) and the unit goes on; any other failure still rolls the unit back.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json.h"
#include "result.h"

namespace tessary {

struct UnitStatement {
  std::string query;
  Json values = Json::array();
  std::int64_t expect_changes = 0;  // 0: no guard
  std::optional<std::string> fail_text;
  bool skip_on_error = false;
};

// The key of a value that stands for an earlier statement's lastInsertId: {"$lastInsertId": k}.
inline constexpr const char* kLastInsertIdKey = "$lastInsertId";

// Fails unless every reference among the values of statement `index` names an earlier statement
// of the unit (0 to index - 1).
Status check_unit_references(const Json& values, std::size_t index);

// Runs the statements inside BEGIN IMMEDIATE … COMMIT on the connection and answers one
// {rowsAffected, lastInsertId} per statement. At the first failure the whole unit is rolled
// back and the answer is "statement <index>: <why>" (or exactly the statement's failText when
// its change guard failed). A statement that would begin or end a transaction is refused, and a
// unit with a reference that check_unit_references refuses runs nothing.
Result<Json> run_unit(sqlite3* db, const std::vector<UnitStatement>& statements);

}  // namespace tessary
