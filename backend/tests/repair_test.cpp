/*
 * Runs repair_accountancy_schema on database files in different states and then inspects them
 * through a separate direct connection. On a file without its stored key, the repair forgets
 * migration versions 15 and up, brings in the fiscal tables and stores the key; with the key
 * present it forgets nothing. Two tests then load the repaired file through the bridge, since the
 * forgotten or missing versions are applied there. The rest cover files the repair has to leave
 * untouched: not a database, unreachable or locked.
 */
#include <fstream>
#include <iterator>

#include "db/repair.h"
#include "db/schema_migrations.h"
#include "sql/migrator.h"
#include "sql_test_support.h"
#include "support/test_files.h"

namespace tessary {
namespace {

using testing::ScratchDir;
using testing::bridge_in;
using testing::call;
using testing::DirectDb;
using testing::value_of;

constexpr auto read_bytes = testing::TestFiles::read_bytes;
constexpr auto write_bytes = testing::TestFiles::write_bytes;

// A database as an older program left it: every version applied, no late fee_invoices columns.
void make_migrated(const std::filesystem::path& file) {
  DirectDb db(file);
  ASSERT_TRUE(apply_migrations(db.get(), school_schema_migrations()));
}

// The names come back sorted, so the result does not depend on the order the tables were created
// in. kAllFiscalTables has to keep the same alphabetical order.
Json fiscal_tables(DirectDb& db) {
  return db.column("SELECT name FROM sqlite_schema WHERE type = 'table' AND name IN ('fee_types', 'fee_structures', "
                   "'fee_invoice_lines', 'academic_years', 'teacher_class_assignments', 'timetable_slots') ORDER BY name");
}

const Json kAllFiscalTables = Json::array({"academic_years", "fee_invoice_lines", "fee_structures", "fee_types",
                                           "teacher_class_assignments", "timetable_slots"});

// mode=rwc lets SQLite create a missing file. Backslashes become forward slashes, and a path that
// already has them passes unchanged.
TEST(RepairConnectionString, UsesForwardSlashesAndCreateMode) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"C:\\Users\\a\\AppData\\Roaming\\app\\tessary.db", "sqlite:C:/Users/a/AppData/Roaming/app/tessary.db?mode=rwc"},
      {"/home/a/.local/share/app/tessary.db", "sqlite:/home/a/.local/share/app/tessary.db?mode=rwc"},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(repair_connection_string(path), expected);
}

