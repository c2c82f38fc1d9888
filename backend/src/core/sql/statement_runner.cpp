/*
 * Compiles, binds and steps a single statement, turning SQLite's result codes into results or
 * error texts. Execute and select share the same first half: compile under the one-statement rule,
 * check the value count, then bind. They part at stepping, where execute discards rows and reports
 * counts, and select collects rows under a size limit. The compiled statement is owned by a
 * handle, so early returns finalize it too.
 */
#include "sql/statement_runner.h"

#include "sql/json_sqlite.h"

namespace tessary {

namespace {

constexpr const char* kOnlyOneStatement = "only one statement per call";

// Compiles the next statement of [text, end); `st` stays null when only whitespace or comments
// remain.
int prepare_next(sqlite3* db, const char* text, const char* end, Statement& st, const char** tail) {
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db, text, static_cast<int>(end - text), &raw, tail);
  st.reset(raw);
  return rc;
}

}  // namespace

Result<Statement> prepare_single(sqlite3* db, const std::string& query) {
  // SQLite stops reading at a NUL, which would silently drop whatever follows it.
  if (query.find('\0') != std::string::npos) return fail(kOnlyOneStatement);
  // A limit of -1 only reads the current setting. Checking here also keeps the length within the
  // int that prepare_next casts it to.
  if (query.size() > static_cast<std::size_t>(sqlite3_limit(db, SQLITE_LIMIT_SQL_LENGTH, -1))) {
    return fail("string or blob too big");
  }
  const char* begin = query.c_str();
  const char* end = begin + query.size();
  Statement st;
  const char* tail = nullptr;
  if (prepare_next(db, begin, end, st, &tail) != SQLITE_OK) return fail(sqlite_error(db));
  if (!st) return fail("empty query");

  // prepare_v2 compiles only the first statement; anything but blank text after it is refused
  // before a single step runs.
  Statement rest;
  const char* rest_tail = nullptr;
  if (tail && tail < end) {
    // "SELECT 1; -- note" leaves `rest` null and passes, while "SELECT 1; SELECT 2" sets it and is
    // refused. A tail that does not compile is refused with the same message.
    if (prepare_next(db, tail, end, rest, &rest_tail) != SQLITE_OK || rest) return fail(kOnlyOneStatement);
  }
  return st;
}

// SQLite treats an unbound parameter as NULL, so a missing value would otherwise go unnoticed.
Status check_value_count(sqlite3_stmt* st, std::size_t given) {
  auto expected = static_cast<std::size_t>(sqlite3_bind_parameter_count(st));
  if (expected == given) return ok_status();
  return fail("wrong number of values: the query has " + std::to_string(expected) + " parameter" +
              (expected == 1 ? "" : "s") + ", " + std::to_string(given) + " value" + (given == 1 ? "" : "s") +
              " given");
}

Status bind_values(sqlite3* db, sqlite3_stmt* st, const Json& values) {
  if (auto counted = check_value_count(st, values.size()); !counted) return counted;
  int position = 1;
  for (const Json& value : values) {
    if (bind_json_value(st, position++, value) != SQLITE_OK) return fail(sqlite_error(db));
  }
  return ok_status();
}

Result<StepResult> step_to_end(sqlite3* db, sqlite3_stmt* st, int* error_code) {
  // The difference of running totals is 0 for a statement that changes nothing, where
  // sqlite3_changes would still report an earlier statement's count. It also includes rows changed
  // by triggers and foreign key actions.
  sqlite3_int64 before = sqlite3_total_changes64(db);
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
  }
  if (rc != SQLITE_DONE) {
    // Message and code are read before the reset, while the failed step is still the latest call
    // on the connection.
    std::string error = sqlite_error(db);
    if (error_code) *error_code = sqlite3_extended_errcode(db);
    sqlite3_reset(st);
    return fail(error);
  }
  StepResult result;
  result.rows_affected = sqlite3_total_changes64(db) - before;
  // This value belongs to the connection, so a statement that inserts nothing reports the id of an
  // earlier insert.
  result.last_insert_id = sqlite3_last_insert_rowid(db);
  sqlite3_reset(st);
  return result;
}

Result<Json> run_execute(sqlite3* db, const std::string& query, const Json& values) {
  auto st = prepare_single(db, query);
  if (!st) return fail(st.error());
  if (auto bound = bind_values(db, st.value().get(), values); !bound) return fail(bound.error());
  auto stepped = step_to_end(db, st.value().get());
  if (!stepped) return fail(stepped.error());
  return Json::array({stepped.value().rows_affected, stepped.value().last_insert_id});
}

Result<Json> run_select(sqlite3* db, const std::string& query, const Json& values, std::size_t max_answer_bytes) {
  auto st = prepare_single(db, query);
  if (!st) return fail(st.error());
  sqlite3_stmt* raw = st.value().get();
  if (auto bound = bind_values(db, raw, values); !bound) return fail(bound.error());
  Json rows = Json::array();
  std::size_t answer_bytes = 0;
  int rc;
  while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
    answer_bytes += row_answer_bytes(raw);
    // The estimate accumulates over rows and is tested before read_row, so the row that crosses
    // the limit costs no copy. The shift turns bytes into whole MiB for the message: 268435456 >>
    // 20 is 256.
    if (answer_bytes > max_answer_bytes) {
      sqlite3_reset(raw);
      return fail("the answer is too large (over " + std::to_string(max_answer_bytes >> 20) +
                  " MiB): select fewer rows or columns");
    }
    rows.push_back(read_row(raw));
  }
  // The loop also ends on an error, and the rows gathered until then are dropped instead of being
  // returned as a complete answer.
  if (rc != SQLITE_DONE) return fail(sqlite_error(db));
  return rows;
}

}  // namespace tessary
