/*
 * Runs a list of statements in one transaction, so they take effect together or not at all.
 * References to earlier insert ids are checked for the whole list before BEGIN; each statement is
 * then compiled or reused, bound, stepped to its end and judged by its result. A statement that
 * succeeds or is skipped adds one entry to the id and skip lists, which later references index.
 * Any other failure stops the loop and rolls back. An authorizer is installed only while the
 * statements run, since it would also deny the unit's own COMMIT.
 */
#include "sql/unit_of_work.h"

#include <map>

#include "sql/json_sqlite.h"
#include "sql/sqlite_handles.h"
#include "sql/statement_runner.h"

namespace tessary {

namespace {

bool is_reference(const Json& value) { return value.is_object() && value.contains(kLastInsertIdKey); }

// Refuses BEGIN, COMMIT, END and ROLLBACK while the unit's statements are compiled, so no
// statement can end the unit's transaction half-way. Removed before the unit's own COMMIT.
class TransactionControlGuard {
 public:
  // SQLite keeps the pointer to this object until the destructor clears it, which is why the guard
  // cannot be copied.
  explicit TransactionControlGuard(sqlite3* db) : db_(db) { sqlite3_set_authorizer(db_, &authorize, this); }
  ~TransactionControlGuard() { sqlite3_set_authorizer(db_, nullptr, nullptr); }
  TransactionControlGuard(const TransactionControlGuard&) = delete;
  TransactionControlGuard& operator=(const TransactionControlGuard&) = delete;

  bool refused() const { return refused_; }

 private:
  static int authorize(void* self, int action, const char*, const char*, const char*, const char*) {
    if (action != SQLITE_TRANSACTION) return SQLITE_OK;
    // Remembered because SQLite's own denial text does not say what was refused; prepared() uses
    // the flag to give a clearer message.
    static_cast<TransactionControlGuard*>(self)->refused_ = true;
    return SQLITE_DENY;
  }

  sqlite3* db_;
  bool refused_ = false;
};

// Only failures that undo just the failing statement may be skipped.
bool skippable(int extended_code) {
  // The low byte of an extended code is its primary code: SQLITE_CONSTRAINT_UNIQUE is 2067, and
  // 2067 & 0xff is 19, SQLITE_CONSTRAINT.
  int primary = extended_code & 0xff;
  return primary == SQLITE_CONSTRAINT || primary == SQLITE_MISMATCH;
}

std::string statement_error(std::size_t index, const std::string& why) {
  return "statement " + std::to_string(index) + ": " + why;
}

// State of a single run, to be used once. It refers to the caller's statements without copying
// them, so the list must outlive it.
class UnitRun {
 public:
  UnitRun(sqlite3* db, const std::vector<UnitStatement>& statements) : db_(db), statements_(statements) {}

  Result<Json> run() {
    // Returns without a rollback: if BEGIN failed because a transaction was already open, that
    // transaction is not the unit's to end.
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
      return fail(sqlite_error(db_));
    }
    Json results = Json::array();
    std::optional<std::string> failure;
    {
      TransactionControlGuard guard(db_);
      for (std::size_t i = 0; i < statements_.size() && !failure; ++i) {
        auto outcome = run_statement(i, guard);
        if (outcome) {
          results.push_back(std::move(outcome).value());
        } else {
          failure = outcome.error();
        }
      }
    }  // the guard goes before the unit's own ROLLBACK or COMMIT
    if (failure) return abandon(std::move(*failure));
    prepared_.clear();  // no statement may be open at COMMIT
    // COMMIT can fail with the transaction still open, for example on a deferred foreign key
    // violation, so this path rolls back too. The error text is copied before abandon() runs.
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return abandon(sqlite_error(db_));
    return results;
  }

 private:
  Result<Json> abandon(std::string error) {
    prepared_.clear();
    rollback_open_transaction(db_);
    return fail(std::move(error));
  }

  // A repeated query text (a generator's many INSERTs) is compiled once and re-bound.
  Result<sqlite3_stmt*> prepared(std::size_t index, const TransactionControlGuard& guard) {
    const std::string& query = statements_[index].query;
    if (auto found = prepared_.find(query); found != prepared_.end()) {
      // step_to_end has already reset the statement after its last use, on success and on failure,
      // and binding requires that. Clearing drops the values of the previous use.
      sqlite3_clear_bindings(found->second.get());
      return found->second.get();
    }
    auto st = prepare_single(db_, query);
    if (!st) {
      // The flag is also set when the forbidden command is the second one in the text, as in
      // "SELECT 1; COMMIT", so this message wins over the one-statement message.
      if (guard.refused()) return fail("a unit cannot begin or end a transaction");
      return fail(st.error());
    }
    // The raw pointer stays valid after the move, because the map then owns the same statement
    // until prepared_ is cleared.
    sqlite3_stmt* raw = st.value().get();
    prepared_.emplace(query, std::move(st).value());
    return raw;
  }

