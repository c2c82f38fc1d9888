// The page's SQL bridge: load, execute, select, execute_batch and close over SQLite, with the
// registered migrations applied on a database's first load in a run.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/schema_migrations.h"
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

  // Keeps the list for the connection string; touches no file.
  void register_migrations(const std::string& db_url, std::vector<SchemaMigration> migrations);

  // op is what follows "plugin:sql|". Answers the responder exactly once, from the database's
  // worker thread (the responder hops to the main context).
  void handle(const std::string& op, const Json& args, ResponderPtr responder);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tessary
