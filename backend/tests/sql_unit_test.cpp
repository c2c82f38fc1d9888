// Units of work through plugin:sql|execute_batch.
#include "sql_test_support.h"

namespace tessary {
namespace {

using testing::ScratchDir;
using testing::bridge_in;
using testing::call;
using testing::call_all;
using testing::error_of;
using testing::value_of;

constexpr const char* kDb = "sqlite:unit.db";

// The two triggers fail in different ways: RAISE(ABORT) undoes only the statement that fired it
// and leaves the transaction open, while RAISE(ROLLBACK) ends the whole transaction. The tests
// need both to tell a skippable failure from one that is not. The seeded Dune row takes id 1 and,
// through the UNIQUE title, gives later inserts something to collide with.
constexpr const char* kSchema = R"sql(
CREATE TABLE books (id INTEGER PRIMARY KEY, title TEXT NOT NULL UNIQUE, available INTEGER NOT NULL);
CREATE TABLE loans (id INTEGER PRIMARY KEY, book_id INTEGER NOT NULL REFERENCES books(id), who TEXT);
CREATE TABLE log (msg TEXT);
CREATE TRIGGER no_mallory BEFORE INSERT ON loans WHEN NEW.who = 'mallory'
  BEGIN SELECT RAISE(ABORT, 'mallory may not borrow'); END;
CREATE TRIGGER wipe_all BEFORE INSERT ON log WHEN NEW.msg = 'wipe'
  BEGIN SELECT RAISE(ROLLBACK, 'everything undone'); END;
INSERT INTO books (id, title, available) VALUES (1, 'Dune', 1);
)sql";

// Keys in `extra` land beside `query` and `values`, at the statement's top level. Passing {} for
// `values` gives JSON null rather than an empty list, and the tests that do so count on null
// meaning no values.
Json st(const std::string& query, Json values = Json::array(), Json extra = Json::object()) {
  Json s = {{"query", query}, {"values", std::move(values)}};
  for (auto& [k, v] : extra.items()) s[k] = v;
  return s;
}

// Stands in a value list for the row id that statement k of the same unit inserted; k counts from
// 0.
Json ref(int k) { return Json{{"$lastInsertId", k}}; }

// Every test gets its own scratch folder and database, so row ids and contents start from the
// schema's single book.
class SqlUnitTest : public ::testing::Test {
 protected:
  // The migration is registered before the load so that the tables exist when the test body
  // starts.
  void SetUp() override {
    bridge_ = bridge_in(dir_.path());
    bridge_->register_migrations(kDb, {{1, "fixture", kSchema}});
    value_of(call(*bridge_, "load", {{"db", kDb}}));
  }
  // Returns the raw envelope, so the caller states the expected outcome by unwrapping it with
  // value_of or error_of.
  Json unit(Json statements) { return call(*bridge_, "execute_batch", {{"db", kDb}, {"statements", statements}}); }
  Json rows(const std::string& query) {
    return value_of(call(*bridge_, "select", {{"db", kDb}, {"query", query}}));
  }
  // The tables' whole content, to compare before and after a failed unit.
  Json snapshot() {
    // Each query fixes its order so that equal contents compare equal; log has no id column, hence
    // rowid.
    return Json::array({rows("SELECT * FROM books ORDER BY id"), rows("SELECT * FROM loans ORDER BY id"),
                        rows("SELECT * FROM log ORDER BY rowid")});
  }

