/*
 * Tests the school database's migrations at three levels. The MigrationList tests read the list as
 * data and pin its versions, wording and table order; the MigrationSchool tests load a new
 * database through the bridge and probe the resulting schema. The remaining tests call
 * apply_migrations on a direct connection, which lets them stop at an older version, change the
 * database by hand and then continue. The last one compares the fiscal tables made by migration
 * with those made by the repair.
 */
#include <regex>

#include "db/fiscal_schema.h"
#include "db/repair.h"
#include "db/schema_migrations.h"
#include "sql/migrator.h"
#include "sql_test_support.h"

namespace tessary {
namespace {

using testing::ScratchDir;
using testing::bridge_in;
using testing::call;
using testing::DirectDb;
using testing::error_of;
using testing::value_of;

constexpr const char* kSchoolDb = "sqlite:tessary.db";

// Keeps versions up to and including last, in list order. A test applies this part, adds rows or
// columns as an older database would have them, and then applies the full list to finish the
// upgrade.
std::vector<SchemaMigration> first_versions(std::int64_t last) {
  std::vector<SchemaMigration> list;
  for (auto& m : school_schema_migrations()) {
    if (m.version <= last) list.push_back(m);
  }
  return list;
}

TEST(MigrationList, VersionsAndDescriptionsInOrder) {
  const std::vector<std::pair<std::int64_t, std::string>> expected = {
      {1, "create schools table"},
      {2, "create students table"},
      {3, "create teachers table"},
      {4, "reserved"},
      {5, "staff users multi-role"},
      {6, "ops modules gate library canteen transport"},
      {7, "fee invoices and school settings"},
      {8, "lms lite materials assignments"},
      {9, "reserved"},
      {10, "schools email phone lookup indexes"},
      {11, "cloud backup meta"},
      {12, "reserved"},
      {13, "cloud backup interval minutes"},
      {14, "cloud sync queue"},
      {15, "fiscal fees teacher assign timetable"},
      {16, "repair accountancy fiscal tables"},
  };
  auto list = school_schema_migrations();
  // Must stop the test on a mismatch, because the loop indexes expected by positions of list.
  ASSERT_EQ(list.size(), expected.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(list[i].version, expected[i].first);
    EXPECT_EQ(list[i].description, expected[i].second);
    // Holds in both directions: a reserved version has an empty script, and a version with any
    // other description must have a non-empty one.
    EXPECT_EQ(list[i].sql.empty(), expected[i].second == "reserved") << list[i].version;
  }
}

TEST(MigrationList, ScriptsLeaveTransactionsAndForeignKeysToTheBridge) {
  const std::regex forbidden(R"(\bBEGIN\b|\bCOMMIT\b|\bEND\s+TRANSACTION\b|PRAGMA\s+foreign_keys)", std::regex::icase);
  // The lookahead flags a CREATE that is not followed by the guard: "CREATE TABLE t" matches and
  // "CREATE TABLE IF NOT EXISTS t" does not. Keep a single space before IF, since with two the
  // pattern can back up by one and report a guarded statement.
  const std::regex create(R"(CREATE\s+(UNIQUE\s+)?(TABLE|INDEX)\s+(?!IF NOT EXISTS))", std::regex::icase);
  for (const auto& m : school_schema_migrations()) {
    EXPECT_FALSE(std::regex_search(m.sql, forbidden)) << m.version;
    EXPECT_FALSE(std::regex_search(m.sql, create)) << "unguarded CREATE in " << m.version;
    // Creating a unique index fails when the table already holds duplicates, which would block the
    // upgrade of an existing database.
    EXPECT_EQ(m.sql.find("UNIQUE INDEX"), std::string::npos) << m.version;
  }
}

TEST(MigrationList, VersionTenExplainsWhyItsIndexesAreNotUnique) {
  auto list = school_schema_migrations();
  // Versions run from 1 without gaps, so index 9 is version 10.
  const std::string& script = list[9].sql;
  auto first = script.find_first_not_of(" \n");
  ASSERT_NE(first, std::string::npos);
  // The script has to open with an SQL comment, and the lower-case word "unique" must occur in it,
  // so deleting the explanation fails the test.
  EXPECT_EQ(script.compare(first, 2, "--"), 0);
  EXPECT_NE(script.find("unique"), std::string::npos);
}

TEST(MigrationList, FiscalVersionsPlaceAcademicYearsAsTheirOrderRequires) {
  auto list = school_schema_migrations();
  // Collects table names in the order their CREATE statements appear. The regex is a named object
  // because the iterator keeps a pointer to it for as long as it runs.
  auto order = [](const std::string& script) {
    std::vector<std::string> tables;
    const std::regex table(R"(CREATE TABLE IF NOT EXISTS (\w+))");
    for (std::sregex_iterator it(script.begin(), script.end(), table), end; it != end; ++it) tables.push_back((*it)[1]);
    return tables;
  };
  // Index 14 is version 15, where academic_years comes last; in version 16, at index 15, it comes
  // before the two teacher and timetable tables.
  EXPECT_EQ(order(list[14].sql), (std::vector<std::string>{"fee_types", "fee_structures", "fee_invoice_lines",
                                                           "teacher_class_assignments", "timetable_slots",
                                                           "academic_years"}));
  EXPECT_EQ(order(list[15].sql), (std::vector<std::string>{"fee_types", "fee_structures", "fee_invoice_lines",
                                                           "academic_years", "teacher_class_assignments",
                                                           "timetable_slots"}));
}

// Gives each test a new folder and a database that has been through every migration. The folder is
// declared before the bridge, so the bridge is destroyed first and the folder outlives it.
class MigrationSchool : public ::testing::Test {
 protected:
  void SetUp() override {
    bridge_ = bridge_in(dir_.path());
    // Registration has to come before the load, because the load is what applies the migrations.
    bridge_->register_migrations(kSchoolDb, school_schema_migrations());
    ASSERT_EQ(value_of(call(*bridge_, "load", {{"db", kSchoolDb}})), kSchoolDb);
  }
  // Returns the raw answer, not the unwrapped value, so that a test can inspect an expected error.
  // select unwraps its answer at once, so a query passed to it is expected to succeed.
  Json execute(const std::string& query, Json values = Json::array()) {
    return call(*bridge_, "execute", {{"db", kSchoolDb}, {"query", query}, {"values", values}});
  }
  Json select(const std::string& query) {
    return value_of(call(*bridge_, "select", {{"db", kSchoolDb}, {"query", query}}));
  }
  // The query must name its result column n and return at least one row.
  std::int64_t count(const std::string& query) { return select(query)[0]["n"].get<std::int64_t>(); }

