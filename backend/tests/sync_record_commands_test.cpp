#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cloud/mirror_tables.h"
#include "cloud/percent_encode.h"
#include "commands/sync_record_commands.h"
#include "support/cloud_command_fixture.h"

namespace tessary {
namespace {

using testing::CloudCommandTest;
using testing::error_envelope;
using testing::kNotConfiguredText;
using testing::ok_envelope;

// Builds one sync record as the page would send it; tests override only what they care about. The
// table name goes in untouched, so " schools " keeps its spaces both in table_name and in the
// payload text.
Json record(const std::string& table, const std::string& key, const std::string& updated_at = "2026-01-31T08:15:00.000Z",
            const std::string& code = "S1") {
  // Each inner pair starts with a string, so the JSON library reads the list as an object, not as
  // an array of arrays. The payload names its table and key ("cipher-students-7"), which lets a
  // comparison tell rows apart.
  return {{"school_code", code}, {"table_name", table}, {"row_key", key},      {"device_id", "dev-1-00"},
          {"payload_cipher", "cipher-" + table + "-" + key},             {"deleted", 0}, {"updated_at", updated_at}};
}

// Thin wrappers that take raw JSON, so a test can also pass a missing, mistyped or blank argument
// and see the command's own refusal.
class SyncRecordCommands : public CloudCommandTest {
 protected:
  Json upsert(const Json& records) { return call("supabase_upsert_sync_records", {{"records", records}}); }
  Json fetch(const Json& args) { return call("supabase_fetch_sync_records", args); }
};

TEST(SyncMirrorTables, FifteenTablesHaveOneExactly) {
  // Written out rather than taken from the code under test, so adding, dropping or renaming a
  // mirrored table has to be repeated here.
  const std::vector<std::string> mirrored = {
      "schools",       "students",       "teachers",        "gate_logs",        "staff_users",
      "fee_invoices",  "library_books",  "library_issues",  "canteen_items",    "canteen_sales",
      "lms_materials", "lms_assignments", "school_settings", "transport_routes", "transport_students"};
  for (const auto& table : mirrored) EXPECT_EQ(mirror_table_for(table), "sync_" + table);
  // Real tables without a mirror, followed by near misses. The lookup is exact: it neither folds
  // case ("Students") nor trims ("students "), so trimming is up to its caller, and a name that
  // already has the prefix gets no second one.
  for (const char* table : {"fee_types", "fee_structures", "fee_invoice_lines", "teacher_class_assignments",
                            "timetable_slots", "academic_years", "cloud_backup_meta", "Students", "students ", "",
                            "sync_students"}) {
    EXPECT_EQ(mirror_table_for(table), std::nullopt) << table;
  }
}

TEST(SyncMirrorRow, CopiesTheRecordWithoutItsTable) {
  // Comparing the dumped text pins the order of the members as well as their values, which
  // comparing parsed objects might not.
  EXPECT_EQ(dump_json(sync_mirror_row(record("students", "7"))),
            R"({"school_code":"S1","row_key":"7","device_id":"dev-1-00","payload_cipher":"cipher-students-7",)"
            R"("deleted":0,"updated_at":"2026-01-31T08:15:00.000Z"})");
  // Absent members become null, except deleted, which becomes 0; present values are copied as
  // they are, whatever their type.
  EXPECT_EQ(dump_json(sync_mirror_row(Json{{"table_name", "students"}, {"row_key", 7}, {"deleted", "1"}})),
            R"({"school_code":null,"row_key":7,"device_id":null,"payload_cipher":null,"deleted":"1","updated_at":null})");
}

TEST_F(SyncRecordCommands, EmptyBatchAndArgumentsNeedNoRequest) {
  // The count is compared again after the refusals and once more after unconfiguring, so a single
  // stray request in any of these steps fails the test.
  const std::size_t before = request_count();
  EXPECT_EQ(upsert(Json::array()), ok_envelope("ok"));
  EXPECT_EQ(call("supabase_upsert_sync_records", Json::object()),
            error_envelope("invalid args `records` for command `supabase_upsert_sync_records`: command "
                           "supabase_upsert_sync_records missing required key records"));
  // An object in place of the array is a type error, told apart from the missing key above.
  EXPECT_EQ(upsert(Json::object()),
            error_envelope("invalid args `records` for command `supabase_upsert_sync_records`: invalid type: map, "
                           "expected a sequence"));
  EXPECT_EQ(fetch({{"schoolCode", "S1"}, {"since", 5}}),
            error_envelope("invalid args `since` for command `supabase_fetch_sync_records`: invalid type: integer, "
                           "expected a string"));
  // A school code of blanks counts as missing, because it is trimmed before the check.
  EXPECT_EQ(fetch({{"schoolCode", " "}}), error_envelope("school_code required"));
  EXPECT_EQ(request_count(), before);

  // Without a cloud configuration, both calls fail on that first: the empty batch that was "ok"
  // above is now refused, and the blank school code no longer gets its own message.
  unconfigure();
  EXPECT_EQ(upsert(Json::array()), error_envelope(kNotConfiguredText));
  EXPECT_EQ(fetch({{"schoolCode", ""}}), error_envelope(kNotConfiguredText));
  EXPECT_EQ(request_count(), before);
}

TEST_F(SyncRecordCommands, BatchThenOneMirrorPostPerMirrorTable) {
  // Seven records that give three mirror posts. fee_types has no mirror and "Students" differs in
  // case, so both travel in the batch only. Records 0 and 6 name the same mirror row, students 7,
  // once the spaces are trimmed.
  Json batch = Json::array({record("students", "7"), record("fee_types", "3"), record(" schools ", "S1"),
                            record("Students", "8"), record("library_issues", "2"), record("students", "9"),
                            record(" students ", "7", "2026-01-31T09:00:00.000Z")});
  const std::size_t before = request_count();
  ASSERT_EQ(upsert(batch), ok_envelope("ok"));

  auto sent = requests_since(before);
  // The checks below index into this list, so a wrong count has to end the test here.
  ASSERT_EQ(sent.size(), 4u);
  // The shared table needs the table name in its conflict key, since two tables may use the same
  // row key. A mirror table holds one table's rows, so the posts below leave it out.
  EXPECT_EQ(sent[0]["target"], "/rest/v1/tessary_sync_records?on_conflict=school_code,table_name,row_key");
  EXPECT_EQ(Json::parse(sent[0]["body"].get<std::string>()), batch) << "the received array, as it came";
  // Per mirror table in order of first appearance; a row named twice (the table name is trimmed
  // for the mirror, not for the batch) keeps its last copy.
  const std::vector<std::pair<std::string, Json>> mirrors = {
      {"/rest/v1/sync_students?on_conflict=school_code,row_key",
       Json::array({sync_mirror_row(batch[5]), sync_mirror_row(batch[6])})},
      {"/rest/v1/sync_schools?on_conflict=school_code,row_key", Json::array({sync_mirror_row(batch[2])})},
      {"/rest/v1/sync_library_issues?on_conflict=school_code,row_key", Json::array({sync_mirror_row(batch[4])})},
  };
  // Request 0 is the batch, so mirror i is request i + 1. In the first mirror, row 9 precedes row
  // 7: the surviving copy of row 7 stands where its last record stood, not where the first one
  // did.
  for (std::size_t i = 0; i < mirrors.size(); ++i) {
    const Json& post = sent[i + 1];
    EXPECT_EQ(post["method"], "POST");
    EXPECT_EQ(post["target"], mirrors[i].first);
    EXPECT_EQ(Json::parse(post["body"].get<std::string>()), mirrors[i].second) << mirrors[i].first;
  }
  // The batch and the mirror posts ask for the same treatment: merge a row that already exists and
  // send no rows back.
  for (const auto& request : sent) {
    EXPECT_EQ(own_headers(request), expected_headers("resolution=merge-duplicates,return=minimal"));
  }
}

TEST_F(SyncRecordCommands, MirrorFailuresDoNotMatterButABatchFailureStopsEverything) {
  // A failing mirror post: the batch still succeeds.
  stand_in_->set_rules(Json::array({{{"path", "/rest/v1/sync_students"}, {"status", 500}, {"body", "mirror down"}}}));
  std::size_t before = request_count();
  EXPECT_EQ(upsert(Json::array({record("students", "1"), record("teachers", "2")})), ok_envelope("ok"));
  // Batch, students and teachers: the failed students post neither stops the next mirror nor is
  // sent again.
  EXPECT_EQ(requests_since(before).size(), 3u);

  // A failing batch: its text, and no mirror post.
  stand_in_->set_rules(Json::array(
      {{{"method", "POST"}, {"path", "/rest/v1/tessary_sync_records"}, {"status", 503}, {"body", "down"}}}));
  before = request_count();
  EXPECT_EQ(upsert(Json::array({record("students", "1")})),
            error_envelope("Supabase sync upsert HTTP 503 Service Unavailable: down"));
  // Only the batch itself was sent, so a mirror never receives rows that the main table refused.
  EXPECT_EQ(requests_since(before).size(), 1u);

  // Nothing listening.
  stand_in_->set_rules(Json::array());
  // The address is replaced with a port where no server is expected, so the connection itself
  // fails and there is no HTTP status to report.
  configure("https://127.0.0.1:9");
  Json down = upsert(Json::array({record("students", "1")}));
  ASSERT_EQ(down["ok"], false);
  // rfind with position 0 tests for a prefix. The rest of the text comes from the network layer
  // and is not pinned.
  EXPECT_EQ(down["error"].get<std::string>().rfind("Supabase sync upsert failed: ", 0), 0u) << down.dump();
  Json fetch_down = fetch({{"schoolCode", "S1"}});
  EXPECT_EQ(fetch_down["error"].get<std::string>().rfind("Supabase request failed: ", 0), 0u) << fetch_down.dump();
}

TEST_F(SyncRecordCommands, FetchAnswersTheSchoolsRecordsOldestFirstSinceATime) {
  // One upsert each, every one claiming an earlier time than the one before: the cloud stamps
  // them with its own time, so they read back in the order they arrived.
  const Json pushes[] = {record("students", "2", "2026-01-31T08:17:00.000Z"),
                         record("teachers", "3", "2026-01-31T08:16:00.000Z"),
                         record("students", "1", "2026-01-31T08:15:00.000Z"),
                         record("students", "1", "2026-01-31T08:14:00.000Z", "OTHER")};
  // The last push has the same table and row key as the third but another school. The school code
  // is part of the conflict key, so it adds a row instead of replacing the S1 one.
  for (const auto& one : pushes) ASSERT_EQ(upsert(Json::array({one})), ok_envelope("ok"));

  // Shortens an answer to "table:key" strings in the order received. An error envelope has no
  // value member, so at() throws and the test fails.
  auto keys = [](const Json& answer) {
    std::vector<std::string> out;
    for (const auto& r : answer.at("value")) out.push_back(r.at("table_name").get<std::string>() + ":" +
                                                        r.at("row_key").get<std::string>());
    return out;
  };
  std::size_t before = request_count();
  // The spaces around the school code must be gone from the request, as the target below shows
  // with eq.S1.
  Json all = fetch({{"schoolCode", " S1 "}});
  ASSERT_EQ(all["ok"], true) << all.dump();
  // Arrival order, the reverse of the times that were sent. The other school's row is filtered
  // out.
  EXPECT_EQ(keys(all), (std::vector<std::string>{"students:2", "teachers:3", "students:1"}));
  EXPECT_EQ(all["value"][0].size(), 7u) << "the seven record members";
  EXPECT_NE(all["value"][0]["updated_at"], "2026-01-31T08:17:00.000Z") << "the cloud's time, not the one sent";
  auto sent = requests_since(before);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["target"],
            "/rest/v1/tessary_sync_records?school_code=eq.S1"
            "&select=school_code,table_name,row_key,device_id,payload_cipher,deleted,updated_at&order=updated_at.asc");
  EXPECT_EQ(own_headers(sent[0]), expected_headers("return=representation"));

