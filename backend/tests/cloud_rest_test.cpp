#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "cloud/percent_encode.h"
#include "cloud/supabase_rest.h"
#include "cloud/supabase_settings.h"
#include "platform/env_store.h"
#include "support/cloud_standin_suite.h"

namespace tessary {
namespace {

using testing::CloudStandIn;

// The first text opens the error when no usable response came back, the second when the server
// answered with a failing status.
const SupabaseErrorTexts kVaultTexts{"Supabase vault upsert failed: ", "Supabase vault upsert HTTP "};

// The REST requests against the cloud stand-in: HTTPS with a test CA, a real PostgreSQL engine
// holding the tables of cloud/supabase-schema.sql.
class SupabaseRest : public testing::CloudStandInSuite {
 protected:
  void SetUp() override {
    testing::CloudStandInSuite::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The surplus slashes must be gone from the loaded settings, or the request target checked
    // below would not match.
    EnvStore::instance().set_override("SUPABASE_URL", stand_in_->url() + "///");
    EnvStore::instance().set_override("SUPABASE_ANON_KEY", stand_in_->anon_key());
    auto loaded = read_supabase_settings();
    ASSERT_TRUE(loaded.ok());
    settings = loaded.value();
  }

  // Needs at least one logged request, because back() on an empty list is not defined. The entry
  // comes back by value, so later requests do not change it.
  static Json last_request() { return stand_in_->requests().back(); }

  // GoogleTest builds a new fixture object for each test, so a test may change these settings
  // without affecting another.
  SupabaseSettings settings;
};

// The caller writes the query syntax itself and encodes just the values: "S 1+" becomes
// "S%201%2B", while the separators and the commas in select go out as they are.
TEST_F(SupabaseRest, GetSendsExactlyTheTargetAndHeaders) {
  const std::string path = "tessary_sync_records?school_code=eq." + percent_encode_query_value("S 1+") +
                           "&select=school_code,table_name,row_key,device_id,payload_cipher,deleted,updated_at"
                           "&order=updated_at.asc&updated_at=gt." +
                           percent_encode_query_value("2026-01-31T08:15:00.000Z");
  auto body = supabase_rest_request(settings, path);
  ASSERT_TRUE(body.ok()) << body.error();
  // No row has this school code, and a query without matches is a success with an empty JSON
  // array.
  EXPECT_EQ(body.value(), "[]");

  Json logged = last_request();
  EXPECT_EQ(logged["method"], "GET");
  // One slash between the project address and /rest/v1/, the query byte for byte.
  EXPECT_EQ(logged["target"],
            "/rest/v1/tessary_sync_records?school_code=eq.S%201%2B"
            "&select=school_code,table_name,row_key,device_id,payload_cipher,deleted,updated_at"
            "&order=updated_at.asc&updated_at=gt.2026-01-31T08%3A15%3A00.000Z");
  EXPECT_EQ(logged["body"], "");
  // A list of pairs keeps order and repeats, so a header sent twice or out of place fails the
  // comparison; a map would hide both. Host and Accept are left out of it.
  std::vector<std::pair<std::string, std::string>> ours;
  for (const auto& [name, value] : CloudStandIn::headers_of(logged)) {
    if (name != "Host" && name != "Accept") ours.emplace_back(name, value);
  }
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"apikey", stand_in_->anon_key()},
      {"Authorization", "Bearer " + stand_in_->anon_key()},
      {"Content-Type", "application/json"},
      {"Prefer", "return=representation"},
  };
  EXPECT_EQ(ours, expected);
}

TEST_F(SupabaseRest, UpsertsOverwriteByUniqueKeyAndReadsSeeThem) {
  auto session = SupabaseSession::open(settings);
  ASSERT_TRUE(session.ok());
  // Both rounds send the same school_code and kind, the columns named as the conflict key, so the
  // second must replace the first row instead of adding one or failing.
  for (const char* ciphertext : {"first", "second"}) {
    Json row = {{"school_code", "S\u00e9 1"}, {"kind", "full_backup"}, {"ciphertext", ciphertext},
                {"format", "tessary.bak.v1"}, {"byte_length", std::string(ciphertext).size()}};
    auto sent = session.value().send_expecting_success(
        supabase_upsert("tessary_data_vault", "school_code,kind", dump_json(row)), kVaultTexts);
    ASSERT_TRUE(sent.ok()) << sent.error();
    // The status is 201 for the overwrite as well as for the insert.
    EXPECT_EQ(sent.value().status, 201);
  }
  // Taken before the read further down, which would become the last request in the log.
  Json logged = last_request();
  EXPECT_EQ(logged["method"], "POST");
  EXPECT_EQ(logged["target"], "/rest/v1/tessary_data_vault?on_conflict=school_code,kind");
  bool prefer_seen = false;
  for (const auto& [name, value] : CloudStandIn::headers_of(logged)) {
    if (name == "Prefer") prefer_seen = value == "resolution=merge-duplicates,return=minimal";
    // An Expect header would ask the server for an interim answer before the body is sent, which
    // adds a wait to an upsert.
    EXPECT_NE(name, "Expect");
  }
  EXPECT_TRUE(prefer_seen);

  // The upsert carried the accented school code as JSON text and this query carries it
  // percent-encoded. Both must name the same row.
  auto body = supabase_rest_request(settings, "tessary_data_vault?school_code=eq." +
                                                  percent_encode_query_value("S\u00e9 1") +
                                                  "&kind=eq.full_backup&select=school_code,kind,ciphertext,format,"
                                                  "updated_at,byte_length&limit=1");
  ASSERT_TRUE(body.ok()) << body.error();
  Json rows = Json::parse(body.value());
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["school_code"], "S\u00e9 1");
  EXPECT_EQ(rows[0]["ciphertext"], "second");
  // "second" has 6 bytes and "first" has 5, so the number column shows the overwrite too.
  EXPECT_EQ(rows[0]["byte_length"], 6);
  // The rows were sent without this column, so its value was filled in on the database side.
  EXPECT_TRUE(rows[0]["updated_at"].is_string());
}

