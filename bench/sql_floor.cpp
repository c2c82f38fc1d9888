// The floor of the SQL round-trip benchmark: the work of bench/sql_workload.json done straight
// against SQLite from C++, on a connection set up like the SQL bridge's, with every statement
// compiled, run and finalised as the bridge does it. Built and run by bench/sql_roundtrip.sh:
//
//   sql_floor <workload.json> <database file>
//
// Prints one JSON object: {"selectMs": per-select median, "batchMs": median of the batches}.
// Exits 1 with a message on any SQLite failure.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void die(sqlite3* db, const std::string& what) {
  std::cerr << "sql_floor: " << what << ": " << (db ? sqlite3_errmsg(db) : "cannot open") << std::endl;
  std::exit(1);
}

void exec(sqlite3* db, const std::string& sql) {
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) die(db, sql);
}

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> xs) {
  std::sort(xs.begin(), xs.end());
  std::size_t n = xs.size();
  return n % 2 ? xs[n / 2] : (xs[n / 2 - 1] + xs[n / 2]) / 2;
}

// One query as the bridge answers it: compiled, bound, every row's columns read by type, then
// finalised. Answers the number of columns read so the work cannot be optimised away.
std::size_t select_one(sqlite3* db, const std::string& sql, std::int64_t id) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &st, nullptr) != SQLITE_OK) die(db, sql);
  sqlite3_bind_int64(st, 1, id);
  std::size_t seen = 0;
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    for (int c = 0; c < sqlite3_column_count(st); ++c) {
      switch (sqlite3_column_type(st, c)) {
        case SQLITE_INTEGER: seen += sqlite3_column_int64(st, c) != 0; break;
        case SQLITE_FLOAT: seen += sqlite3_column_double(st, c) != 0; break;
        case SQLITE_TEXT: seen += static_cast<std::size_t>(sqlite3_column_bytes(st, c)) > 0; break;
        default: break;
      }
    }
  }
  if (rc != SQLITE_DONE) die(db, sql);
  sqlite3_finalize(st);
  return seen;
}

void insert_one(sqlite3* db, const std::string& sql, int j, int run) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &st, nullptr) != SQLITE_OK) die(db, sql);
  std::string name = "Pupil " + std::to_string(j);
  std::string note = "batch " + std::to_string(run);
  sqlite3_bind_text(st, 1, name.c_str(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int64(st, 2, j % 12 + 1);
  sqlite3_bind_double(st, 3, j * 0.5);
  sqlite3_bind_text(st, 4, note.c_str(), static_cast<int>(note.size()), SQLITE_TRANSIENT);
  if (sqlite3_step(st) != SQLITE_DONE) die(db, sql);
  volatile std::int64_t keep = sqlite3_changes64(db) + sqlite3_last_insert_rowid(db);
  (void)keep;
  sqlite3_finalize(st);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: sql_floor <workload.json> <database file>" << std::endl;
    return 2;
  }
  std::ifstream in(argv[1]);
  const auto work = nlohmann::json::parse(in);
  const std::int64_t rows = work.at("rows");

  sqlite3* db = nullptr;
  if (sqlite3_open_v2(argv[2], &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr) !=
      SQLITE_OK) {
    die(db, argv[2]);
  }
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_busy_timeout(db, 5000);
  exec(db, "PRAGMA foreign_keys=ON");

  // Seeded as one unit, like the pages seed theirs.
  exec(db, "BEGIN IMMEDIATE");
  for (const auto& sql : work.at("schema")) exec(db, sql.get<std::string>());
  exec(db, work.at("seed").get<std::string>());
  exec(db, "COMMIT");

  const std::string select_sql = work.at("select");
  const int warmup = work.at("selectWarmup");
  const int rounds = work.at("selectRounds");
  const int per_round = work.at("selectsPerRound");
  std::size_t seen = 0;
  std::int64_t k = 0;
  auto next_id = [&] { return (k++ * 7919) % rows + 1; };
  for (int i = 0; i < warmup; ++i) seen += select_one(db, select_sql, next_id());
  std::vector<double> per_select;
  for (int r = 0; r < rounds; ++r) {
    auto start = Clock::now();
    for (int i = 0; i < per_round; ++i) seen += select_one(db, select_sql, next_id());
    per_select.push_back(ms_since(start) / per_round);
  }

  const std::string insert_sql = work.at("insert");
  const int batch_runs = work.at("batchRuns");
  const int per_batch = work.at("insertsPerBatch");
  std::vector<double> batches;
  for (int run = 0; run < batch_runs; ++run) {
    auto start = Clock::now();
    exec(db, "BEGIN IMMEDIATE");
    for (int j = 0; j < per_batch; ++j) insert_one(db, insert_sql, j, run);
    exec(db, "COMMIT");
    batches.push_back(ms_since(start));
  }
  sqlite3_close(db);

  std::cout << nlohmann::json{{"selectMs", median(per_select)}, {"batchMs", median(batches)}, {"columnsRead", seen}}
            << std::endl;
  return 0;
}
