// Running one statement of the page on a connection: the one-statement rule, value binding and
// the answers of execute and select. Failures carry SQLite's own message.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>

#include "json.h"
#include "result.h"
#include "sql/sqlite_handles.h"

namespace tessary {

// Compiles the query, which must hold exactly one statement. Fails with "empty query" when it
// holds none (only whitespace or comments) and with "only one statement per call" when anything
// else follows the first statement; in both cases nothing has run.
Result<Statement> prepare_single(sqlite3* db, const std::string& query);

// Fails, binding nothing, unless the statement has exactly `given` parameters.
Status check_value_count(sqlite3_stmt* st, std::size_t given);

// Checks the count, then binds each value of the list by position (see bind_json_value).
Status bind_values(sqlite3* db, sqlite3_stmt* st, const Json& values);

struct StepResult {
  std::int64_t rows_affected = 0;  // rows this statement changed (total_changes difference)
  std::int64_t last_insert_id = 0;
};

// Steps to the end, discarding rows, and resets the statement. On failure SQLite has undone the
// statement's own effects; `error_code`, when given, receives the extended result code.
Result<StepResult> step_to_end(sqlite3* db, sqlite3_stmt* st, int* error_code = nullptr);

// The whole `execute` call: answers [rowsAffected, lastInsertId].
Result<Json> run_execute(sqlite3* db, const std::string& query, const Json& values);

// The most JSON text a `select` answer may grow to; above it the page would hold several copies
// of the rows at once (the text, the parsed list and its own objects).
inline constexpr std::size_t kMaxAnswerBytes = std::size_t{256} << 20;

// The whole `select` call: answers the list of row objects. Fails with "the answer is too large
// (over 256 MiB): select fewer rows or columns" as soon as the rows read so far would make more
// text than `max_answer_bytes`, before the row that crosses it is copied.
Result<Json> run_select(sqlite3* db, const std::string& query, const Json& values,
                        std::size_t max_answer_bytes = kMaxAnswerBytes);

}  // namespace tessary
