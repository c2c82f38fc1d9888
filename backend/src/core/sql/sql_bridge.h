// The page's SQL bridge: load, execute, select, execute_batch and close over SQLite, with the
// registered migrations applied on a database's first load in a run.
//
// Each loaded database has one connection owned by its own worker thread; every call for it is a
// job in that worker's queue, so calls run one at a time in arrival order and a unit of work
// (execute_batch) never interleaves with another call.
//
// Ops and answers (args are the page's JSON object; extra keys are ignored):
//   load {db}                       "sqlite:<plain file name>" → the name as given
//   execute {db, query, values?}    → [rowsAffected, lastInsertId]
//   select {db, query, values?}     → [{column: value, …}, …]
//   execute_batch {db, statements}  → [{rowsAffected, lastInsertId}, …]; all or none (see
//                                     sql/unit_of_work.h for a statement's fields)
//   close {db}                      → true
// A call for a name that is not loaded answers "database <name> not loaded".
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sql/schema_migration.h"
#include "ipc/responder.h"
#include "json.h"
#include "result.h"

namespace tessary {

class SqlBridge {
 public:
  using DataDirResolver = std::function<Result<std::filesystem::path>()>;

  explicit SqlBridge(DataDirResolver data_dir);
  ~SqlBridge();  // closes every database, after the jobs already queued

  SqlBridge(const SqlBridge&) = delete;
  SqlBridge& operator=(const SqlBridge&) = delete;

  // Keeps the list for the connection string; touches no file. The list runs on the first
  // successful load of that name in this run (a failed run is tried again by the next load).
  void register_migrations(const std::string& db_url, std::vector<SchemaMigration> migrations);

  // op is what follows "plugin:sql|". Answers the responder exactly once: argument errors and
  // names that are not loaded at once, everything else from the database's worker thread (the
  // responder hops to the main context).
  void handle(const std::string& op, const Json& args, ResponderPtr responder);

  // Queues, on every loaded database, the rollback of a transaction a stray BEGIN left open
  // (for a page that was reloaded half-way); jobs queued earlier run first.
  void rollback_open_transactions();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tessary
