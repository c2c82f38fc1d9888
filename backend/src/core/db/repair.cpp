#include "db/repair.h"

#include <sqlite3.h>

#include <algorithm>

#include "db/fiscal_schema.h"
#include "sql/sqlite_handles.h"

namespace tessary {

namespace {

constexpr int kRepairBusyTimeoutMs = 1500;

constexpr const char* kCreateMeta =
    "CREATE TABLE IF NOT EXISTS tessary_schema_meta (k TEXT PRIMARY KEY NOT NULL, v TEXT)";
constexpr const char* kReadKey = "SELECT v FROM tessary_schema_meta WHERE k = 'accountancy_repair_121'";
constexpr const char* kForgetFiscalMigrations = "DELETE FROM applied_migrations WHERE version >= 15";
constexpr const char* kStoreKey =
    "INSERT OR REPLACE INTO tessary_schema_meta (k, v) VALUES ('accountancy_repair_121', '1')";

// A statement's failure is ignored unless nothing further could succeed: the database is locked
// by another program (waiting ~16 times would stall the start) or the file is not a database.
bool ends_repair(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_NOTADB;
}

Status stop_with(sqlite3* db) { return fail(sqlite_error(db)); }

// SQLITE_OK or the failure's code.
int run(sqlite3* db, const std::string& sql) { return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr); }

// The stored key: SQLITE_ROW with `done` set when it reads exactly "1"; no row, NULL or another
// value all mean not done.
int read_repair_key(sqlite3* db, bool& done) {
  done = false;
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db, kReadKey, -1, &raw, nullptr);
  if (rc != SQLITE_OK) return rc;
  Statement st(raw);
  rc = sqlite3_step(st.get());
  if (rc == SQLITE_ROW && sqlite3_column_type(st.get(), 0) == SQLITE_TEXT) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
    done = text && std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(st.get(), 0))) == "1";
  }
  return rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_OK : rc;
}

}  // namespace

Status repair_accountancy_schema(const std::filesystem::path& db_file) {
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(db_file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  SqliteDb db(raw);  // closed on every way out
  if (rc != SQLITE_OK) return stop_with(db.get());
  sqlite3_busy_timeout(db.get(), kRepairBusyTimeoutMs);

  if (ends_repair(run(db.get(), kCreateMeta))) return stop_with(db.get());

  bool done = false;
  if (ends_repair(read_repair_key(db.get(), done))) return stop_with(db.get());
  if (!done) {
    // A missing bookkeeping table (no migration has ever run) is fine: nothing to forget.
    if (ends_repair(run(db.get(), kForgetFiscalMigrations))) return stop_with(db.get());
    if (ends_repair(run(db.get(), kStoreKey))) return stop_with(db.get());
  }

  for (const std::string& create : fiscal_repair_tables()) {
    if (ends_repair(run(db.get(), create))) return stop_with(db.get());
  }
  for (std::string_view addition : kFeeInvoiceColumnAdditions) {
    if (ends_repair(run(db.get(), std::string(addition)))) return stop_with(db.get());
  }
  return ok_status();
}

std::string repair_connection_string(const std::string& db_path) {
  std::string path = db_path;
  std::replace(path.begin(), path.end(), '\\', '/');
  return "sqlite:" + path + "?mode=rwc";
}

}  // namespace tessary