TEST_F(SupabaseRest, SyncRecordsReadBackNewerThanSinceInTimeOrder) {
  // One upsert each, in the order 1, 0, 2, each claiming a time of its own: the cloud stamps them
  // as they arrive.
  const char* times[] = {"2026-01-31T08:16:00.000Z", "2026-01-31T08:15:00.000Z", "2026-01-31T08:17:00.000Z"};
  auto session = SupabaseSession::open(settings);
  ASSERT_TRUE(session.ok());
  // Arrival order 1, 0, 2 differs from key order 0, 1, 2, so an answer sorted by row_key would not
  // pass.
  for (int i : {1, 0, 2}) {
    Json batch = Json::array({{{"school_code", "S2"}, {"table_name", "students"}, {"row_key", std::to_string(i)},
                               {"device_id", "dev-1"}, {"payload_cipher", "c" + std::to_string(i)}, {"deleted", 0},
                               {"updated_at", times[i]}}});
    auto sent = session.value().send_expecting_success(
        supabase_upsert("tessary_sync_records", "school_code,table_name,row_key", dump_json(batch)), kVaultTexts);
    ASSERT_TRUE(sent.ok()) << sent.error();
  }

  // An empty since leaves the time filter out and reads all rows of the school. A failure is
  // recorded and gives an empty array, so an error is not parsed as JSON and the size checks below
  // stop the test.
  auto read = [&](const std::string& since) {
    auto body = supabase_rest_request(
        settings, "tessary_sync_records?school_code=eq.S2&select=row_key,updated_at&order=updated_at.asc" +
                      (since.empty() ? std::string() : "&updated_at=gt." + percent_encode_query_value(since)));
    EXPECT_TRUE(body.ok()) << body.error();
    return body.ok() ? Json::parse(body.value()) : Json::array();
  };
  Json all = read("");
  ASSERT_EQ(all.size(), 3u);
  std::vector<std::string> keys;
  for (const auto& r : all) keys.push_back(r.at("row_key").get<std::string>());
  EXPECT_EQ(keys, (std::vector<std::string>{"1", "0", "2"}));
  // The limit is the stamp the cloud returned for row 1, not the time the test claimed. "gt" is
  // strict, so row 1 drops out and rows 0 and 2 remain. The stamp is encoded because a plus sign
  // in its offset would otherwise be read as a blank.
  Json newer = read(all[0].at("updated_at").get<std::string>());
  ASSERT_EQ(newer.size(), 2u);
  EXPECT_EQ(newer[0].at("row_key"), "0");
  EXPECT_EQ(newer[1].at("row_key"), "2");
}

