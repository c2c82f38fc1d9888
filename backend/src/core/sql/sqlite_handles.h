// Owning wrappers for SQLite connections and prepared statements, so every path finalizes its
// statements (a statement left in progress makes COMMIT fail) and closes its connection.
#pragma once

#include <sqlite3.h>

#include <memory>
#include <string>

namespace tessary {

struct SqliteCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StatementFinalizer {
  void operator()(sqlite3_stmt* st) const { sqlite3_finalize(st); }
};

using SqliteDb = std::unique_ptr<sqlite3, SqliteCloser>;
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// The connection's current error text ("out of memory" without a connection).
inline std::string sqlite_error(sqlite3* db) { return db ? sqlite3_errmsg(db) : sqlite3_errstr(SQLITE_NOMEM); }

// Rolls back the connection's open transaction, if any. Some errors (disk full, I/O) already
// rolled it back, and a second ROLLBACK would only replace the real message.
inline void rollback_open_transaction(sqlite3* db) {
  if (db && !sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
}

}  // namespace tessary
