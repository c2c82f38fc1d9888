#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/cloud_command_fixture.h"

namespace tessary {
namespace {

using testing::CloudCommandTest;
using testing::error_envelope;
using testing::kNotConfiguredText;
using testing::ok_envelope;

class VaultCommands : public CloudCommandTest {
 protected:
  // Passes all four arguments as strings, so a test that needs a missing key or a wrong type has
  // to use call() directly.
  Json upsert(const std::string& code, const std::string& kind, const std::string& ciphertext,
              const std::string& format = "tessary.bak.v1") {
    return call("supabase_upsert_vault",
                {{"schoolCode", code}, {"kind", kind}, {"ciphertext", ciphertext}, {"format", format}});
  }
  Json fetch(const std::string& code, const std::string& kind) {
    return call("supabase_fetch_vault", {{"schoolCode", code}, {"kind", kind}});
  }
};

// The arguments here would also fail the required and kind checks, so getting the not-configured
// text shows which check wins.
TEST_F(VaultCommands, NotConfiguredComesBeforeEveryOtherCheck) {
  unconfigure();
  const std::size_t before = request_count();
  EXPECT_EQ(upsert("", "", "", ""), error_envelope(kNotConfiguredText));
  EXPECT_EQ(upsert("S1", "Full_Backup", "abc"), error_envelope(kNotConfiguredText));
  EXPECT_EQ(fetch("", ""), error_envelope(kNotConfiguredText));
  EXPECT_EQ(request_count(), before);
}

TEST_F(VaultCommands, UpsertChecksItsArgumentsBeforeSending) {
  struct Case {
    const char* what;
    // Holds the whole argument object rather than single strings, which lets a case leave out a
    // key or give a number.
    Json args;
    std::string error;
  };
  const std::string required = "school_code, kind, and ciphertext are required";
  const std::string bad_kind = "kind must be full_backup or settings_snapshot";
  // Apart from the missing-format case, format is present but blank. A blank format is accepted,
  // so the expected error can only come from the field under test.
  const Case cases[] = {
      {"blank code", {{"schoolCode", " \t"}, {"kind", "full_backup"}, {"ciphertext", "x"}, {"format", ""}}, required},
      {"blank kind", {{"schoolCode", "S1"}, {"kind", "\u3000"}, {"ciphertext", "x"}, {"format", ""}}, required},
      // The required check comes before the kind check.
      {"blank ciphertext, bad kind", {{"schoolCode", "S1"}, {"kind", "nope"}, {"ciphertext", "\n"}, {"format", ""}},
       required},
      {"kind in other case", {{"schoolCode", "S1"}, {"kind", "Full_Backup"}, {"ciphertext", "x"}, {"format", ""}},
       bad_kind},
      {"unknown kind", {{"schoolCode", "S1"}, {"kind", "full"}, {"ciphertext", "x"}, {"format", ""}}, bad_kind},
      // The bridge refuses a missing or mistyped argument before the body runs.
      {"missing format", {{"schoolCode", "S1"}, {"kind", "full_backup"}, {"ciphertext", "x"}},
       "invalid args `format` for command `supabase_upsert_vault`: command supabase_upsert_vault missing required "
       "key format"},
      {"numeric code", {{"schoolCode", 12}, {"kind", "full_backup"}, {"ciphertext", "x"}, {"format", ""}},
       "invalid args `schoolCode` for command `supabase_upsert_vault`: invalid type: integer, expected a string"},
  };
  for (const auto& c : cases) {
    // Taken again for each case, so a stray request is reported against the case that caused it.
    const std::size_t before = request_count();
    EXPECT_EQ(call("supabase_upsert_vault", c.args), error_envelope(c.error)) << c.what;
    EXPECT_EQ(request_count(), before) << c.what << ": nothing sent";
  }
}

TEST_F(VaultCommands, UpsertSendsTheTrimmedRowAndFetchReadsItBack) {
  const std::size_t before = request_count();
  // " full_backup " is accepted and sent trimmed; a blank format becomes the envelope tag;
  // byte_length counts the UTF-8 bytes of the trimmed text.
  ASSERT_EQ(upsert("  S\u00e9 1 ", " full_backup ", "\n  ab\u00e9cd \n", "  "), ok_envelope("ok"));
  // Only requests recorded after the count was taken are returned, so the size check below also
  // proves that one upload makes one request.
  auto sent = requests_since(before);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["method"], "POST");
  EXPECT_EQ(sent[0]["target"], "/rest/v1/tessary_data_vault?on_conflict=school_code,kind");
  EXPECT_EQ(own_headers(sent[0]), expected_headers("resolution=merge-duplicates,return=minimal"));
  // The recorded body is text. Parsing it before comparing keeps spacing and the spelling of
  // escapes from mattering.
  Json body = Json::parse(sent[0]["body"].get<std::string>());
  EXPECT_EQ(body, Json::parse(R"({"school_code":"S\u00e9 1","kind":"full_backup","ciphertext":"ab\u00e9cd",)"
                              R"("format":"tessary.bak.v1","byte_length":6})"));