  ScratchDir dir_;
  std::unique_ptr<SqlBridge> bridge_;
};

TEST_F(MigrationSchool, AnEmptyDatabaseReceivesTheWholeSchema) {
  // SQLite's own tables, such as sqlite_sequence, and the two bookkeeping tables are left out, so
  // the number covers the application's tables.
  EXPECT_EQ(count("SELECT count(*) AS n FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                  "AND name NOT IN ('applied_migrations', 'tessary_schema_meta')"),
            23);
  // The underscore is escaped because LIKE treats a bare one as any character. Indexes that SQLite
  // creates for UNIQUE constraints are named sqlite_autoindex_ and so are not counted.
  EXPECT_EQ(count("SELECT count(*) AS n FROM sqlite_schema WHERE type = 'index' AND name LIKE 'idx\\_%' ESCAPE '\\'"),
            18);
  EXPECT_EQ(count("SELECT count(*) AS n FROM pragma_table_info('fee_invoices')"), 10);
  EXPECT_EQ(count("SELECT count(*) AS n FROM pragma_table_info('cloud_backup_meta')"), 13);
  Json versions = Json::array();
  // The reserved versions 4, 9 and 12 are expected as well: an empty script still gets a row and a
  // 32-byte checksum.
  for (int v = 1; v <= 16; ++v) versions.push_back({{"version", v}, {"success", 1}, {"bytes", 32}});
  EXPECT_EQ(select("SELECT version, success, length(checksum) AS bytes FROM applied_migrations ORDER BY version"),
            versions);
  // The digest reads back as a list of byte values.
  EXPECT_EQ(select("SELECT checksum FROM applied_migrations WHERE version = 1")[0]["checksum"].size(), 32u);
}

TEST_F(MigrationSchool, ConstraintsOfTheSchema) {
  value_of(execute("INSERT INTO schools (id, school_name, school_code, email, phone, username, password_hash) "
                   "VALUES (1, 'A', 'A1', 'x@y.z', '123', 'a', 'h')"));
  struct Case {
    const char* what;
    const char* query;
    const char* error;  // null: must succeed
  };
  // The cases share one database and run in order, so later ones rest on rows left by earlier
  // ones. School 2 from the first case is needed for "same username in another school", the
  // inserted student is what blocks deleting school 1, and invoice 1 must exist before its line.
  // Inserting or moving a case can change the result of those after it. A null error also
  // documents a missing constraint: an invoice line may name fee type 99 and a timetable slot
  // teacher 99, though neither exists.
  const std::vector<Case> cases = {
      {"same e-mail and phone", "INSERT INTO schools (id, school_name, school_code, email, phone, username, "
       "password_hash) VALUES (2, 'B', 'B1', 'x@y.z', '123', 'b', 'h')", nullptr},
      {"school code is unique", "INSERT INTO schools (school_name, school_code, username, password_hash) "
       "VALUES ('C', 'A1', 'c', 'h')", "UNIQUE constraint failed: schools.school_code"},
      {"school username is unique", "INSERT INTO schools (school_name, school_code, username, password_hash) "
       "VALUES ('C', 'C1', 'a', 'h')", "UNIQUE constraint failed: schools.username"},
      {"student of an unknown school", "INSERT INTO students (school_id, full_name, class) VALUES (9, 'S', '1')",
       "FOREIGN KEY constraint failed"},
      {"student", "INSERT INTO students (school_id, full_name, class) VALUES (1, 'S', '1')", nullptr},
      {"school that still has students", "DELETE FROM schools WHERE id = 1", "FOREIGN KEY constraint failed"},
      {"staff user", "INSERT INTO staff_users (school_id, username, password_hash, role, full_name) "
       "VALUES (1, 'u', 'h', 'teacher', 'U')", nullptr},
      {"same username in the same school", "INSERT INTO staff_users (school_id, username, password_hash, role, "
       "full_name) VALUES (1, 'u', 'h', 'teacher', 'U')", "UNIQUE constraint failed: staff_users.school_id, "
       "staff_users.username"},
      {"same username in another school", "INSERT INTO staff_users (school_id, username, password_hash, role, "
       "full_name) VALUES (2, 'u', 'h', 'teacher', 'U')", nullptr},
      {"loan of an unknown book", "INSERT INTO library_issues (school_id, book_id, borrower_name) VALUES (1, 5, 'x')",
       "FOREIGN KEY constraint failed"},
      {"sync queue without a school", "INSERT INTO cloud_sync_queue (school_id, table_name, row_key) "
       "VALUES (77, 'students', '*')", nullptr},
      {"sync queue mark twice", "INSERT INTO cloud_sync_queue (school_id, table_name, row_key) "
       "VALUES (77, 'students', '*')", "UNIQUE constraint failed: cloud_sync_queue.school_id, "
       "cloud_sync_queue.table_name, cloud_sync_queue.row_key"},
      {"fee type code per school", "INSERT INTO fee_types (school_id, code, name) VALUES (1, 'T', 'Tuition')", nullptr},
      {"same fee type code", "INSERT INTO fee_types (school_id, code, name) VALUES (1, 'T', 'Other')",
       "UNIQUE constraint failed: fee_types.school_id, fee_types.code"},
      {"invoice", "INSERT INTO fee_invoices (id, school_id, invoice_no, student_name) VALUES (1, 1, 'I1', 'S')", nullptr},
      {"invoice line with an unknown fee type", "INSERT INTO fee_invoice_lines (invoice_id, school_id, fee_type_id, "
       "description) VALUES (1, 1, 99, 'x')", nullptr},
      {"invoice line of an unknown invoice", "INSERT INTO fee_invoice_lines (invoice_id, school_id, description) "
       "VALUES (42, 1, 'x')", "FOREIGN KEY constraint failed"},
      {"slot with an unknown teacher", "INSERT INTO timetable_slots (school_id, class_label, day_of_week, "
       "period_index, teacher_id) VALUES (1, '1', 0, 0, 99)", nullptr},
      {"assignment of an unknown teacher", "INSERT INTO teacher_class_assignments (school_id, teacher_id, "
       "class_label) VALUES (1, 99, '1')", "FOREIGN KEY constraint failed"},
      {"academic year label per school", "INSERT INTO academic_years (school_id, label) VALUES (1, '2025')", nullptr},
      {"same academic year", "INSERT INTO academic_years (school_id, label) VALUES (1, '2025')",
       "UNIQUE constraint failed: academic_years.school_id, academic_years.label"},
  };
  for (const auto& c : cases) {
    auto answer = execute(c.query);
    if (c.error) {
      // Compares the whole message, so a case passes only when the intended constraint and columns
      // refused the row.
      EXPECT_EQ(error_of(answer), c.error) << c.what;
    } else {
      value_of(answer);
    }
  }
  // One student is left, since the insert for school 9 was refused. That insert gave neither
  // status nor admission_date, so the row shows the defaults: "active" and a text of 10
  // characters, the length of YYYY-MM-DD.
  EXPECT_EQ(select("SELECT status, length(admission_date) AS d FROM students"),
            Json::parse(R"([{"status":"active","d":10}])"));
}

TEST(Migrations, VersionThirteenFillsIntervalMinutesFromHours) {
  ScratchDir dir;
  DirectDb db(dir.path() / "school.db");
  // Stops just before version 13, so the rows below exist before the minutes column is added.
  ASSERT_TRUE(apply_migrations(db.get(), first_versions(12)));
  db.exec("INSERT INTO schools (id, school_name, school_code, username, password_hash) VALUES "
          "(1, 'a', 'a', 'a', 'h'), (2, 'b', 'b', 'b', 'h'), (3, 'c', 'c', 'c', 'h')");
  db.exec("INSERT INTO cloud_backup_meta (school_id, interval_hours) VALUES (1, 6), (2, 0), (3, -2)");
  ASSERT_TRUE(apply_migrations(db.get(), school_schema_migrations()));
  // 6 hours become 6 * 60 = 360 minutes, while 0 and -2 hours both end at 15, so no school is left
  // with a zero or negative interval.
  EXPECT_EQ(db.column("SELECT interval_minutes FROM cloud_backup_meta ORDER BY school_id"),
            Json::array({360, 15, 15}));
  EXPECT_EQ(db.column("SELECT max(version) FROM applied_migrations"), Json::array({16}));
}

TEST(Migrations, AnExistingColumnFailsVersionThirteenAndStopsThere) {
  ScratchDir dir;
  DirectDb db(dir.path() / "school.db");
  ASSERT_TRUE(apply_migrations(db.get(), first_versions(11)));
  // Adds by hand the column that version 13 is going to add, so that its script meets a duplicate.
  db.exec("ALTER TABLE cloud_backup_meta ADD COLUMN interval_minutes INTEGER");
  auto result = apply_migrations(db.get(), school_schema_migrations());
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "migration 13 (cloud backup interval minutes) failed: duplicate column name: "
                            "interval_minutes");
  // Version 12 was applied in the same run and stays recorded, because a failure undoes its own
  // version and not those before it. The missing cloud_sync_queue table shows that nothing after
  // 13 was tried.
  EXPECT_EQ(db.column("SELECT max(version) FROM applied_migrations"), Json::array({12}));
  EXPECT_EQ(db.column("SELECT count(*) FROM sqlite_schema WHERE name = 'cloud_sync_queue'"), Json::array({0}));
}

TEST(Migrator, AppliesOnlyWhatIsNotRecordedInAscendingOrder) {
  ScratchDir dir;
  DirectDb db(dir.path() / "m.db");
  const std::vector<SchemaMigration> first = {{1, "log", "CREATE TABLE log (v); INSERT INTO log VALUES (1);"},
                                              {2, "empty", ""}};
  ASSERT_TRUE(apply_migrations(db.get(), first));
  // A recorded version that the list does not know must neither stop the run nor be removed. It
  // also shows that pending versions are found one by one: taking the highest recorded version,
  // 99, as the starting point would skip 3 and 4.
  db.exec("INSERT INTO applied_migrations (version, description) VALUES (99, 'from a newer program')");
  // The list is out of order on purpose. Version 1 must be skipped, as its CREATE TABLE would fail
  // a second time, and 3 must run before 4.
  const std::vector<SchemaMigration> later = {{3, "three", "INSERT INTO log VALUES (3);"},
                                              {1, "log", "CREATE TABLE log (v); INSERT INTO log VALUES (1);"},
                                              {2, "empty", ""},
                                              {4, "four", "INSERT INTO log VALUES (4);"}};
  ASSERT_TRUE(apply_migrations(db.get(), later));
  // The rowid order is the order of insertion, so 1, 3, 4 shows both the sequence and that version
  // 1 ran once.
  EXPECT_EQ(db.column("SELECT v FROM log ORDER BY rowid"), Json::array({1, 3, 4}));
  EXPECT_EQ(db.column("SELECT version FROM applied_migrations ORDER BY version"), Json::array({1, 2, 3, 4, 99}));
  EXPECT_EQ(db.column("SELECT typeof(version) FROM applied_migrations LIMIT 1"), Json::array({"integer"}));
}

TEST(Migrator, AFailingVersionIsRolledBackWithItsRowAndLaterOnesAreNotTried) {
  ScratchDir dir;
  DirectDb db(dir.path() / "m.db");
  // Version 2 fails at its third statement, after two that succeeded, so there is real work to
  // undo: the table two and its row.
  const std::vector<SchemaMigration> list = {
      {1, "one", "CREATE TABLE one (v);"},
      {2, "two", "CREATE TABLE two (v); INSERT INTO two VALUES (1); INSERT INTO missing VALUES (1);"},
      {3, "three", "CREATE TABLE three (v);"},
  };
  auto result = apply_migrations(db.get(), list);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "migration 2 (two) failed: no such table: missing");
  EXPECT_EQ(db.column("SELECT version FROM applied_migrations"), Json::array({1}));
  // Version 1 was committed on its own and survives, two is rolled back, and three was not
  // reached.
  EXPECT_EQ(db.column("SELECT name FROM sqlite_schema WHERE type = 'table' AND name IN ('one', 'two', 'three')"),
            Json::array({"one"}));
  // Autocommit is on again only when no transaction is open, so the connection can be used
  // normally after the failure.
  EXPECT_TRUE(sqlite3_get_autocommit(db.get()));
}

TEST(Migrator, ADatabaseLockedByAnotherConnectionFailsTheLoadWithoutRecording) {
  ScratchDir dir;
  DirectDb holder(dir.path() / "m.db");
  // The table is created before BEGIN, so it is committed. The exclusive lock then stays with this
  // connection until the ROLLBACK below.
  holder.exec("CREATE TABLE t (v); BEGIN EXCLUSIVE");
  DirectDb db(dir.path() / "m.db");
  // Waits 10 ms for the lock, which keeps the test short, since the holder does not let go during
  // the call.
  sqlite3_busy_timeout(db.get(), 10);
  auto result = apply_migrations(db.get(), {{1, "one", "CREATE TABLE one (v);"}});
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "migrations could not start: database is locked");
  // The lock has to be released before db can read the schema for the next check.
  holder.exec("ROLLBACK");
  EXPECT_EQ(db.column("SELECT count(*) FROM sqlite_schema WHERE name = 'one'"), Json::array({0}));
}