TEST(Repair, ADatabaseWithoutTheKeyForgetsVersionsFifteenUpOnceAndGetsTheFiscalSchema) {
  ScratchDir dir;
  auto file = dir.path() / "tessary.db";
  make_migrated(file);
  ASSERT_TRUE(repair_accountancy_schema(file));
  {
    DirectDb db(file);
    // An integer comparison: versions 2 to 9 survive.
    EXPECT_EQ(db.column("SELECT version FROM applied_migrations ORDER BY version"),
              Json::array({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
    // This stored key is what makes the forgetting happen once; a later run finds it and leaves
    // the versions alone.
    EXPECT_EQ(db.rows("SELECT k, v FROM tessary_schema_meta"),
              Json::parse(R"([{"k":"accountancy_repair_121","v":"1"}])"));
    // The file repaired before its migrations ends with 10 columns in the last line of the
    // empty-file test, so the repair adds seven to a table already in place.
    EXPECT_EQ(db.column("SELECT count(*) FROM pragma_table_info('fee_invoices')"), Json::array({17}));
    EXPECT_EQ(fiscal_tables(db), kAllFiscalTables);
  }
  // The next load applies 15 and 16 again.
  auto bridge = bridge_in(dir.path());
  // The list has to be registered before the load, because loading is what applies it.
  bridge->register_migrations("sqlite:tessary.db", school_schema_migrations());
  value_of(call(*bridge, "load", {{"db", "sqlite:tessary.db"}}));
  // The bridge goes first, so its queued work is done before the file is read directly.
  bridge.reset();
  DirectDb db(file);
  EXPECT_EQ(db.column("SELECT version FROM applied_migrations WHERE version >= 15 ORDER BY version"),
            Json::array({15, 16}));
}

TEST(Repair, WithTheKeyStoredNothingIsForgottenAndReRunsChangeNothing) {
  ScratchDir dir;
  auto file = dir.path() / "tessary.db";
  make_migrated(file);
  ASSERT_TRUE(repair_accountancy_schema(file));
  {
    DirectDb db(file);
    // Puts back by hand the two versions the repair forgot. A second forgetting would then show as
    // 14 rows instead of 16.
    db.exec("INSERT INTO applied_migrations (version, description) VALUES (15, 'x'), (16, 'y')");
  }
  // Includes the SQL text of each schema entry, so an added column would show as well as an added
  // table or index.
  Json before;
  {
    DirectDb db(file);
    before = db.rows("SELECT type, name, sql FROM sqlite_schema ORDER BY name");
  }
  ASSERT_TRUE(repair_accountancy_schema(file));
  DirectDb db(file);
  EXPECT_EQ(db.column("SELECT count(*) FROM applied_migrations"), Json::array({16}));
  EXPECT_EQ(db.column("SELECT count(*) FROM tessary_schema_meta"), Json::array({1}));
  EXPECT_EQ(db.rows("SELECT type, name, sql FROM sqlite_schema ORDER BY name"), before);
}

TEST(Repair, AnEmptyFileGetsFiscalTablesWithoutForeignKeysThatMigrationsLeaveAlone) {
  ScratchDir dir;
  auto file = dir.path() / "tessary.db";
  // SQLite accepts a file of zero bytes as an empty database, so the repair succeeds here instead
  // of refusing the file.
  write_bytes(file, "");
  ASSERT_TRUE(repair_accountancy_schema(file));
  {
    DirectDb db(file);
    EXPECT_EQ(fiscal_tables(db), kAllFiscalTables);
    // The key is stored although there were no versions to forget.
    EXPECT_EQ(db.column("SELECT v FROM tessary_schema_meta WHERE k = 'accountancy_repair_121'"), Json::array({"1"}));
  }
  auto bridge = bridge_in(dir.path());
  bridge->register_migrations("sqlite:tessary.db", school_schema_migrations());
  value_of(call(*bridge, "load", {{"db", "sqlite:tessary.db"}}));
  bridge.reset();
  DirectDb db(file);
  // All 16 versions are recorded as applied even though the repair had already made the fiscal
  // tables.
  EXPECT_EQ(db.column("SELECT count(*) FROM applied_migrations"), Json::array({16}));
  // No foreign keys after the migrations means the tables the repair made were kept and not
  // rebuilt.
  for (const auto& table : kAllFiscalTables) {
    EXPECT_EQ(db.column("SELECT count(*) FROM pragma_foreign_key_list('" + table.get<std::string>() + "')"),
              Json::array({0}))
        << table;
  }
  EXPECT_EQ(db.column("SELECT count(*) FROM sqlite_schema WHERE type = 'index' AND name LIKE 'idx_%'"),
            Json::array({18}));
  // The repaired older file has 17 columns; here the repair ran before the migrations, and they do
  // not bring the late ones.
  EXPECT_EQ(db.column("SELECT count(*) FROM pragma_table_info('fee_invoices')"), Json::array({10}));
}

TEST(Repair, FilesItCannotUseAreLeftExactlyAsTheyWere) {
  ScratchDir dir;
  struct Case {
    const char* what;
    std::string bytes;
  };
  // The last row starts with SQLite's real 16-byte signature, whose final NUL needs the explicit
  // length, so the signature passes and the header fields after it do not.
  const std::vector<Case> cases = {
      {"text", std::string(4096, 'x')},
      {"short text", "hello"},
      {"bad header", std::string("SQLite format 3\0", 16) + std::string(100, '\xff')},
  };
  for (const auto& c : cases) {
    auto file = dir.path() / "tessary.db";
    write_bytes(file, c.bytes);
    EXPECT_FALSE(repair_accountancy_schema(file)) << c.what;
    EXPECT_EQ(read_bytes(file), c.bytes) << c.what;
    // A journal beside the file would mean that a write had been started.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "tessary.db-journal")) << c.what;
  }
  // The missing folder is not created for the database, and on the next line the path is itself a
  // folder.
  EXPECT_FALSE(repair_accountancy_schema(dir.path() / "missing" / "tessary.db"));
  EXPECT_FALSE(repair_accountancy_schema(dir.path()));
}

TEST(Repair, ALockedDatabaseStopsTheRepairAtItsFirstStatement) {
  ScratchDir dir;
  auto file = dir.path() / "tessary.db";
  make_migrated(file);
  DirectDb holder(file);
  // An exclusive transaction shuts out the repair's connection until the ROLLBACK below.
  holder.exec("BEGIN EXCLUSIVE");
  auto result = repair_accountancy_schema(file);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "database is locked");
  holder.exec("ROLLBACK");
  // No part of the repair may have landed: neither its key table nor the removal of versions 15
  // and 16.
  EXPECT_EQ(holder.column("SELECT count(*) FROM sqlite_schema WHERE name = 'tessary_schema_meta'"), Json::array({0}));
  EXPECT_EQ(holder.column("SELECT count(*) FROM applied_migrations"), Json::array({16}));
}

}  // namespace
}  // namespace tessary
