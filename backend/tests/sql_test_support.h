// Helpers for the SQL bridge, migration and repair tests: a scratch folder, calls through the
// bridge answered on a GLib main loop (as in the program), and direct reads of a database file.
#pragma once

#include <glib.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/app_services.h"
#include "ipc/dispatcher.h"
#include "ipc/responder.h"
#include "json.h"
#include "sql/json_sqlite.h"
#include "sql/sql_bridge.h"

namespace tessary::testing {

class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tessary-sql-XXXXXX").string();
    if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
    path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The page call "plugin:sql|<op>" through the program's own table of built-in calls (without the
// window's capability check).
inline void sql_call(SqlBridge& bridge, const std::string& op, const Json& args, ResponderPtr responder) {
  AppServices app;
  app.sql = &bridge;
  dispatch_or_not_found(builtin_table(), Request{"plugin:sql|" + op, args, std::move(responder)}, app);
}

// Makes the calls, then runs the main loop until every answer has arrived; answers in call order
// as parsed envelopes.
inline std::vector<Json> call_all(SqlBridge& bridge, const std::vector<std::pair<std::string, Json>>& calls) {
  std::vector<std::string> envelopes(calls.size());
  std::size_t pending = calls.size();
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  for (std::size_t i = 0; i < calls.size(); ++i) {
    auto responder = std::make_shared<Responder>([&, i](const std::string& envelope) {
      envelopes[i] = envelope;
      if (--pending == 0) g_main_loop_quit(loop);
    });
    sql_call(bridge, calls[i].first, calls[i].second, responder);
  }
  // Only a guard against a lost answer hanging the run.
  guint guard = g_timeout_add_seconds(60, [](gpointer l) {
    g_main_loop_quit(static_cast<GMainLoop*>(l));
    return G_SOURCE_REMOVE;
  }, loop);
  if (pending > 0) g_main_loop_run(loop);
  g_source_remove(guard);
  g_main_loop_unref(loop);
  std::vector<Json> parsed;
  for (const auto& envelope : envelopes) {
    parsed.push_back(envelope.empty() ? Json{{"ok", false}, {"error", "<no answer>"}} : Json::parse(envelope));
  }
  return parsed;
}

inline Json call(SqlBridge& bridge, const std::string& op, const Json& args) {
  return call_all(bridge, {{op, args}}).front();
}

// The value of a successful call; records a failure otherwise.
inline Json value_of(const Json& envelope) {
  EXPECT_EQ(envelope.value("ok", false), true) << envelope.dump();
  return envelope.value("value", Json());
}

inline std::string error_of(const Json& envelope) {
  EXPECT_EQ(envelope.value("ok", true), false) << envelope.dump();
  return envelope.value("error", std::string());
}

// A bridge whose application folder is `dir`.
inline std::unique_ptr<SqlBridge> bridge_in(const std::filesystem::path& dir) {
  return std::make_unique<SqlBridge>([dir]() -> Result<std::filesystem::path> { return dir; });
}

// Direct access to a database file, bypassing the bridge.
class DirectDb {
 public:
  explicit DirectDb(const std::filesystem::path& file) {
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << "cannot open " << file;
    }
    sqlite3_busy_timeout(db_, 5000);
  }
  ~DirectDb() { sqlite3_close_v2(db_); }
  DirectDb(const DirectDb&) = delete;
  DirectDb& operator=(const DirectDb&) = delete;

  sqlite3* get() const { return db_; }

  void exec(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
      ADD_FAILURE() << sql << ": " << (error ? error : "?");
    }
    sqlite3_free(error);
  }

  Json rows(const std::string& sql) {
    Json out = Json::array();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
      return out;
    }
    while (sqlite3_step(st) == SQLITE_ROW) out.push_back(read_row(st));
    sqlite3_finalize(st);
    return out;
  }

  // The first column of every row.
  Json column(const std::string& sql) {
    Json out = Json::array();
    for (auto& row : rows(sql)) out.push_back(row.begin().value());
    return out;
  }

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace tessary::testing