  Status bind(std::size_t index, sqlite3_stmt* st) {
    const Json& values = statements_[index].values;
    if (auto counted = check_value_count(st, values.size()); !counted) return counted;
    int position = 1;
    for (const Json& value : values) {
      int rc;
      if (is_reference(value)) {
        // run_unit has checked that the target is an integer from 0 to index - 1, and each earlier
        // statement left one entry in both lists, so the cast and the lookups stay in range.
        auto target = static_cast<std::size_t>(value.at(kLastInsertIdKey).get<std::int64_t>());
        if (skipped_.at(target)) {
          return fail("statement " + std::to_string(target) + " was skipped and inserted no row");
        }
        // Bound as an integer, not through bind_json_value, whose conversion to double could round
        // ids above 2^53.
        rc = sqlite3_bind_int64(st, position, insert_ids_.at(target));
      } else {
        rc = bind_json_value(st, position, value);
      }
      if (rc != SQLITE_OK) return fail(sqlite_error(db_));
      ++position;
    }
    return ok_status();
  }

  Result<Json> run_statement(std::size_t index, const TransactionControlGuard& guard) {
    const UnitStatement& wanted = statements_[index];
    auto st = prepared(index, guard);
    if (!st) return fail(statement_error(index, st.error()));
    if (auto bound = bind(index, st.value()); !bound) return fail(statement_error(index, bound.error()));

    int error_code = SQLITE_OK;
    auto stepped = step_to_end(db_, st.value(), &error_code);
    // Read right after the step, because a failure may have ended the transaction. INSERT OR
    // ROLLBACK, for instance, fails with a skippable constraint code but leaves no transaction to
    // continue in.
    bool in_transaction = !sqlite3_get_autocommit(db_);
    if (!stepped) {
      // A skipped failure is only safe while the unit's transaction is still open: disk-full,
      // I/O and some busy errors roll the whole transaction back by themselves.
      if (wanted.skip_on_error && skippable(error_code) && in_transaction) return skip();
      return fail(statement_error(index, stepped.error()));
    }
    if (!in_transaction) return fail(statement_error(index, "the unit's transaction ended early"));

    const StepResult& result = stepped.value();
    // Too few changes fail the unit even when skip_on_error is set, since the statement itself
    // succeeded and its effects need the rollback. With expect_changes 1, an UPDATE matching no
    // row ends here; a given fail_text is returned as is, without the statement number.
    if (result.rows_affected < wanted.expect_changes) {
      if (wanted.fail_text) return fail(*wanted.fail_text);
      return fail(statement_error(index, "changed " + std::to_string(result.rows_affected) + " rows, at least " +
                                             std::to_string(wanted.expect_changes) + " required"));
    }
    // Both lists grow together, here and in skip(), so that position k describes statement k.
    insert_ids_.push_back(result.last_insert_id);
    skipped_.push_back(false);
    return Json{{"rowsAffected", result.rows_affected}, {"lastInsertId", result.last_insert_id}};
  }

  Result<Json> skip() {
    // The insert failed, so this id is only a placeholder from the connection; the true flag makes
    // bind() refuse references to it.
    std::int64_t last_id = sqlite3_last_insert_rowid(db_);
    insert_ids_.push_back(last_id);
    skipped_.push_back(true);
    return Json{{"rowsAffected", 0}, {"lastInsertId", last_id}};
  }

  sqlite3* db_;
  const std::vector<UnitStatement>& statements_;
  std::map<std::string, Statement> prepared_;
  std::vector<std::int64_t> insert_ids_;
  std::vector<bool> skipped_;
};

}  // namespace

// For the statement at index 2, targets 0 and 1 pass, while 2, -1 and "0" are refused. An object
// with further keys beside the reference is refused as well.
Status check_unit_references(const Json& values, std::size_t index) {
  for (const Json& value : values) {
    if (!is_reference(value)) continue;
    const Json& target = value.at(kLastInsertIdKey);
    bool ok = value.size() == 1 && target.is_number_integer() && target.get<std::int64_t>() >= 0 &&
              static_cast<std::size_t>(target.get<std::int64_t>()) < index;
    if (!ok) return fail("{\"$lastInsertId\": k} must name an earlier statement of the unit by its index");
  }
  return ok_status();
}

Result<Json> run_unit(sqlite3* db, const std::vector<UnitStatement>& statements) {
  // Checking the whole list first means a bad reference in the last statement is reported before a
  // transaction is opened.
  for (std::size_t i = 0; i < statements.size(); ++i) {
    if (auto checked = check_unit_references(statements[i].values, i); !checked) {
      return fail(statement_error(i, checked.error()));
    }
  }
  return UnitRun(db, statements).run();
}

}  // namespace tessary
