#include "sql/sql_bridge.h"

#include <map>
#include <mutex>
#include <optional>
#include <set>

#include "sql/connection.h"
#include "sql/database_name.h"
#include "sql/db_worker.h"
#include "sql/migrator.h"
#include "sql/sqlite_handles.h"
#include "sql/statement_runner.h"
#include "sql/unit_of_work.h"

namespace tessary {

namespace {

std::string not_loaded(const std::string& name) { return "database " + name + " not loaded"; }

// One loaded (or loading) database. Its members other than `connection` are guarded by the
// bridge's mutex; `connection` belongs to the worker's jobs.
struct Database {
  enum class State { Loading, Loaded };

  std::string name;
  State state = State::Loading;
  std::vector<SqlBridge::Reply> load_waiters;
  SqliteDb connection;
  DbWorker worker;  // last: joined before the connection goes
};

}  // namespace

struct SqlBridge::Impl {
  DataDirResolver data_dir;
  std::mutex mutex;
  std::map<std::string, std::vector<SchemaMigration>> migrations;
  std::set<std::string> migrated;  // names whose migrations have run in this run
  std::map<std::string, std::unique_ptr<Database>> databases;
  // Closed or failed databases whose workers are finishing their last jobs.
  std::vector<std::unique_ptr<Database>> retired;

  explicit Impl(DataDirResolver resolver) : data_dir(std::move(resolver)) {}

  ~Impl() {
    std::vector<std::unique_ptr<Database>> closing;
    {
      std::lock_guard<std::mutex> lock(mutex);
      for (auto& [name, db] : databases) {
        Database* raw = db.get();
        raw->worker.post([raw] { close_connection(*raw); });
        raw->worker.finish();
        closing.push_back(std::move(db));
      }
      databases.clear();
      for (auto& db : retired) closing.push_back(std::move(db));
      retired.clear();
    }
    closing.clear();  // joins every worker outside the lock: their last jobs may take it
  }

  static void close_connection(Database& db) {
    rollback_open_transaction(db.connection.get());
    db.connection.reset();
  }

  // Caller holds the mutex. Takes the database out of the map; it answers "not loaded" from now
  // on and its worker ends after the jobs already queued.
  void retire(Database* db) {
    auto found = databases.find(db->name);
    if (found != databases.end() && found->second.get() == db) {
      retired.push_back(std::move(found->second));
      databases.erase(found);
    }
    db->worker.finish();
  }

  // Caller holds the mutex.
  void reap_finished() {
    std::erase_if(retired, [](const std::unique_ptr<Database>& db) { return db->worker.finished(); });
  }

  void load(const std::string& name, Reply reply) {
    auto file_name = database_file_name(name);
    if (!file_name) return reply(fail(file_name.error()));

    std::unique_lock<std::mutex> lock(mutex);
    reap_finished();
    if (auto found = databases.find(name); found != databases.end()) {
      Database& db = *found->second;
      if (db.state == Database::State::Loading) {
        db.load_waiters.push_back(std::move(reply));  // shares the pending open and migration
        return;
      }
      lock.unlock();  // a reply may call us again right here
      return reply(Json(name));
    }

    auto db = std::make_unique<Database>();
    db->name = name;
    db->load_waiters.push_back(std::move(reply));
    std::optional<std::vector<SchemaMigration>> to_apply;
    if (auto registered = migrations.find(db->name); registered != migrations.end() && !migrated.count(db->name)) {
      to_apply = registered->second;
    }
    Database* raw = db.get();
    databases.emplace(db->name, std::move(db));
    raw->worker.post([this, raw, file = file_name.value(), to_apply = std::move(to_apply)] {
      finish_load(raw, open_and_migrate(*raw, file, to_apply));
    });
  }