TEST_F(SupabaseRest, StatusAndFailureTexts) {
  struct Case {
    const char* what;
    Json rule;
    std::optional<std::string> body;  // success
    std::string error;                // otherwise
  };
  // The reason phrase follows from the status code, and a code without a known one gets a fixed
  // filler. A body that breaks off counts as empty: a success stays a success with "", and a
  // failure keeps its status line. Bytes that are not UTF-8 show up as the replacement character
  // U+FFFD.
  const Case cases[] = {
      {"404", {{"status", 404}, {"body", "no such thing"}}, std::nullopt, "Supabase HTTP 404 Not Found: no such thing"},
      {"409", {{"status", 409}, {"body", R"({"code":"23505"})"}}, std::nullopt,
       R"(Supabase HTTP 409 Conflict: {"code":"23505"})"},
      {"503", {{"status", 503}, {"body", ""}}, std::nullopt, "Supabase HTTP 503 Service Unavailable: "},
      {"unknown code", {{"status", 599}, {"body", "x"}}, std::nullopt, "Supabase HTTP 599 <unknown status code>: x"},
      {"2xx answers the body", {{"status", 200}, {"body", "[1]"}}, "[1]", ""},
      {"2xx without a phrase", {{"status", 299}, {"body", "ok"}}, "ok", ""},
      {"redirect not followed",
       {{"redirect", {{"status", 302}, {"location", "/r/0"}}}},
       std::nullopt,
       "Supabase HTTP 302 Found: "},
      {"truncated 2xx body", {{"status", 200}, {"body", "[{\"a\""}, {"truncate", 50}}, "", ""},
      {"truncated 500 body", {{"status", 500}, {"body", "partial"}, {"truncate", 50}}, std::nullopt,
       "Supabase HTTP 500 Internal Server Error: "},
      {"invalid UTF-8 body", {{"status", 400}, {"bodyBase64", "/w=="}}, std::nullopt, "Supabase HTTP 400 Bad Request: \xef\xbf\xbd"},
  };
  for (const auto& c : cases) {
    // The table is const, so the rule is copied before the path is added to it.
    Json rule = c.rule;
    rule["path"] = "/rest/v1/tessary_data_vault";
    stand_in_->set_rules(Json::array({rule}));
    // The log keeps growing over the cases, so the check is on the difference. A followed redirect
    // or a retry would make it more than one.
    const std::size_t before = stand_in_->requests().size();
    auto body = supabase_rest_request(settings, "tessary_data_vault?select=kind");
    if (c.body) {
      ASSERT_TRUE(body.ok()) << c.what << ": " << body.error();
      EXPECT_EQ(body.value(), *c.body) << c.what;
    } else {
      ASSERT_FALSE(body.ok()) << c.what;
      EXPECT_EQ(body.error(), c.error) << c.what;
    }
    EXPECT_EQ(stand_in_->requests().size(), before + 1) << c.what << ": exactly one request, never retried";
  }
}

TEST_F(SupabaseRest, WrongKeyAnswersTheStatusWithoutTheKey) {
  settings.key = "not-the-projects-key";
  auto body = supabase_rest_request(settings, "tessary_data_vault?select=kind");
  ASSERT_FALSE(body.ok());
  // rfind with position 0 matches just at the start, so this is a prefix test. The rest of the
  // text is the server's own body.
  EXPECT_EQ(body.error().rfind("Supabase HTTP 401 Unauthorized: ", 0), 0u) << body.error();
  EXPECT_EQ(body.error().find("not-the-projects-key"), std::string::npos);
}

TEST_F(SupabaseRest, RequestFailures) {
  struct Case {
    const char* what;
    std::string url;
    std::string key;
    bool trusted;
    std::string expected_cause_part;
  };
  // The untrusted case has to stay last, because the loop does not restore the store after
  // emptying it.
  const Case cases[] = {
      // The key would split the request: refused before anything is sent.
      {"header injection", stand_in_->url(), "key\r\nX-Injected: 1", true,
       "a header value that is not allowed (header apikey)"},
      {"nothing listens", "https://127.0.0.1:9", stand_in_->anon_key(), true, "127.0.0.1"},
      {"untrusted certificate", stand_in_->url(), stand_in_->anon_key(), false, "certificate"},
  };
  for (const auto& c : cases) {
    if (!c.trusted) EnvStore::instance().clear_for_tests();
    const std::size_t before = stand_in_->requests().size();
    // Address and key are passed directly, so emptying the store does not change where the request
    // goes.
    auto body = supabase_rest_request(SupabaseSettings{c.url, c.key}, "tessary_data_vault?select=kind");
    ASSERT_FALSE(body.ok()) << c.what;
    EXPECT_EQ(body.error().rfind("Supabase request failed: ", 0), 0u) << c.what << ": " << body.error();
    EXPECT_NE(body.error().find(c.expected_cause_part), std::string::npos) << c.what << ": " << body.error();
    EXPECT_EQ(body.error().find(c.key), std::string::npos) << c.what;
    // A refused certificate ends the connection during the TLS handshake, before an HTTP request
    // exists that could be logged.
    EXPECT_EQ(stand_in_->requests().size(), before) << c.what << ": nothing reached the server";
  }
}

TEST_F(SupabaseRest, TimeOutIsARequestFailure) {
  stand_in_->set_rules(Json::array({{{"path", "/rest/v1/tessary_data_vault"}, {"delayMs", 10000}}}));
  auto session = SupabaseSession::open(settings);
  ASSERT_TRUE(session.ok());
  SupabaseRequest request = supabase_get("tessary_data_vault?select=kind");
  // 300 ms against a delay of 10 s leaves a wide margin on a slow machine, and the test still ends
  // quickly.
  request.timeout = std::chrono::milliseconds(300);
  auto response = session.value().send_expecting_success(request, supabase_read_error_texts());
  ASSERT_FALSE(response.ok());
  // Running out of time gives the request text and not the HTTP one, since no status arrived.
  EXPECT_EQ(response.error().rfind("Supabase request failed: ", 0), 0u) << response.error();
  EXPECT_NE(response.error().find("timed out"), std::string::npos) << response.error();
}

}  // namespace
}  // namespace tessary