// The fiscal tables must have the same columns, defaults and UNIQUE constraints whether a
// migration or the start-up repair created them; only the migration's carry foreign keys.
TEST(MigrationFiscal, RepairAndMigrationCreateTheSameTablesApartFromForeignKeys) {
  ScratchDir dir;
  DirectDb migrated(dir.path() / "migrated.db");
  ASSERT_TRUE(apply_migrations(migrated.get(), school_schema_migrations()));
  { std::FILE* f = std::fopen((dir.path() / "repaired.db").c_str(), "wb"); std::fclose(f); }
  // The repair starts from a zero-length file, which SQLite takes as an empty database, so every
  // fiscal table found afterwards was created by it.
  ASSERT_TRUE(repair_accountancy_schema(dir.path() / "repaired.db"));
  DirectDb repaired(dir.path() / "repaired.db");

  // Describes a table by its columns and by the indexes behind its UNIQUE and primary key
  // constraints. Origin "c" marks an index made by CREATE INDEX and is filtered out. Grouping by
  // index name gives one row per constraint with its columns joined, such as school_id and code
  // for fee_types. The index name itself is not selected, so it plays no part in the comparison.
  auto shape = [](DirectDb& db, const std::string& table) {
    return Json::array({db.rows("SELECT * FROM pragma_table_info('" + table + "')"),
                        db.rows("SELECT il.\"unique\", il.origin, group_concat(ii.name) AS cols FROM pragma_index_list('" +
                                table + "') il, pragma_index_info(il.name) ii WHERE il.origin <> 'c' GROUP BY il.name "
                                "ORDER BY cols")});
  };
  for (const auto& table : kFiscalTables) {
    std::string name(table.name);
    EXPECT_EQ(shape(migrated, name), shape(repaired, name)) << name;
    // Foreign keys are the one intended difference, so both sides are checked: at least one on the
    // migrated table and none on the repaired one.
    EXPECT_FALSE(migrated.rows("SELECT * FROM pragma_foreign_key_list('" + name + "')").empty()) << name;
    EXPECT_TRUE(repaired.rows("SELECT * FROM pragma_foreign_key_list('" + name + "')").empty()) << name;
  }
  // The shapes leave out indexes made by CREATE INDEX, so these six are looked up by name, in the
  // migrated database alone.
  EXPECT_EQ(migrated.column("SELECT name FROM sqlite_schema WHERE type = 'index' AND name IN ('idx_fee_types_school', "
                            "'idx_fee_structures_school', 'idx_fee_invoice_lines_inv', 'idx_teacher_assign_school', "
                            "'idx_teacher_assign_teacher', 'idx_timetable_school') ORDER BY name"),
            Json::array({"idx_fee_invoice_lines_inv", "idx_fee_structures_school", "idx_fee_types_school",
                         "idx_teacher_assign_school", "idx_teacher_assign_teacher", "idx_timetable_school"}));
}

}  // namespace
}  // namespace tessary
