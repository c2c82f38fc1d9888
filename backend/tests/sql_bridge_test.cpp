/*
 * Drives SqlBridge through its JSON calls (load, execute, select, execute_batch, close) and
 * compares values or exact error texts. A name has to be loaded before the other calls accept it,
 * and loading is also where the file is created and registered migrations run. Tests with the
 * fixture start from a loaded, empty test.db; the others build their own bridge to look at
 * loading, migrations or shutdown. Where the result on disk matters, DirectDb reads or writes the
 * file beside the bridge. Calls for one database are queued and run in order, which the later
 * tests rely on.
 */
#include <sys/stat.h>

#include <cmath>

#include "sql_test_support.h"

namespace tessary {
namespace {

using testing::ScratchDir;
using testing::bridge_in;
using testing::call;
using testing::call_all;
using testing::DirectDb;
using testing::error_of;
using testing::value_of;

constexpr const char* kDb = "sqlite:test.db";

// Arguments for execute or select on kDb; the list of values is sent even when it is empty.
Json stmt(const std::string& query, Json values = Json::array()) {
  return Json{{"db", kDb}, {"query", query}, {"values", std::move(values)}};
}

class SqlBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bridge_ = bridge_in(dir_.path());
    value_of(call(*bridge_, "load", {{"db", kDb}}));
  }
  Json execute(const std::string& query, Json values = Json::array()) {
    return call(*bridge_, "execute", stmt(query, std::move(values)));
  }
  Json select(const std::string& query, Json values = Json::array()) {
    return call(*bridge_, "select", stmt(query, std::move(values)));
  }

  // Declared before bridge_ and so destroyed after it: the bridge lets go of its files before the
  // folder is removed.
  ScratchDir dir_;
  std::unique_ptr<SqlBridge> bridge_;
};

TEST(SqlLoad, RefusesNamesOutsideThePlainFileRuleAndCreatesNothing) {
  ScratchDir outer;
  // The data folder sits one level down, so a name such as "../x.db" that got through would leave
  // its file in outer, where the last check counts entries.
  auto data = outer.path() / "data";
  std::filesystem::create_directory(data);
  auto bridge = bridge_in(data);
  // The prefix must be exactly lower-case "sqlite:", and the rest may hold no separator, "..",
  // leading dot, space or URI part such as ?mode=ro. A name of 256 characters is too long, while
  // the next test loads one of 253.
  const std::vector<std::string> refused = {
      "sqlite:../x.db",  "sqlite:/abs.db",        "sqlite:",          "test.db",         "file:test.db",
      "sqlite:file:x",   "sqlite:.hidden.db",     "sqlite:a/b.db",    "sqlite:a\\b.db",  "sqlite:a..b.db",
      "sqlite:x.db?mode=ro", "sqlite:x.db#f",     "sqlite:a b.db",    "SQLITE:x.db",
      "sqlite:" + std::string(256, 'a'),
  };
  for (const auto& name : refused) {
    auto answer = call(*bridge, "load", {{"db", name}});
    EXPECT_EQ(error_of(answer), "invalid database name " + name +
                                    ": expected \"sqlite:\" followed by a plain file name")
        << name;
    // A refused load leaves nothing behind under that name, so a later call finds it not loaded.
    EXPECT_EQ(error_of(call(*bridge, "execute", {{"db", name}, {"query", "SELECT 1"}})),
              "database " + name + " not loaded");
  }
  EXPECT_TRUE(std::filesystem::is_empty(data));
  // The one entry is the data folder itself.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(outer.path()), {}), 1);
}

TEST(SqlLoad, CreatesAnOwnerOnlyFileInTheDataFolderAndAnswersTheName) {
  ScratchDir dir;
  auto bridge = bridge_in(dir.path());
  const std::string longest = "sqlite:" + std::string(250, 'a') + ".db";
  for (const std::string& name : {std::string("sqlite:tessary.db"), std::string("sqlite:a-b_c.1.db"), longest}) {
    EXPECT_EQ(value_of(call(*bridge, "load", {{"db", name}})), name);
    // Drops the seven characters of "sqlite:" to get the file name.
    auto file = dir.path() / name.substr(7);
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0) << name;
    // The mask leaves the permission bits: read and write for the owner, nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u) << name;
  }
  // Loading again is a no-op that answers the name.
  EXPECT_EQ(value_of(call(*bridge, "load", {{"db", "sqlite:tessary.db"}})), "sqlite:tessary.db");
}