  // A second upload of the same school and kind replaces the row.
  ASSERT_EQ(upsert("S\u00e9 1", "full_backup", "second", "custom.v2"), ok_envelope("ok"));

  // A fresh count leaves the two uploads above out of the requests examined for the fetch.
  const std::size_t before_fetch = request_count();
  Json fetched = fetch(" S\u00e9 1 ", "");  // a blank kind reads the full backup
  ASSERT_EQ(fetched["ok"], true) << fetched.dump();
  auto read = requests_since(before_fetch);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0]["method"], "GET");
  // The code is trimmed first and then percent-encoded byte by byte: é becomes %C3%A9 and the
  // inner space %20.
  EXPECT_EQ(read[0]["target"],
            "/rest/v1/tessary_data_vault?school_code=eq.S%C3%A9%201&kind=eq.full_backup"
            "&select=school_code,kind,ciphertext,format,updated_at,byte_length&limit=1");
  EXPECT_EQ(own_headers(read[0]), expected_headers("return=representation"));
  const Json& row = fetched["value"];
  EXPECT_EQ(row["school_code"], "S\u00e9 1");
  EXPECT_EQ(row["kind"], "full_backup");
  EXPECT_EQ(row["ciphertext"], "second");
  EXPECT_EQ(row["format"], "custom.v2");
  // The word second is six bytes long, the same length as the first upload, so it is the
  // ciphertext and format checks that show the replacement.
  EXPECT_EQ(row["byte_length"], 6);
  EXPECT_TRUE(row["updated_at"].is_string());

  // Another kind, or another school, has no row: null.
  EXPECT_EQ(fetch("S\u00e9 1", "settings_snapshot"), ok_envelope(nullptr));
  // A missing row is a success with a null value, not an error, so callers must test the value as
  // well as ok.
  EXPECT_EQ(fetch("nobody", "full_backup"), ok_envelope(nullptr));
}

TEST_F(VaultCommands, FetchTextsAndBlankCode) {
  EXPECT_EQ(fetch(" ", "full_backup"), error_envelope("school_code required"));

  struct Case {
    const char* what;
    Json rule;
    // Decides the branch taken in the loop: a value means the fetch must succeed with exactly
    // that, and nullopt means it must fail with error_prefix.
    std::optional<Json> value;    // answered
    std::string error_prefix;     // otherwise
  };
  const Case cases[] = {
      {"object instead of array", {{"status", 200}, {"body", R"({"school_code":"S1"})"}}, std::nullopt,
       "Invalid vault JSON: expected a JSON array"},
      {"not JSON", {{"status", 200}, {"body", "[{"}}, std::nullopt, "Invalid vault JSON: "},
      {"first element as it came", {{"status", 200}, {"body", R"([{"z":1,"a":[true]},{"b":2}])"}},
       Json::parse(R"({"z":1,"a":[true]})"), ""},
      {"server error passes through", {{"status", 500}, {"body", "boom"}}, std::nullopt,
       "Supabase HTTP 500 Internal Server Error: boom"},
  };
  for (const auto& c : cases) {
    // The table is const, so the rule is copied before the shared path is added.
    Json rule = c.rule;
    rule["path"] = "/rest/v1/tessary_data_vault";
    stand_in_->set_rules(Json::array({rule}));
    Json answer = fetch("S1", "full_backup");
    if (c.value) {
      EXPECT_EQ(answer, ok_envelope(*c.value)) << c.what;
    } else {
      // Stops here if the fetch succeeded, because the next line reads error as a string.
      ASSERT_EQ(answer["ok"], false) << c.what;
      // Searching backwards from position 0 can match only at the start, so a result of 0 means
      // the text begins with the prefix. Only the prefix is compared, which leaves the JSON
      // parser's own wording free to vary.
      EXPECT_EQ(answer["error"].get<std::string>().rfind(c.error_prefix, 0), 0u) << c.what << ": " << answer.dump();
    }
  }
  stand_in_->set_rules(Json::array());
}