  // A blank since reads everything; a given one only what is newer, percent-encoded.
  EXPECT_EQ(keys(fetch({{"schoolCode", "S1"}, {"since", "  "}})).size(), 3u);
  EXPECT_EQ(keys(fetch({{"schoolCode", "S1"}, {"since", nullptr}})).size(), 3u);
  const std::string first = all["value"][0]["updated_at"].get<std::string>();
  before = request_count();
  // The comparison is strictly greater, so passing the first record's own time leaves that record
  // out and returns the other two. A caller can hand back the last time it saw without getting
  // that row again.
  EXPECT_EQ(keys(fetch({{"schoolCode", "S1"}, {"since", " " + first + " "}})),
            (std::vector<std::string>{"teachers:3", "students:1"}));
  const std::string target = requests_since(before)[0]["target"].get<std::string>();
  EXPECT_EQ(target.substr(target.find("&updated_at=")), "&updated_at=gt." + percent_encode_query_value(first));
  // The search starts at the since filter, so only that part of the target is examined.
  EXPECT_EQ(target.find(':', target.find("&updated_at=")), std::string::npos) << "the time's colons are encoded";
}

TEST_F(SyncRecordCommands, FetchRefusesAnythingButAnArray) {
  struct Case {
    const char* what;
    Json rule;
    std::string error_prefix;
  };
  // "{}" is valid JSON of the wrong kind and has a fixed message. For broken or empty text only
  // the prefix is compared, since the parser's own words follow it. An HTTP error is reported by
  // its status and body, before any parsing.
  const Case cases[] = {
      {"object", {{"status", 200}, {"body", "{}"}}, "Invalid sync JSON: expected a JSON array"},
      {"broken", {{"status", 200}, {"body", "[1,"}}, "Invalid sync JSON: "},
      {"empty body", {{"status", 200}, {"body", ""}}, "Invalid sync JSON: "},
      {"status", {{"status", 404}, {"body", "gone"}}, "Supabase HTTP 404 Not Found: gone"},
  };
  for (const auto& c : cases) {
    Json rule = c.rule;
    rule["path"] = "/rest/v1/tessary_sync_records";
    stand_in_->set_rules(Json::array({rule}));
    Json answer = fetch({{"schoolCode", "S1"}});
    ASSERT_EQ(answer["ok"], false) << c.what;
    EXPECT_EQ(answer["error"].get<std::string>().rfind(c.error_prefix, 0), 0u) << c.what << ": " << answer.dump();
  }
  stand_in_->set_rules(Json::array());
}

}  // namespace
}  // namespace tessary