TEST(SqlLoad, FailsWhenTheFileIsNotADatabaseAndStaysUnloaded) {
  ScratchDir dir;
  {
    std::FILE* f = std::fopen((dir.path() / "junk.db").c_str(), "wb");
    std::fputs("this is not a database file, just some text that is long enough to matter", f);
    std::fclose(f);
  }
  auto bridge = bridge_in(dir.path());
  // SQLite opens a file without reading it and notices a wrong format at the first access, so load
  // has to touch the content to report this.
  EXPECT_EQ(error_of(call(*bridge, "load", {{"db", "sqlite:junk.db"}})), "file is not a database");
  EXPECT_EQ(error_of(call(*bridge, "select", {{"db", "sqlite:junk.db"}, {"query", "SELECT 1"}})),
            "database sqlite:junk.db not loaded");
}

TEST(SqlLoad, FailsWithTheResolverErrorWhenThereIsNoDataFolder) {
  // The folder is asked for at load time through this callback, so the bridge can be built without
  // one and the callback's error becomes the answer.
  SqlBridge bridge([]() -> Result<std::filesystem::path> { return fail("no home folder"); });
  EXPECT_EQ(error_of(call(bridge, "load", {{"db", kDb}})), "no home folder");
  EXPECT_EQ(error_of(call(bridge, "execute", {{"db", kDb}, {"query", "SELECT 1"}})), "database sqlite:test.db not loaded");
}