  // Declared before the bridge so that it is destroyed after it: the folder must outlast the
  // bridge working in it.
  ScratchDir dir_;
  std::unique_ptr<SqlBridge> bridge_;
};

// Dune holds id 1, so Emma becomes book 2 and ref(0) must give 2 in all three later statements.
// When bob's loan is inserted, the connection's latest row id is 1, from ann's loan, so the
// reference has to use what statement 0 recorded, not the latest id.
TEST_F(SqlUnitTest, AllStatementsTakeEffectAndLaterOnesUseEarlierRowIds) {
  auto answer = value_of(unit(Json::array({
      st("INSERT INTO books (title, available) VALUES (?, ?)", {"Emma", 2}),
      st("INSERT INTO loans (book_id, who) VALUES (?, ?)", {ref(0), "ann"}),
      st("INSERT INTO loans (book_id, who) VALUES (?, ?)", {ref(0), "bob"}),
      st("UPDATE books SET available = available - 1 WHERE id = ? AND available > 0", {ref(0)}, {{"expectChanges", 1}}),
  })));
  // The UPDATE inserts nothing, so its lastInsertId of 2 is still the one left by bob's loan.
  EXPECT_EQ(answer, Json::parse(R"([{"rowsAffected":1,"lastInsertId":2},{"rowsAffected":1,"lastInsertId":1},
                                    {"rowsAffected":1,"lastInsertId":2},{"rowsAffected":1,"lastInsertId":2}])"));
  EXPECT_EQ(rows("SELECT book_id, who FROM loans ORDER BY id"),
            Json::parse(R"([{"book_id":2,"who":"ann"},{"book_id":2,"who":"bob"}])"));
  // Emma started with 2 available and the guarded UPDATE took one.
  EXPECT_EQ(rows("SELECT available FROM books WHERE id = 2"), Json::parse(R"([{"available":1}])"));
  // An empty unit succeeds with an empty list.
  EXPECT_EQ(value_of(unit(Json::array())), Json::array());
}

TEST_F(SqlUnitTest, AFailureAnywhereLeavesNothingApplied) {
  struct Case {
    const char* name;
    Json statements;
    std::string error;
  };
  // The number in each error is the failing statement's index, from 0. In all cases but the last,
  // statement 0 would succeed alone, so a partial commit would show in the snapshot. With
  // available at 1, the test for more than 5 matches no row, and failText then replaces the whole
  // message, index included. The 'wipe' trigger has already ended the transaction, so carrying on
  // would write 'c' outside the unit; that is why skip cannot cover it.
  const std::vector<Case> cases = {
      {"trigger abort in the second statement",
       {st("INSERT INTO log VALUES ('a')"), st("INSERT INTO loans (book_id, who) VALUES (1, 'mallory')")},
       "statement 1: mallory may not borrow"},
      {"foreign key failure in the last statement",
       {st("INSERT INTO log VALUES ('a')"), st("UPDATE books SET available = 0 WHERE id = 1"),
        st("INSERT INTO loans (book_id) VALUES (?)", {77})},
       "statement 2: FOREIGN KEY constraint failed"},
      {"change guard with the page's text",
       {st("INSERT INTO loans (book_id, who) VALUES (1, 'ann')"),
        st("UPDATE books SET available = available - 1 WHERE id = 1 AND available > 5", {},
           {{"expectChanges", 1}, {"failText", "Book not available"}})},
       "Book not available"},
      {"change guard without a text",
       {st("INSERT INTO log VALUES ('a')"), st("DELETE FROM books WHERE id = 99", {}, {{"requireChange", true}})},
       "statement 1: changed 0 rows, at least 1 required"},
      {"skip does not cover a whole-transaction rollback",
       {st("INSERT INTO log VALUES ('a')"), st("INSERT INTO log VALUES ('wipe')", {}, {{"onError", "skip"}}),
        st("INSERT INTO log VALUES ('c')")},
       "statement 1: everything undone"},
      {"skip does not cover a statement that cannot compile",
       {st("INSERT INTO log VALUES ('a')"), st("INSERT INTO nowhere VALUES (1)", {}, {{"onError", "skip"}})},
       "statement 1: no such table: nowhere"},
      {"a statement that would commit early",
       {st("INSERT INTO log VALUES ('a')"), st("COMMIT"), st("INSERT INTO log VALUES ('c')")},
       "statement 1: a unit cannot begin or end a transaction"},
      {"a statement that would roll back",
       {st("INSERT INTO log VALUES ('a')"), st("ROLLBACK")}, "statement 1: a unit cannot begin or end a transaction"},
      {"two statements in one query",
       {st("INSERT INTO log VALUES ('a')"), st("INSERT INTO log VALUES ('b'); DELETE FROM books")},
       "statement 1: only one statement per call"},
      {"wrong value count", {st("INSERT INTO log VALUES ('a')"), st("INSERT INTO log VALUES (?)")},
       "statement 1: wrong number of values: the query has 1 parameter, 0 values given"},
      {"a reference to a skipped statement",
       {st("INSERT INTO books (title, available) VALUES ('Dune', 1)", {}, {{"onError", "skip"}}),
        st("INSERT INTO loans (book_id) VALUES (?)", {ref(0)})},
       "statement 1: statement 0 was skipped and inserted no row"},
  };
  // One snapshot serves all cases, because each must leave the database exactly as it found it.
  const Json before = snapshot();
  for (const auto& c : cases) {
    EXPECT_EQ(error_of(unit(c.statements)), c.error) << c.name;
    EXPECT_EQ(snapshot(), before) << c.name;
  }
  // The connection is left without an open transaction.
  value_of(call(*bridge_, "execute", {{"db", kDb}, {"query", "BEGIN"}}));
  // SQLite refuses BEGIN while a transaction is open, so the call above is the actual check; this
  // one closes what it opened.
  value_of(call(*bridge_, "execute", {{"db", kDb}, {"query", "ROLLBACK"}}));
}

// The whole list is checked before execution: `ran` is a valid statement 0 in every case, and its
// row would appear in log if the unit had started.
TEST_F(SqlUnitTest, MalformedStatementsAreRefusedBeforeAnythingRuns) {
  const std::string prefix = "invalid args `statements` for command `plugin:sql|execute_batch`: ";
  const Json ran = st("INSERT INTO log VALUES ('ran')");
  struct Case {
    Json statements;
    std::string detail;
  };
  // ref(1) inside statement 1 names the statement itself, which is not an earlier one, and a
  // reference object with an extra key is refused too.
  const std::vector<Case> cases = {
      {{ran, "INSERT INTO log VALUES (1)"}, "statement 1: must be an object"},
      {{ran, Json{{"values", Json::array()}}}, "statement 1: `query` must be a string"},
      {{ran, Json{{"query", "SELECT 1"}, {"values", 3}}}, "statement 1: `values` must be a list"},
      {{ran, st("INSERT INTO log VALUES (?)", {ref(1)})},
       "statement 1: {\"$lastInsertId\": k} must name an earlier statement of the unit by its index"},
      {{ran, st("INSERT INTO log VALUES (?)", {Json{{"$lastInsertId", 0}, {"x", 1}}})},
       "statement 1: {\"$lastInsertId\": k} must name an earlier statement of the unit by its index"},
      {{ran, st("SELECT 1", {}, {{"expectChanges", -1}})},
       "statement 1: `expectChanges` must be a whole number, 0 or more"},
      {{ran, st("SELECT 1", {}, {{"expectChanges", 1.5}})},
       "statement 1: `expectChanges` must be a whole number, 0 or more"},
      {{ran, st("SELECT 1", {}, {{"onError", "ignore"}})}, "statement 1: `onError` must be \"skip\""},
      {{ran, st("SELECT 1", {}, {{"failText", 5}})}, "statement 1: `failText` must be a string"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(unit(c.statements)), prefix + c.detail) << c.statements.dump();
  EXPECT_EQ(rows("SELECT count(*) AS n FROM log"), Json::parse(R"([{"n":0}])"));
}

// Three inserts are skipped for different reasons: a duplicate title, a missing book 99 and the
// mallory trigger's ABORT. Each loses only its own row, so books 6 and 7 still commit.
TEST_F(SqlUnitTest, SkippedRowsChangeNothingAndTheRestCommits) {
  auto answer = value_of(unit(Json::array({
      st("DELETE FROM log"),
      st("INSERT INTO books (id, title, available) VALUES (?, ?, ?)", {5, "Dune", 1}, {{"onError", "skip"}}),
      st("INSERT INTO books (id, title, available) VALUES (?, ?, ?)", {6, "Emma", 1}, {{"onError", "skip"}}),
      st("INSERT INTO loans (book_id, who) VALUES (?, ?)", {99, "x"}, {{"onError", "skip"}}),
      st("INSERT INTO loans (book_id, who) VALUES (?, ?)", {6, "mallory"}, {{"onError", "skip"}}),
      st("INSERT INTO books (id, title, available) VALUES (?, ?, ?)", {7, "Ulysses", 1}, {{"onError", "skip"}}),
  })));
  // Skipped statements keep their place in the answer, so its indexes still match those of the
  // statements.
  ASSERT_EQ(answer.size(), 6u);
  EXPECT_EQ(answer[1]["rowsAffected"], 0);
  EXPECT_EQ(answer[3]["rowsAffected"], 0);
  EXPECT_EQ(answer[4]["rowsAffected"], 0);
  EXPECT_EQ(rows("SELECT id, title FROM books ORDER BY id"),
            Json::parse(R"([{"id":1,"title":"Dune"},{"id":6,"title":"Emma"},{"id":7,"title":"Ulysses"}])"));
  EXPECT_EQ(rows("SELECT count(*) AS n FROM loans"), Json::parse(R"([{"n":0}])"));
}

// The same text runs 30 times with new values, then once more after a different query, so leftover
// bindings or an unreset statement would show up as wrong rows.
TEST_F(SqlUnitTest, RepeatedQueryTextIsReboundForEveryStatement) {
  Json statements = Json::array();
  for (int i = 0; i < 30; ++i) statements.push_back(st("INSERT INTO log VALUES (?)", {"m" + std::to_string(i)}));
  statements.push_back(st("INSERT INTO log VALUES ('last')"));
  statements.push_back(st("INSERT INTO log VALUES (?)", {nullptr}));
  value_of(unit(statements));
  auto logged = rows("SELECT msg FROM log ORDER BY rowid");
  ASSERT_EQ(logged.size(), 32u);
  EXPECT_EQ(logged[0]["msg"], "m0");
  EXPECT_EQ(logged[29]["msg"], "m29");
  // A null must overwrite the earlier binding; otherwise this row would repeat "m29".
  EXPECT_EQ(logged[31]["msg"], nullptr);
}

// call_all issues all four units before it runs the main loop, so they are pending together. Each
// writes its own number ten times, which marks whose rows are whose.
TEST_F(SqlUnitTest, ConcurrentUnitsOnOneTableBothFinish) {
  std::vector<std::pair<std::string, Json>> calls;
  for (int u = 0; u < 4; ++u) {
    Json statements = Json::array();
    for (int i = 0; i < 10; ++i) statements.push_back(st("INSERT INTO log VALUES (?)", {std::to_string(u)}));
    calls.push_back({"execute_batch", {{"db", kDb}, {"statements", statements}}});
  }
  for (const auto& answer : call_all(*bridge_, calls)) EXPECT_EQ(value_of(answer).size(), 10u);
  EXPECT_EQ(rows("SELECT count(*) AS n FROM log"), Json::parse(R"([{"n":40}])"));
  // Units do not interleave: each unit's rows are contiguous.
  EXPECT_EQ(rows("SELECT count(*) AS n FROM (SELECT msg, lag(msg) OVER (ORDER BY rowid) AS prev FROM log) "
                 "WHERE prev IS NOT NULL AND prev <> msg"),
            Json::parse(R"([{"n":3}])"));
}

}  // namespace
}  // namespace tessary