TEST_F(VaultCommands, UpsertFailureTexts) {
  struct Case {
    const char* what;
    Json rule;
    // The complete text, compared for equality. A body that breaks off contributes nothing after
    // the colon, not even the part that arrived.
    std::string error;
  };
  const Case cases[] = {
      {"conflict", {{"status", 409}, {"body", R"({"code":"23505"})"}},
       R"(Supabase vault upsert HTTP 409 Conflict: {"code":"23505"})"},
      {"unavailable, empty body", {{"status", 503}, {"body", ""}}, "Supabase vault upsert HTTP 503 Service Unavailable: "},
      {"unreadable body", {{"status", 500}, {"body", "part"}, {"truncate", 40}},
       "Supabase vault upsert HTTP 500 Internal Server Error: "},
      {"redirect not followed", {{"redirect", {{"status", 302}, {"location", "/r/0"}}}},
       "Supabase vault upsert HTTP 302 Found: "},
  };
  for (const auto& c : cases) {
    Json rule = c.rule;
    rule["path"] = "/rest/v1/tessary_data_vault";
    stand_in_->set_rules(Json::array({rule}));
    const std::size_t before = request_count();
    // Exact equality also proves that the uploaded ciphertext does not appear in the error.
    EXPECT_EQ(upsert("S1", "full_backup", "secret-ciphertext"), error_envelope(c.error)) << c.what;
    // For the redirect case, a single request also shows that the new location was never asked
    // for.
    EXPECT_EQ(request_count(), before + 1) << c.what << ": one request, no retry";
  }
  stand_in_->set_rules(Json::array());
}

TEST_F(VaultCommands, CloudDownOrSlow) {
  // Nothing listens on port 9.
  configure("https://127.0.0.1:9");
  Json up = upsert("S1", "full_backup", "secret-ciphertext");
  ASSERT_EQ(up["ok"], false);
  EXPECT_EQ(up["error"].get<std::string>().rfind("Supabase vault upsert failed: ", 0), 0u) << up.dump();
  // The connection error ends in variable text, so the absence of the ciphertext needs its own
  // check.
  EXPECT_EQ(up["error"].get<std::string>().find("secret-ciphertext"), std::string::npos);
  Json down = fetch("S1", "full_backup");
  ASSERT_EQ(down["ok"], false);
  EXPECT_EQ(down["error"].get<std::string>().rfind("Supabase request failed: ", 0), 0u) << down.dump();

  // A slow answer within the time-out is waited for.
  configure(stand_in_->url());
  stand_in_->set_rules(Json::array({{{"path", "/rest/v1/tessary_data_vault"}, {"delayMs", 1500}}}));
  EXPECT_EQ(upsert("S1", "full_backup", "slow"), ok_envelope("ok"));
  Json slow = fetch("S1", "full_backup");
  EXPECT_EQ(slow["value"]["ciphertext"], "slow") << slow.dump();
  stand_in_->set_rules(Json::array());
}

}  // namespace
}  // namespace tessary