TEST(SqlCalls, NameNotLoadedAndArgumentErrors) {
  ScratchDir dir;
  auto bridge = bridge_in(dir.path());
  struct Case {
    std::string op;
    Json args;
    std::string error;
  };
  // No database is loaded here, yet rows naming kDb complain about their arguments: arguments are
  // checked before the name is looked up. Errors carry the full command name, such as
  // plugin:sql|execute.
  const std::vector<Case> cases = {
      {"execute", {{"db", "sqlite:nope.db"}, {"query", "SELECT 1"}}, "database sqlite:nope.db not loaded"},
      {"select", {{"db", "sqlite:nope.db"}, {"query", "SELECT 1"}}, "database sqlite:nope.db not loaded"},
      {"execute_batch", {{"db", "sqlite:nope.db"}, {"statements", Json::array()}}, "database sqlite:nope.db not loaded"},
      {"close", {{"db", "sqlite:nope.db"}}, "database sqlite:nope.db not loaded"},
      {"execute", {{"query", "SELECT 1"}},
       "invalid args `db` for command `plugin:sql|execute`: command plugin:sql|execute missing required key db"},
      {"select", {{"db", kDb}},
       "invalid args `query` for command `plugin:sql|select`: command plugin:sql|select missing required key query"},
      {"execute", {{"db", kDb}, {"query", "SELECT 1"}, {"values", "x"}},
       "invalid args `values` for command `plugin:sql|execute`: invalid type: string, expected a sequence"},
      {"load", {{"db", 5}}, "invalid args `db` for command `plugin:sql|load`: invalid type: integer, expected a string"},
      {"execute_batch", {{"db", kDb}},
       "invalid args `statements` for command `plugin:sql|execute_batch`: command plugin:sql|execute_batch missing "
       "required key statements"},
      {"drop", {{"db", kDb}}, "Command plugin:sql|drop not found"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(call(*bridge, c.op, c.args)), c.error) << c.op << " " << c.args.dump();
}

TEST_F(SqlBridgeTest, BindsByJsonKindAndReadsByStoredKind) {
  // The columns cover SQLite's affinities, and u has no type, so it keeps a value as it was bound.
  value_of(execute("CREATE TABLE t (i INTEGER, r REAL, tx TEXT, n NUMERIC, u)"));
  struct Case {
    const char* column;
    Json value;
    Json read_back;
    const char* stored_type;
  };
  // Numbers are bound as floating point. INTEGER and NUMERIC columns turn 5.0 back into the
  // integer 5, while a TEXT column stores it as "5.0". Booleans, objects and lists are bound as
  // their JSON text, with the object's keys in the order given.
  const std::vector<Case> cases = {
      {"i", 5, 5, "integer"},
      {"i", 2.5, 2.5, "real"},
      {"tx", 5, "5.0", "text"},
      {"r", 7, 7.0, "real"},
      {"n", 5, 5, "integer"},
      {"u", 1.5, 1.5, "real"},
      {"tx", "abc", "abc", "text"},
      {"tx", std::string("a\0b", 3), std::string("a\0b", 3), "text"},
      {"u", true, "true", "text"},
      {"u", false, "false", "text"},
      {"u", Json{{"k", "v"}, {"a", 1}}, "{\"k\":\"v\",\"a\":1}", "text"},
      {"u", Json::array({1, 2}), "[1,2]", "text"},
      {"tx", nullptr, nullptr, "null"},
  };
  for (const auto& c : cases) {
    // Leaves one row per case, so rows[0] is the value just written.
    value_of(execute("DELETE FROM t"));
    value_of(execute(std::string("INSERT INTO t (") + c.column + ") VALUES (?)", Json::array({c.value})));
    auto rows = value_of(select(std::string("SELECT ") + c.column + " AS v, typeof(" + c.column + ") AS kind FROM t"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["kind"], c.stored_type) << c.value.dump();
    EXPECT_EQ(rows[0]["v"], c.read_back) << c.value.dump();
    // Json treats 7 and 7.0 as equal, so the number kind needs its own check.
    EXPECT_EQ(rows[0]["v"].is_number_integer(), c.read_back.is_number_integer()) << c.value.dump();
  }
}

TEST_F(SqlBridgeTest, RowsAreOrderedObjectsWithBlobsAsBytesAndBadUtf8Replaced) {
  auto rows = value_of(select("SELECT 2 AS b, 1 AS a, X'00FF10' AS blob, CAST(X'41FF42' AS TEXT) AS bad, NULL AS n"));
  ASSERT_EQ(rows.size(), 1u);
  // Comparing the dumped text checks the column order too, which follows the query and not the
  // alphabet. The byte FF is not valid UTF-8 and becomes U+FFFD, bytes EF BF BD. The literal is
  // split before B because the hex escape would otherwise swallow it.
  EXPECT_EQ(rows[0].dump(), "{\"b\":2,\"a\":1,\"blob\":[0,255,16],\"bad\":\"A\xEF\xBF\xBD" "B\",\"n\":null}");
  // No matching rows give an empty list, not null.
  EXPECT_EQ(value_of(select("SELECT 1 AS x WHERE 0")), Json::array());
}

TEST_F(SqlBridgeTest, LargeBlobsComeBackWholeAndAnswersPastTheCapAreRefused) {
  auto rows = value_of(select("SELECT zeroblob(3000000) AS b, X'FF07' AS tail"));
  ASSERT_EQ(rows.size(), 1u);
  const Json& bytes = rows[0]["b"];
  ASSERT_TRUE(bytes.is_array()) << bytes.type_name();
  ASSERT_EQ(bytes.size(), 3000000u);
  EXPECT_EQ(bytes.front(), 0);
  EXPECT_EQ(bytes.back(), 0);
  // The column after the large one still arrives complete and in its place.
  EXPECT_EQ(rows[0]["tail"], Json::array({255, 7}));

  // 256 MiB is 268,435,456 bytes. These zeros would print as "0,", about 140 MB, so the refusal
  // below shows that blob bytes are charged at their widest form of four characters.
  const std::string too_large = "the answer is too large (over 256 MiB): select fewer rows or columns";
  // One cell of 70 MB is 280 MB of "255," text; many smaller rows add up the same way.
  EXPECT_EQ(error_of(select("SELECT zeroblob(70000000) AS b")), too_large);
  // 300 rows of 1,000,000 bytes each: a single row is far below the cap, so the size has to be
  // summed across rows.
  EXPECT_EQ(error_of(select("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                            "SELECT i, zeroblob(1000000) AS b FROM n")),
            too_large);
  // The database is still usable afterwards.
  EXPECT_EQ(value_of(select("SELECT 1 AS x")), Json::array({{{"x", 1}}}));
}

TEST_F(SqlBridgeTest, ExecuteAnswersRowsAffectedAndLastInsertId) {
  // The answer is a pair, rows affected and then the last insert id.
  EXPECT_EQ(value_of(execute("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT)")), Json::array({0, 0}));
  EXPECT_EQ(value_of(execute("INSERT INTO t (v) VALUES (?)", {"a"})), Json::array({1, 1}));
  // Two rows get ids 2 and 3, and the id reported is that of the last one.
  EXPECT_EQ(value_of(execute("INSERT INTO t (v) VALUES (?), (?)", {"b", "c"})), Json::array({2, 3}));
  // An UPDATE changes two rows but assigns no id, so the 3 from the insert remains.
  EXPECT_EQ(value_of(execute("UPDATE t SET v = 'x' WHERE id > ?", {1})), Json::array({2, 3}));
  // No match: 0, and the connection's last insert id stays as SQLite keeps it.
  EXPECT_EQ(value_of(execute("UPDATE t SET v = 'x' WHERE id = ?", {99})), Json::array({0, 3}));
  EXPECT_EQ(value_of(execute("CREATE INDEX t_v ON t(v)")), Json::array({0, 3}));
  // execute also accepts a query that returns rows; they are dropped and the count is 0.
  EXPECT_EQ(value_of(execute("SELECT * FROM t")), Json::array({0, 3}));
}

TEST_F(SqlBridgeTest, StatementRuleErrorsRunNothing) {
  value_of(execute("CREATE TABLE t (v INTEGER NOT NULL)"));
  struct Case {
    std::string query;
    Json values;
    std::string error;
  };
  // The third row needs its length of 39: 24 characters, the NUL and 14 more. Without it the text
  // would end at the NUL and pass as one harmless INSERT. ATTACH fails because the limit of
  // attached databases is set to zero.
  const std::vector<Case> cases = {
      {"INSERT INTO t VALUES (1); DROP TABLE t", {}, "only one statement per call"},
      {"INSERT INTO t VALUES (1); garbage", {}, "only one statement per call"},
      {std::string("INSERT INTO t VALUES (1)\0; DROP TABLE t", 39), {}, "only one statement per call"},
      {"", {}, "empty query"},
      {"  -- nothing here\n /* nor here */ ", {}, "empty query"},
      {"INSERT INTO t VALUES (?)", {}, "wrong number of values: the query has 1 parameter, 0 values given"},
      {"INSERT INTO t VALUES (?)", {1, 2}, "wrong number of values: the query has 1 parameter, 2 values given"},
      {"INSERT INTO t VALUES (? + ?)", {1}, "wrong number of values: the query has 2 parameters, 1 value given"},
      {"INSERT INTO t VALUES (NULL)", {}, "NOT NULL constraint failed: t.v"},
      {"INSERT INTO nowhere VALUES (1)", {}, "no such table: nowhere"},
      {"ATTACH DATABASE 'other.db' AS other", {}, "too many attached databases - max 0"},
  };
  for (const auto& c : cases) {
    // Empty braces make a null Json, which is sent as an empty list, so these rows pass zero
    // values.
    EXPECT_EQ(error_of(execute(c.query, c.values.is_null() ? Json::array() : c.values)), c.error) << c.query;
    // select has to apply the same rules, since it can carry writing statements too.
    EXPECT_EQ(error_of(select(c.query, c.values.is_null() ? Json::array() : c.values)), c.error) << c.query;
  }
  // Several rows begin with a valid INSERT, so a count of zero shows that the refusal came before
  // that part ran.
  EXPECT_EQ(value_of(select("SELECT count(*) AS n FROM t")), Json::array({{{"n", 0}}}));
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "other.db"));
  // Whitespace or a comment after the one statement is fine.
  EXPECT_EQ(value_of(execute("INSERT INTO t VALUES (?); -- done\n", {4})), Json::array({1, 1}));
}

TEST_F(SqlBridgeTest, ExtensionLoadingIsOff) {
  // The path does not exist, so an attempt to load would complain about the file. "not authorized"
  // means the call was stopped before that.
  auto error = error_of(select("SELECT load_extension('/nonexistent/ext')"));
  EXPECT_EQ(error, "not authorized");
}

TEST_F(SqlBridgeTest, ForeignKeysAreEnforced) {
  value_of(execute("CREATE TABLE parent (id INTEGER PRIMARY KEY)"));
  value_of(execute("CREATE TABLE child (id INTEGER PRIMARY KEY, parent_id INTEGER NOT NULL REFERENCES parent(id))"));
  // SQLite normally has enforcement off for a new connection, so the bridge has to turn it on when
  // it opens one.
  EXPECT_EQ(value_of(select("PRAGMA foreign_keys")), Json::array({{{"foreign_keys", 1}}}));
  EXPECT_EQ(error_of(execute("INSERT INTO child (parent_id) VALUES (?)", {42})), "FOREIGN KEY constraint failed");
  value_of(execute("INSERT INTO parent (id) VALUES (1)"));
  value_of(execute("INSERT INTO child (parent_id) VALUES (1)"));
  // The child row still points at this parent, so deleting it is refused as well.
  EXPECT_EQ(error_of(execute("DELETE FROM parent WHERE id = 1")), "FOREIGN KEY constraint failed");
  EXPECT_EQ(value_of(select("SELECT count(*) AS n FROM child")), Json::array({{{"n", 1}}}));
}

TEST_F(SqlBridgeTest, CloseRollsBackAStrayTransactionAndUnloads) {
  value_of(execute("CREATE TABLE t (v)"));
  // The bridge keeps its connection between calls, so a transaction begun in one call stays open
  // for the next ones.
  value_of(execute("BEGIN"));
  value_of(execute("INSERT INTO t VALUES (1)"));
  EXPECT_EQ(value_of(call(*bridge_, "close", {{"db", kDb}})), true);
  EXPECT_EQ(error_of(select("SELECT 1")), "database sqlite:test.db not loaded");
  value_of(call(*bridge_, "load", {{"db", kDb}}));
  // The table was made before BEGIN and survives; the row inserted after it is gone.
  EXPECT_EQ(value_of(select("SELECT count(*) AS n FROM t")), Json::array({{{"n", 0}}}));
}

TEST_F(SqlBridgeTest, SafetyNetRollsBackAStrayTransactionSoOthersCanWrite) {
  value_of(execute("CREATE TABLE t (v)"));
  // IMMEDIATE takes the write lock at once, which would keep other connections from writing until
  // the transaction ends.
  value_of(execute("BEGIN IMMEDIATE"));
  value_of(execute("INSERT INTO t VALUES (1)"));
  bridge_->rollback_open_transactions();
  // Unlike close, the rollback leaves the database loaded, so the next select works without a
  // load.
  EXPECT_EQ(value_of(select("SELECT count(*) AS n FROM t")), Json::array({{{"n", 0}}}));
  DirectDb other(dir_.path() / "test.db");
  // With no waiting time, a lock still held would make the insert fail at once as busy.
  sqlite3_busy_timeout(other.get(), 0);
  EXPECT_EQ(sqlite3_exec(other.get(), "INSERT INTO t VALUES (2)", nullptr, nullptr, nullptr), SQLITE_OK);
}

TEST_F(SqlBridgeTest, CallsForOneDatabaseRunInArrivalOrder) {
  value_of(execute("CREATE TABLE t (n INTEGER)"));
  std::vector<std::pair<std::string, Json>> calls;
  // The inserts are handed over together, not one by one after each answer, so their order depends
  // on the bridge's queue.
  for (int i = 0; i < 50; ++i) calls.push_back({"execute", stmt("INSERT INTO t VALUES (?)", {i})});
  calls.push_back({"select", stmt("SELECT group_concat(n) AS seq FROM t")});
  auto answers = call_all(*bridge_, calls);
  std::string expected;
  // The expected text is "0,1,2" and so on up to 49; a swapped or lost insert would change it.
  for (int i = 0; i < 50; ++i) expected += (i ? "," : "") + std::to_string(i);
  EXPECT_EQ(value_of(answers.back()), Json::array({{{"seq", expected}}}));
}

TEST(SqlBridgeLifetime, DestroyingTheBridgeRunsTheQueuedJobsFirst) {
  ScratchDir dir;
  // Declared outside the block because the responders hold a reference to it and may run after the
  // bridge is gone.
  std::vector<std::string> envelopes;
  {
    auto bridge = bridge_in(dir.path());
    value_of(call(*bridge, "load", {{"db", kDb}}));
    value_of(call(*bridge, "execute", stmt("CREATE TABLE t (n)")));
    for (int i = 0; i < 10; ++i) {
      // sql_call does not wait, so inserts may still be queued when the block ends and the bridge
      // is destroyed.
      testing::sql_call(*bridge, "execute", stmt("INSERT INTO t VALUES (?)", {i}),
                        std::make_shared<Responder>([&](const std::string& e) { envelopes.push_back(e); }));
    }
  }
  // Answers arrive through the GLib main context, so it is run by hand until nothing is pending.
  // FALSE keeps an iteration from blocking when there is nothing left.
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  ASSERT_EQ(envelopes.size(), 10u);
  for (const auto& e : envelopes) EXPECT_EQ(Json::parse(e)["ok"], true) << e;
  DirectDb db(dir.path() / "test.db");
  // A fresh connection sees all ten rows, so the inserts reached the file and not just the
  // answers.
  EXPECT_EQ(db.column("SELECT count(*) FROM t"), Json::array({10}));
}

TEST(SqlLoadMigrations, ConcurrentLoadsShareOneOpenAndOneMigrationRun) {
  ScratchDir dir;
  auto bridge = bridge_in(dir.path());
  // CREATE TABLE without IF NOT EXISTS would fail on a second run, and the inserted row counts the
  // runs.
  bridge->register_migrations(kDb, {{1, "counted", "CREATE TABLE runs (n); INSERT INTO runs VALUES (1);"}});
  // The three loads go out together, so the later ones can meet the first still opening the file.
  auto answers = call_all(*bridge, {{"load", {{"db", kDb}}}, {"load", {{"db", kDb}}}, {"load", {{"db", kDb}}}});
  for (const auto& a : answers) EXPECT_EQ(value_of(a), kDb);
  EXPECT_EQ(value_of(call(*bridge, "select", stmt("SELECT count(*) AS n FROM runs"))), Json::array({{{"n", 1}}}));
  // Other names open without the list.
  value_of(call(*bridge, "load", {{"db", "sqlite:other.db"}}));
  EXPECT_EQ(error_of(call(*bridge, "select", {{"db", "sqlite:other.db"}, {"query", "SELECT * FROM runs"}})),
            "no such table: runs");
}

TEST(SqlLoadMigrations, AFailedLoadAnswersEveryWaiterAndTheNextLoadTriesAgain) {
  ScratchDir dir;
  auto bridge = bridge_in(dir.path());
  // Version 2 writes to a table that no migration creates, so it fails until the test adds that
  // table by hand.
  bridge->register_migrations(kDb, {{1, "base", "CREATE TABLE base (n);"},
                                    {2, "needs prepared table", "INSERT INTO prepared VALUES (1);"}});
  // The execute sits between two loads that both fail. It gets the plain "not loaded" answer,
  // while both loads get the migration's own error.
  auto answers = call_all(*bridge, {{"load", {{"db", kDb}}},
                                    {"execute", stmt("SELECT 1")},
                                    {"load", {{"db", kDb}}}});
  const std::string failure = "migration 2 (needs prepared table) failed: no such table: prepared";
  EXPECT_EQ(error_of(answers[0]), failure);
  EXPECT_EQ(error_of(answers[1]), "database sqlite:test.db not loaded");
  EXPECT_EQ(error_of(answers[2]), failure);
  EXPECT_EQ(error_of(call(*bridge, "select", stmt("SELECT 1"))), "database sqlite:test.db not loaded");

  {
    DirectDb db(dir.path() / "test.db");
    // Version 1 stays applied although version 2 failed, so the failure undoes its own step and
    // not the earlier one.
    EXPECT_EQ(db.column("SELECT version FROM applied_migrations"), Json::array({1}));
    db.exec("CREATE TABLE prepared (n)");
  }
  // The retry continues at version 2. Running version 1 again would fail, because the table base
  // already exists.
  EXPECT_EQ(value_of(call(*bridge, "load", {{"db", kDb}})), kDb);
  EXPECT_EQ(value_of(call(*bridge, "select", stmt("SELECT version FROM applied_migrations ORDER BY version"))),
            Json::array({{{"version", 1}}, {{"version", 2}}}));
}

}  // namespace
}  // namespace tessary
