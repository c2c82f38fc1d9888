// The SQL bridge: loading, running statements and units of work over SQLite, with the registered
// migrations applied on a database's first load in a run. It knows nothing of the page or its
// envelopes; ipc/sql_calls.h adapts the page's `plugin:sql|…` calls to it.
//
// Each loaded database has one connection owned by its own worker thread; every call for it is a
// job in that worker's queue, so calls run one at a time in arrival order and a unit of work
// never interleaves with another call.
//
// Every call receives its outcome through its Reply exactly once: at once when the name is
// refused or not loaded ("database <name> not loaded"), else from the database's worker thread.
// A Reply may call the bridge again.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "json.h"
#include "result.h"
#include "sql/schema_migration.h"
#include "sql/unit_of_work.h"

namespace tessary {

// One statement of `run`, with its values bound as sql/json_sqlite.h describes.
struct SqlStatement {
  std::string query;
  Json values = Json::array();
  // True: answers the rows, [{column: value, …}, …]; false: answers [rowsAffected, lastInsertId].
  bool select = false;
};

class SqlBridge {
 public:
  using DataDirResolver = std::function<Result<std::filesystem::path>()>;
  using Reply = std::function<void(Result<Json>)>;

  explicit SqlBridge(DataDirResolver data_dir);
  ~SqlBridge();  // closes every database, after the jobs already queued

  SqlBridge(const SqlBridge&) = delete;
  SqlBridge& operator=(const SqlBridge&) = delete;

  // Keeps the list for the connection string; touches no file. The list runs on the first
  // successful load of that name in this run (a failed run is tried again by the next load).
  void register_migrations(const std::string& db_url, std::vector<SchemaMigration> migrations);

  // Opens "sqlite:<plain file name>" in the application-data folder (see sql/database_name.h)
  // and applies its pending migrations; answers the name as given. Loading a loaded name answers
  // at once; concurrent loads of one name share one open and one migration run.
  void load(const std::string& db_url, Reply reply);

  // Runs one statement (see sql/statement_runner.h for the one-statement rule).
  void run(const std::string& db_url, SqlStatement statement, Reply reply);

  // Runs the statements as one unit of work (see sql/unit_of_work.h); answers one
  // {rowsAffected, lastInsertId} per statement.
  void execute_unit(const std::string& db_url, std::vector<UnitStatement> statements, Reply reply);

  // Rolls back a transaction left open, closes the connection after the jobs already queued and
  // answers true; the name is not loaded from now on.
  void close(const std::string& db_url, Reply reply);

  // Queues, on every loaded database, the rollback of a transaction a stray BEGIN left open
  // (for a page that was reloaded half-way); jobs queued earlier run first.
  void rollback_open_transactions();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tessary
