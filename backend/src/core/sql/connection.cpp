#include "sql/connection.h"

#include <fcntl.h>
#include <unistd.h>

namespace tessary {

namespace {

constexpr int kBusyTimeoutMs = 5000;

// SQLite would create the file with the umask's mode; school records are the owner's only.
// The journal takes the database file's mode.
void create_owner_only(const std::filesystem::path& file) {
  int fd = ::open(file.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd >= 0) ::close(fd);  // an existing file, or one we cannot create, is left to SQLite
}

Status enable_foreign_keys(sqlite3* db) {
  // Outside any transaction: inside one the pragma is silently ignored.
  if (sqlite3_exec(db, "PRAGMA foreign_keys=ON", nullptr, nullptr, nullptr) != SQLITE_OK) {
    return fail(sqlite_error(db));
  }
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA foreign_keys", -1, &raw, nullptr) != SQLITE_OK) return fail(sqlite_error(db));
  Statement st(raw);
  if (sqlite3_step(st.get()) != SQLITE_ROW || sqlite3_column_int(st.get(), 0) != 1) {
    return fail("foreign keys could not be switched on");
  }
  return ok_status();
}

// Opening reads nothing; reading the schema makes a file that is not a database fail here.
Status check_readable(sqlite3* db) {
  if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr) != SQLITE_OK) {
    return fail(sqlite_error(db));
  }
  return ok_status();
}

}  // namespace

Result<SqliteDb> open_bridge_connection(const std::filesystem::path& file) {
  create_owner_only(file);
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                           nullptr);
  SqliteDb db(raw);
  if (rc != SQLITE_OK) return fail(sqlite_error(db.get()));

  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_limit(db.get(), SQLITE_LIMIT_ATTACHED, 0);
  sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);

  if (auto fk = enable_foreign_keys(db.get()); !fk) return fail(fk.error());
  if (auto readable = check_readable(db.get()); !readable) return fail(readable.error());
  return db;
}

}  // namespace tessary
