/*
 * Brings a database up to date by running the listed scripts that have no successful row in the
 * bookkeeping table. The recorded versions are read once, the list is sorted, and each missing
 * version then gets its own transaction holding both script and row. A failure therefore leaves
 * earlier versions committed, and a later call resumes at the one that failed. The connection must
 * have no transaction open on entry, since BEGIN does not nest.
 */
#include "sql/migrator.h"

#include <openssl/evp.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <string>

#include "sql/sqlite_handles.h"

namespace tessary {

namespace {

// `version` is an INTEGER key: the start-up repair deletes versions >= 15, which as text would
// also match "2" … "9".
constexpr const char* kCreateBookkeeping = R"sql(
CREATE TABLE IF NOT EXISTS applied_migrations (
  version INTEGER PRIMARY KEY,
  description TEXT NOT NULL,
  applied_at TEXT NOT NULL DEFAULT (datetime('now')),
  success INTEGER NOT NULL DEFAULT 1,
  checksum BLOB,
  execution_ms INTEGER NOT NULL DEFAULT 0
)
)sql";

constexpr const char* kRecordVersion =
    "INSERT INTO applied_migrations (version, description, checksum, execution_ms) VALUES (?, ?, ?, ?)";

// SHA-256 of the script, kept for reference only; a changed script is never refused.
std::string script_digest(const std::string& script) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  // A failed digest gives an empty string, which record_version stores as NULL instead of stopping
  // the migration.
  if (EVP_Digest(script.data(), script.size(), digest, &size, EVP_sha256(), nullptr) != 1) return {};
  return std::string(reinterpret_cast<const char*>(digest), size);
}

Result<std::set<std::int64_t>> applied_versions(sqlite3* db) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT version FROM applied_migrations WHERE success = 1", -1, &raw, nullptr) !=
      SQLITE_OK) {
    return fail(sqlite_error(db));
  }
  Statement st(raw);
  std::set<std::int64_t> versions;
  int rc;
  while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) versions.insert(sqlite3_column_int64(st.get(), 0));
  // Leaving the loop on an error must not pass for a short list, or recorded versions would be run
  // again.
  if (rc != SQLITE_DONE) return fail(sqlite_error(db));
  return versions;
}

// Runs inside the transaction opened by apply_one, so the row disappears with the script on
// rollback. The statement is finalized on return, before the caller's COMMIT.
Status record_version(sqlite3* db, const SchemaMigration& migration, std::int64_t elapsed_ms) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, kRecordVersion, -1, &raw, nullptr) != SQLITE_OK) return fail(sqlite_error(db));
  Statement st(raw);
  std::string digest = script_digest(migration.sql);
  sqlite3_bind_int64(st.get(), 1, migration.version);
  sqlite3_bind_text64(st.get(), 2, migration.description.data(), migration.description.size(), SQLITE_TRANSIENT,
                      SQLITE_UTF8);
  if (digest.empty()) {
    sqlite3_bind_null(st.get(), 3);
  } else {
    sqlite3_bind_blob64(st.get(), 3, digest.data(), digest.size(), SQLITE_TRANSIENT);
  }
  sqlite3_bind_int64(st.get(), 4, elapsed_ms);
  if (sqlite3_step(st.get()) != SQLITE_DONE) return fail(sqlite_error(db));
  return ok_status();
}

// The version's script and its row commit together or not at all.
Status apply_one(sqlite3* db, const SchemaMigration& migration) {
  // The time covers waiting for the write lock and running the script, but not the recording or
  // the COMMIT, since it has to be known before the row is written.
  auto started = std::chrono::steady_clock::now();
  // IMMEDIATE takes the write lock up front, so a competing writer makes this line fail instead of
  // a statement half-way through the script.
  if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return fail(sqlite_error(db));
  auto abandon = [db] {
    // Copied before the rollback, whose own result would replace the connection's error text.
    std::string error = sqlite_error(db);
    rollback_open_transaction(db);
    return fail(error);
  };
  if (sqlite3_exec(db, migration.sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return abandon();
  auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  if (auto recorded = record_version(db, migration, elapsed.count()); !recorded) {
    // The error text is already held in `recorded`, so rolling back here cannot overwrite it.
    rollback_open_transaction(db);
    return recorded;
  }
  if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return abandon();
  return ok_status();
}

}  // namespace

Status apply_migrations(sqlite3* db, const std::vector<SchemaMigration>& migrations) {
  if (sqlite3_exec(db, kCreateBookkeeping, nullptr, nullptr, nullptr) != SQLITE_OK) {
    return fail("migrations could not start: " + sqlite_error(db));
  }
  auto applied = applied_versions(db);
  if (!applied) return fail("migrations could not start: " + applied.error());

  std::vector<const SchemaMigration*> ordered;
  // Pointers into the caller's list avoid copying the scripts; they stay valid because the list is
  // not changed during the call.
  for (const auto& migration : migrations) ordered.push_back(&migration);
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const SchemaMigration* a, const SchemaMigration* b) { return a->version < b->version; });

  for (const SchemaMigration* migration : ordered) {
    if (applied.value().count(migration->version)) continue;
    if (auto done = apply_one(db, *migration); !done) {
      return fail("migration " + std::to_string(migration->version) + " (" + migration->description +
                  ") failed: " + done.error());
    }
    // A version listed twice runs once: the stable sort keeps list order, so with two entries for
    // version 3 the first is applied and the second is skipped.
    applied.value().insert(migration->version);
  }
  return ok_status();
}

}  // namespace tessary
