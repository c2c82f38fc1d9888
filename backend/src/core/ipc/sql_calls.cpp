/*
 * Builds the table entries for the page's SQL calls and converts their JSON arguments into the
 * bridge's statement types. Each entry is deferred: its wrapper looks up the bridge, reads `db`
 * and passes the reply on to a small start function. A batch is read in full first, so one
 * malformed statement is answered without the bridge being called.
 */
#include "ipc/sql_calls.h"

#include <functional>
#include <string>

#include "sql/sql_bridge.h"

namespace tessary {

namespace {

constexpr const char* kStatementsKey = "statements";

// Reads one batch statement, stopping at the first bad field. An optional key set to null counts
// as absent. Errors carry no position here; the caller adds it.
Result<UnitStatement> read_statement(const Json& item, std::size_t index) {
  if (!item.is_object()) return fail("must be an object");
  UnitStatement st;

  auto query = item.find("query");
  if (query == item.end() || !query->is_string()) return fail("`query` must be a string");
  st.query = query->get<std::string>();

  if (auto values = item.find("values"); values != item.end() && !values->is_null()) {
    if (!values->is_array()) return fail("`values` must be a list");
    if (auto checked = check_unit_references(*values, index); !checked) return fail(checked.error());
    st.values = *values;
  }

  if (auto expect = item.find("expectChanges"); expect != item.end() && !expect->is_null()) {
    // The type test comes first because get would convert other numbers: 2.0 is stored as a float
    // and is refused, not read as 2.
    if (!expect->is_number_integer() || expect->get<std::int64_t>() < 0) {
      return fail("`expectChanges` must be a whole number, 0 or more");
    }
    st.expect_changes = expect->get<std::int64_t>();
  }
  if (auto require = item.find("requireChange"); require != item.end() && !require->is_null()) {
    if (!require->is_boolean()) return fail("`requireChange` must be a boolean");
    // Only raises the expectation: with `expectChanges` 3 it stays 3, with 0 it becomes 1. A false
    // `requireChange` changes nothing, whatever the count.
    if (require->get<bool>() && st.expect_changes < 1) st.expect_changes = 1;
  }

  if (auto text = item.find("failText"); text != item.end() && !text->is_null()) {
    if (!text->is_string()) return fail("`failText` must be a string");
    st.fail_text = text->get<std::string>();
  }

  if (auto on_error = item.find("onError"); on_error != item.end() && !on_error->is_null()) {
    // A value of another type, such as true, compares unequal to the text and is refused as well.
    if (*on_error != "skip") return fail("`onError` must be \"skip\"");
    st.skip_on_error = true;
  }
  return st;
}

// Reads every statement before anything runs.
Result<std::vector<UnitStatement>> read_unit_statements(const Json& args, const std::string& cmd) {
  auto list = read_list(args, cmd, kStatementsKey);
  if (!list) return fail(list.error());
  std::vector<UnitStatement> statements;
  statements.reserve(list.value().size());
  for (std::size_t i = 0; i < list.value().size(); ++i) {
    auto st = read_statement(list.value()[i], i);
    // Positions count from 0, so a bad second entry is reported as "statement 1: …".
    if (!st) return fail(arg_error(kStatementsKey, cmd, "statement " + std::to_string(i) + ": " + st.error()));
    statements.push_back(std::move(st).value());
  }
  return statements;
}

// One page call, its arguments already checked against its entry.
struct SqlCall {
  // These refer to the caller's data and last only for the start call; work that continues on
  // another thread needs copies.
  const std::string& name;
  const std::string& db;
  const Json& args;
};

using SqlCallStart = std::function<void(SqlBridge&, const SqlCall&, CommandReply)>;

// Every entry reads `db` first; without a bridge the call is not one this program offers.
CommandSpec sql_call(const std::string& op, std::vector<ArgSpec> more_args, SqlCallStart start) {
  std::string name = "plugin:sql|" + op;
  std::vector<ArgSpec> args = {{"db", ArgKind::Text}};
  args.insert(args.end(), more_args.begin(), more_args.end());
  return {name, RunMode::Deferred, std::move(args), {},
          [name, start = std::move(start)](const Json& args, AppServices& app, CommandReply reply) {
            // Tested on each call, not when the table is built, and worded like the dispatcher's
            // answer for an unknown name.
            if (!app.sql) return reply(fail("Command " + name + " not found"));
            const std::string db = args.at("db").get<std::string>();
            start(*app.sql, SqlCall{name, db, args}, std::move(reply));
          }};
}

SqlStatement statement_of(const SqlCall& call, bool select) {
  // Taking the value unchecked relies on the dispatcher having already checked `values` as an
  // optional list for both entries that come here.
  return {call.args.at("query").get<std::string>(), read_optional_list(call.args, call.name, "values").value(), select};
}

}  // namespace

std::vector<CommandSpec> sql_calls() {
  const std::vector<ArgSpec> statement_args = {{"query", ArgKind::Text}, {"values", ArgKind::OptionalList}};
  return {
      sql_call("load", {}, [](SqlBridge& sql, const SqlCall& call, CommandReply reply) { sql.load(call.db, std::move(reply)); }),
      sql_call("execute", statement_args,
               [](SqlBridge& sql, const SqlCall& call, CommandReply reply) {
                 sql.run(call.db, statement_of(call, false), std::move(reply));
               }),
      sql_call("select", statement_args,
               [](SqlBridge& sql, const SqlCall& call, CommandReply reply) {
                 sql.run(call.db, statement_of(call, true), std::move(reply));
               }),
      sql_call("execute_batch", {{kStatementsKey, ArgKind::List}},
               [](SqlBridge& sql, const SqlCall& call, CommandReply reply) {
                 auto statements = read_unit_statements(call.args, call.name);
                 // The entry's argument check covers only the list itself, so faults inside a
                 // statement surface here and are answered through the reply.
                 if (!statements) return reply(fail(statements.error()));
                 sql.execute_unit(call.db, std::move(statements).value(), std::move(reply));
               }),
      sql_call("close", {}, [](SqlBridge& sql, const SqlCall& call, CommandReply reply) { sql.close(call.db, std::move(reply)); }),
  };
}

}  // namespace tessary
