/*
 * Checks how the cloud settings are found and validated, and how the two status queries built on
 * them answer. Values come from EnvStore overrides or from a .env file in the resources folder,
 * and the fixture isolates both by clearing the store and working in a temporary folder. The tests
 * go from the loader to the status functions, their JSON, and last the commands the page calls.
 * Store and current folder belong to the whole process, so these tests cannot run in parallel
 * threads and must put both back.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>

#include "app/app_services.h"
#include "cloud/cloud_status.h"
#include "cloud/supabase_settings.h"
#include "commands/command_list.h"
#include "platform/env_store.h"
#include "support/response_capture.h"

namespace tessary {
namespace {

namespace fs = std::filesystem;
using testing::ResponseCapture;

// The one message for a missing, malformed or placeholder setting; the caller is not told which of
// them was wrong.
const std::string kNotConfigured =
    "Cloud sync not configured. Add SUPABASE_URL and SUPABASE_ANON_KEY to .env (see DEVELOPER-CLOUD-SETUP.txt).";

// An empty settings store and a private current folder, so no .env file of the machine running
// the tests is found by the upward look-up.
class CloudSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnvStore::instance().clear_for_tests();
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/tessary-cloud-settings-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    fs::create_directories(root_ / "work");
    fs::create_directories(root_ / "resources");
    // Has to be read before the change of folder, or TearDown would have nothing to return to.
    previous_folder_ = fs::current_path();
    // "resources" lies beside "work" and not above it, so an upward look-up from here does not
    // meet its .env file. That file is reached through the folder passed to the functions.
    fs::current_path(root_ / "work");
  }

  void TearDown() override {
    // Leaves the temporary folder before it is deleted, so the process does not stay in a folder
    // that no longer exists.
    fs::current_path(previous_folder_);
    std::error_code ec;
    // The form with an error code does not throw when deleting fails, so the store is still
    // cleared afterwards.
    fs::remove_all(root_, ec);
    EnvStore::instance().clear_for_tests();
  }

  // No value leaves the key unset, which is not the same as an empty string: an unset anon key
  // lets the service key step in, an empty one does not.
  static void set(const char* key, const std::optional<std::string>& value) {
    if (value) EnvStore::instance().set_override(key, *value);
  }

  // The stream is a temporary that closes at the end of the statement, so the text is on disk when
  // this returns. Earlier contents are replaced.
  void write_env_file(const std::string& text) { std::ofstream(root_ / "resources" / ".env") << text; }
  fs::path resources() const { return root_ / "resources"; }

  fs::path root_;
  fs::path previous_folder_;
};

TEST_F(CloudSettingsTest, ValidationTable) {
  using Opt = std::optional<std::string>;
  struct Case {
    const char* what;
    Opt url, anon, service;
    // Expected {url, key}; nothing means not configured.
    std::optional<std::pair<std::string, std::string>> settings;
  };
  const Case cases[] = {
      {"plain", "https://p.supabase.co", "anon", std::nullopt, {{"https://p.supabase.co", "anon"}}},
      {"trailing slashes and blanks", " https://p.supabase.co/// \t", " anon ", std::nullopt,
       {{"https://p.supabase.co", "anon"}}},
      {"unicode white space", "\u00a0https://p.supabase.co/\u3000", "\u2003anon\u0085", std::nullopt,
       {{"https://p.supabase.co", "anon"}}},
      {"inner blanks of the key stay", "https://p.co", " a b ", std::nullopt, {{"https://p.co", "a b"}}},
      {"only the prefix and the length count", "https://", "anon", std::nullopt, {{"https://", "anon"}}},
      {"service key when the anon key is not set at all", "https://p.co", std::nullopt, " svc ", {{"https://p.co", "svc"}}},
      {"the anon key wins over the service key", "https://p.co", "anon", "svc", {{"https://p.co", "anon"}}},
      {"an anon key that is not UTF-8 reads as unset", "https://p.co", "\xff\xfe", "svc", {{"https://p.co", "svc"}}},
      {"blank anon key does not fall back", "https://p.co", "  ", "svc", std::nullopt},
      {"empty anon key does not fall back", "https://p.co", "", "svc", std::nullopt},
      {"no key", "https://p.co", std::nullopt, std::nullopt, std::nullopt},
      {"no url", std::nullopt, "anon", std::nullopt, std::nullopt},
      {"http", "http://p.supabase.co", "anon", std::nullopt, std::nullopt},
      {"prefix case matters", "HTTPS://p.supabase.co", "anon", std::nullopt, std::nullopt},
      {"too short", "https:/", "anon", std::nullopt, std::nullopt},
      {"slashes after a bare prefix", "https:///", "anon", std::nullopt, {{"https://", "anon"}}},
      {"url placeholder", "https://YOUR_PROJECT.supabase.co", "anon", std::nullopt, std::nullopt},
      {"key placeholder", "https://p.co", "YOUR_ANON_KEY", std::nullopt, std::nullopt},
      {"placeholder inside the key", "https://p.co", "abcYOUR_def", std::nullopt, std::nullopt},
      {"service key placeholder", "https://p.co", std::nullopt, "YOUR_SERVICE_ROLE_KEY", std::nullopt},
      {"url that is not UTF-8", "https://p.co/\xff", "anon", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    // Without this, a key set by the previous case would still be there for a case that leaves it
    // out.
    EnvStore::instance().clear_for_tests();
    set("SUPABASE_URL", c.url);
    set("SUPABASE_ANON_KEY", c.anon);
    set("SUPABASE_SERVICE_ROLE_KEY", c.service);
    auto settings = load_supabase_settings(resources());
    if (c.settings) {
      ASSERT_TRUE(settings.ok()) << c.what;
      EXPECT_EQ(settings.value().url, c.settings->first) << c.what;
      EXPECT_EQ(settings.value().key, c.settings->second) << c.what;
    } else {
      ASSERT_FALSE(settings.ok()) << c.what;
      EXPECT_EQ(settings.error(), kNotConfigured) << c.what;
    }
  }
}

// The first call fails before the file exists. If that failure were remembered, the second call
// would miss settings the user has just added.
TEST_F(CloudSettingsTest, ReadsTheSettingsFilesAgainOnEveryCall) {
  EXPECT_FALSE(load_supabase_settings(resources()).ok());
  write_env_file("SUPABASE_URL=https://school.supabase.co/\nSUPABASE_ANON_KEY=from-file\n");
  auto settings = load_supabase_settings(resources());
  ASSERT_TRUE(settings.ok());
  EXPECT_EQ(settings.value().url, "https://school.supabase.co");
  EXPECT_EQ(settings.value().key, "from-file");
}

TEST_F(CloudSettingsTest, SyncStatusNeverFailsAndMakesNoRequest) {
  auto status = supabase_sync_status(resources());
  EXPECT_FALSE(status.configured);
  EXPECT_EQ(status.message, kNotConfigured);

  // An address where nothing listens: the status still says connected.
  write_env_file("SUPABASE_URL=https://127.0.0.1:9\nSUPABASE_ANON_KEY=k\n");
  // Configured means that the settings are valid, not that the server can be reached. A one-letter
  // key is enough.
  status = supabase_sync_status(resources());
  EXPECT_TRUE(status.configured);
  // Just the opening is fixed here; the wording after the dash may change without breaking the
  // test.
  EXPECT_EQ(status.message.rfind("Cloud: Connected \u2014 ", 0), 0u) << status.message;
}

// The length is counted in bytes after trimming: "  1234567  " is 11 bytes but leaves 7, so it is
// refused. Four accented letters of two bytes each make 8 and pass, three make 6 and do not.
TEST_F(CloudSettingsTest, EncryptionKeyNeedsEightBytesAfterTrimming) {
  struct Case {
    std::optional<std::string> value;
    std::string json;
  };
  const Case cases[] = {
      {std::nullopt, R"({"configured":false,"key":null})"},
      {"", R"({"configured":false,"key":null})"},
      {" \t\n ", R"({"configured":false,"key":null})"},
      {"1234567", R"({"configured":false,"key":null})"},
      {"  1234567  ", R"({"configured":false,"key":null})"},
      {"  12345678  ", R"({"configured":true,"key":"12345678"})"},
      {"\u00e9\u00e9\u00e9\u00e9", "{\"configured\":true,\"key\":\"\u00e9\u00e9\u00e9\u00e9\"}"},  // 8 bytes
      {"\u00e9\u00e9\u00e9", R"({"configured":false,"key":null})"},                                // 6 bytes
      {"\xff\xff\xff\xff\xff\xff\xff\xff", R"({"configured":false,"key":null})"},  // not UTF-8: unset
  };
  for (const auto& c : cases) {
    EnvStore::instance().clear_for_tests();
    set("CLOUD_ENCRYPTION_KEY", c.value);
    // Comparing the JSON text checks two things at once: a refused key appears as null instead of
    // being left out, and non-ASCII letters are written unescaped.
    EXPECT_EQ(dump_json(serialize_cloud_encryption_status(cloud_encryption_status(resources()))), c.json)
        << c.value.value_or("<unset>");
  }
}

TEST_F(CloudSettingsTest, EncryptionKeyAddedToAFileIsSeenOnTheNextQuery) {
  EXPECT_FALSE(cloud_encryption_status(resources()).configured);
  // The blanks around the value must not become part of the key, or the same passphrase typed
  // without them would be a different key.
  write_env_file("CLOUD_ENCRYPTION_KEY= school-passphrase \n");
  auto status = cloud_encryption_status(resources());
  EXPECT_TRUE(status.configured);
  EXPECT_EQ(status.key, "school-passphrase");
}

// Needs no fixture, since the status objects are built by hand. The text comparison fixes the
// member order, the escaping of quotes, and null for a missing key.
TEST(CloudStatusJson, MembersInOrder) {
  EXPECT_EQ(dump_json(serialize_supabase_sync_status({true, "Cloud: Connected \u2014 x"})),
            "{\"configured\":true,\"message\":\"Cloud: Connected \u2014 x\"}");
  EXPECT_EQ(dump_json(serialize_supabase_sync_status({false, kNotConfigured})),
            "{\"configured\":false,\"message\":\"" + kNotConfigured + "\"}");
  EXPECT_EQ(dump_json(serialize_cloud_encryption_status({true, "k\"ey"})), R"({"configured":true,"key":"k\"ey"})");
  EXPECT_EQ(dump_json(serialize_cloud_encryption_status({false, std::nullopt})), R"({"configured":false,"key":null})");
}

// The page's view: the two commands answer inline, and the Supabase key is not in either answer.
TEST_F(CloudSettingsTest, CommandsAnswerThePageWithoutTheSupabaseKey) {
  set("SUPABASE_URL", "https://p.supabase.co");
  set("SUPABASE_ANON_KEY", "secret-anon-key");
  set("CLOUD_ENCRYPTION_KEY", "passphrase-1");
  AppServices app;
  for (const char* cmd : {"supabase_sync_status", "get_cloud_encryption_status"}) {
    auto spec = std::find_if(command_table().begin(), command_table().end(),
                             [&](const CommandSpec& s) { return s.name == cmd; });
    ASSERT_NE(spec, command_table().end()) << cmd;
    // Inline mode and the empty argument list are part of what is promised to the page, so
    // changing either in the table fails here.
    EXPECT_EQ(spec->mode, RunMode::Inline) << cmd;
    EXPECT_TRUE(spec->args.empty()) << cmd;
    // A new capture for each command, so an answer cannot be taken for that of the command before
    // it.
    ResponseCapture capture;
    ASSERT_TRUE(dispatch_invoke_command(Request{cmd, Json::object(), capture.responder()}, app)) << cmd;
    Json envelope = capture.wait();
    // The default of false turns a missing "ok" member into a failed check instead of an
    // exception.
    ASSERT_EQ(envelope.value("ok", false), true) << cmd;
    // The whole envelope is searched as text, so the key would be found in whatever member it
    // turned up.
    EXPECT_EQ(dump_json(envelope).find("secret-anon-key"), std::string::npos) << cmd;
  }
  ResponseCapture capture;
  dispatch_invoke_command(Request{"get_cloud_encryption_status", Json::object(), capture.responder()}, app);
  // Unlike the Supabase key, the encryption passphrase is meant to be in the answer, as "key".
  EXPECT_EQ(dump_json(capture.wait()["value"]), R"({"configured":true,"key":"passphrase-1"})");
}

}  // namespace
}  // namespace tessary