  // On the worker.
  Status open_and_migrate(Database& db, const std::string& file_name,
                          const std::optional<std::vector<SchemaMigration>>& to_apply) {
    auto dir = data_dir();
    if (!dir) return fail(dir.error());
    auto path = database_file_path(dir.value(), file_name);
    if (!path) return fail(path.error());
    auto connection = open_bridge_connection(path.value());
    if (!connection) return fail(connection.error());
    if (to_apply) {
      if (auto migrated_ok = apply_migrations(connection.value().get(), *to_apply); !migrated_ok) return migrated_ok;
    }
    db.connection = std::move(connection).value();
    return ok_status();
  }

  // On the worker: answers every caller that waited for this load with the same outcome.
  void finish_load(Database* db, const Status& outcome) {
    std::vector<Reply> waiters;
    {
      std::lock_guard<std::mutex> lock(mutex);
      waiters = std::move(db->load_waiters);
      db->load_waiters.clear();
      if (outcome) {
        db->state = Database::State::Loaded;
        migrated.insert(db->name);
      } else {
        retire(db);  // the next load starts afresh
      }
    }
    for (auto& waiter : waiters) {
      if (outcome) {
        waiter(Json(db->name));
      } else {
        waiter(fail(outcome.error()));
      }
    }
  }

  // The database loaded under `name`; when there is none, answers "not loaded" (after releasing
  // the lock, so the reply never runs under it) and gives null.
  Database* loaded_or_answer(const std::string& name, std::unique_lock<std::mutex>& lock, const Reply& reply) {
    auto found = databases.find(name);
    if (found != databases.end()) return found->second.get();
    lock.unlock();
    reply(fail(not_loaded(name)));
    return nullptr;
  }

  // Queues the job on the named database, or answers "not loaded".
  void run_on(const std::string& name, Reply reply, std::function<Result<Json>(sqlite3*)> work) {
    std::unique_lock<std::mutex> lock(mutex);
    Database* db = loaded_or_answer(name, lock, reply);
    if (db == nullptr) return;
    db->worker.post([db, name, reply = std::move(reply), work = std::move(work)] {
      // A load that failed after this call was queued leaves no connection.
      if (!db->connection) return reply(fail(not_loaded(name)));
      reply(work(db->connection.get()));
    });
  }

  void close(const std::string& name, Reply reply) {
    std::unique_lock<std::mutex> lock(mutex);
    Database* db = loaded_or_answer(name, lock, reply);
    if (db == nullptr) return;
    db->worker.post([db, reply = std::move(reply)] {
      close_connection(*db);
      reply(Json(true));
    });
    retire(db);
  }

  void rollback_open_transactions() {
    std::lock_guard<std::mutex> lock(mutex);
    for (auto& [name, db] : databases) {
      Database* raw = db.get();
      raw->worker.post([raw] { rollback_open_transaction(raw->connection.get()); });
    }
  }
};

SqlBridge::SqlBridge(DataDirResolver data_dir) : impl_(std::make_unique<Impl>(std::move(data_dir))) {}

SqlBridge::~SqlBridge() = default;

void SqlBridge::register_migrations(const std::string& db_url, std::vector<SchemaMigration> migrations) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->migrations[db_url] = std::move(migrations);
}

void SqlBridge::load(const std::string& db_url, Reply reply) { impl_->load(db_url, std::move(reply)); }

void SqlBridge::run(const std::string& db_url, SqlStatement statement, Reply reply) {
  impl_->run_on(db_url, std::move(reply), [statement = std::move(statement)](sqlite3* db) {
    return statement.select ? run_select(db, statement.query, statement.values)
                            : run_execute(db, statement.query, statement.values);
  });
}

void SqlBridge::execute_unit(const std::string& db_url, std::vector<UnitStatement> statements, Reply reply) {
  impl_->run_on(db_url, std::move(reply),
                [statements = std::move(statements)](sqlite3* db) { return run_unit(db, statements); });
}

void SqlBridge::close(const std::string& db_url, Reply reply) { impl_->close(db_url, std::move(reply)); }

void SqlBridge::rollback_open_transactions() { impl_->rollback_open_transactions(); }

}  // namespace tessary
