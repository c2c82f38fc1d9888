/*
 * Checks how version.json is fetched, judged and handed back as text, first through the fetch
 * function and then through the command built on it. Each test gives the local site its rules
 * before the call, then compares the result or the recorded requests. The request log grows
 * through a test, so checks on its size or first entry depend on call order. The fetch function
 * follows a redirect to another https host, while the command accepts only addresses on the update
 * site.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/update_fixture.h"
#include "update/manifest_fetch.h"

namespace tessary {
namespace {

using testing::error_envelope;
using testing::ok_envelope;

// The two raw literals join into one JSON object without a line break. The fetch requires version
// and downloadUrl; it hands on the sha256 text without checking its form.
const std::string kManifest =
    R"({"version":"1.3.5","downloadUrl":"https://www.tessary-updates.example/downloads/Tessary-Demo.exe",)"
    R"("sha256":"PLACEHOLDER","mandatory":false,"message":"Update to 1.3.5"})";
const std::string kBom = "\xEF\xBB\xBF";

class UpdateManifest : public testing::UpdateSiteFixture {
 protected:
  std::string manifest_url() const { return site().origin() + "/version.json"; }
};

TEST_F(UpdateManifest, AnswersTheTextAsReceivedWithoutLeadingByteOrderMarks) {
  struct Case {
    std::string served;
    std::string content_type;
    std::string answered;
  };
  // The odd spacing makes a parse followed by a dump visible, since that would lose the blanks and
  // the final newline.
  const std::string spaced = "  {\n  \"downloadUrl\" : \"x\",\n  \"version\" : \"2\"\n}\n";
  const Case cases[] = {
      {kManifest, "application/json", kManifest},
      {kBom + kManifest, "application/json", kManifest},
      {kBom + kBom + kBom + kManifest, "application/json", kManifest},
      {spaced, "text/plain", spaced},  // not re-serialised, whatever the content type
      {kManifest + std::string(1024 * 1024 - kManifest.size(), ' '), "application/json",
       kManifest + std::string(1024 * 1024 - kManifest.size(), ' ')},  // exactly 1 MiB
  };
  for (const auto& c : cases) {
    site().set_rules(Json::array({file_rule("/version.json", c.served, {{"headers", {{"Content-Type", c.content_type}}}})}));
    // The rule names the path alone, so the query does not stop it from matching, yet the query
    // must still reach the site.
    auto text = fetch_remote_version_json_blocking(manifest_url() + "?t=1700000000000");
    ASSERT_TRUE(text.ok()) << text.error();
    EXPECT_EQ(text.value(), c.answered);
  }
  const Json last = requests().back();
  EXPECT_EQ(last["method"], "GET");
  EXPECT_EQ(last["target"], "/version.json?t=1700000000000");
  EXPECT_EQ(testing::UpdateSiteStandIn::header(last, "Cache-Control"), "no-cache");
}

TEST_F(UpdateManifest, FailureTexts) {
  struct Case {
    const char* what;
    Json rule;
    std::string error_prefix;  // the whole text when `exact`
    bool exact;
  };
  // The start of each text tells which stage gave up. The 404 row carries a valid manifest, so the
  // status must be judged before the body. A body broken off gives the read error, not the JSON
  // one, so a partial text is not parsed. The array is refused despite the good object inside it.
  // The row over the limit is 1,048,577 bytes, one more than the largest accepted, and only its
  // added spaces make it too long.
  const Case cases[] = {
      {"404", {{"path", "/version.json"}, {"status", 404}, {"body", kManifest}}, "Update check HTTP 404 Not Found", true},
      {"503", {{"path", "/version.json"}, {"status", 503}}, "Update check HTTP 503 Service Unavailable", true},
      {"not JSON", {{"path", "/version.json"}, {"body", "<html>maintenance</html>"}}, "Invalid version.json: ", false},
      {"empty body", {{"path", "/version.json"}, {"body", ""}}, "Invalid version.json: ", false},
      {"a BOM only", {{"path", "/version.json"}, {"body", kBom}}, "Invalid version.json: ", false},
      {"empty version", {{"path", "/version.json"}, {"body", R"({"version":"","downloadUrl":"x"})"}},
       "version.json missing version or downloadUrl", true},
      {"no downloadUrl", {{"path", "/version.json"}, {"body", R"({"version":"1.3.5"})"}},
       "version.json missing version or downloadUrl", true},
      {"number version", {{"path", "/version.json"}, {"body", R"({"version":135,"downloadUrl":"x"})"}},
       "version.json missing version or downloadUrl", true},
      {"array", {{"path", "/version.json"}, {"body", R"([{"version":"1","downloadUrl":"x"}])"}},
       "version.json missing version or downloadUrl", true},
      {"broken off", {{"path", "/version.json"}, {"body", kManifest}, {"truncate", 50}}, "Failed to read version.json: ",
       false},
      {"over 1 MiB", file_rule("/version.json", kManifest + std::string(1024 * 1024 + 1 - kManifest.size(), ' ')),
       "Failed to read version.json: ", false},
      {"six redirects", {{"path", "/never"}}, "Update check failed: ", false},
  };
  for (const auto& c : cases) {
    site().set_rules(Json::array({c.rule}));
    // The name is a const char*, so it is wrapped in a string to compare the text and not the
    // pointer.
    const std::string url = std::string(c.what) == "six redirects" ? site().origin() + "/r/6/version.json" : manifest_url();
    auto text = fetch_remote_version_json_blocking(url);
    ASSERT_FALSE(text.ok()) << c.what;
    if (c.exact) {
      EXPECT_EQ(text.error(), c.error_prefix) << c.what;
    } else {
      EXPECT_EQ(text.error().substr(0, c.error_prefix.size()), c.error_prefix) << c.what << ": " << text.error();
    }
  }
}

TEST_F(UpdateManifest, RedirectsUpToFiveOverHttpsOnly) {
  site().set_rules(Json::array({{{"path", "/version.json"}, {"body", kManifest}},
                                {{"path", "/to-http"}, {"redirect", {{"location", site().http_origin() + "/version.json"}}}},
                                {{"path", "/to-other-host"},
                                 {"redirect", {{"location", "https://127.0.0.1:" + std::to_string(site().port()) + "/version.json"}}}}}));
  // Five redirects pass here and six fail in FailureTexts, which fixes the limit from both sides.
  auto five = fetch_remote_version_json_blocking(site().origin() + "/r/5/version.json");
  ASSERT_TRUE(five.ok()) << five.error();
  EXPECT_EQ(five.value(), kManifest);

  // The manifest may come from another https host; never over plain http.
  auto other = fetch_remote_version_json_blocking(site().origin() + "/to-other-host");
  EXPECT_TRUE(other.ok()) << other.error();

  auto plain = fetch_remote_version_json_blocking(site().origin() + "/to-http");
  ASSERT_FALSE(plain.ok());
  EXPECT_EQ(plain.error().substr(0, 21), "Update check failed: ") << plain.error();
  // A recorded request with another scheme would show that the redirect was followed before the
  // error came.
  for (const auto& r : requests()) EXPECT_EQ(r["scheme"], "https") << r.dump();
}

TEST_F(UpdateManifest, WholeRequestTimeOut) {
  // The answer is held back for 5000 ms against a limit of 500 ms, so the limit has to cover the
  // wait for the answer, not just the connecting.
  site().set_rules(Json::array({{{"path", "/version.json"}, {"body", kManifest}, {"delayMs", 5000}}}));
  auto text = fetch_remote_version_json_blocking(manifest_url(), std::chrono::milliseconds(500));
  ASSERT_FALSE(text.ok());
  EXPECT_EQ(text.error().substr(0, 21), "Update check failed: ") << text.error();
}

TEST_F(UpdateManifest, CommandChecksTheAddressBeforeAnyRequest) {
  site().set_rules(Json::array({{{"path", "/version.json"}, {"body", kManifest}}}));
  const std::string host = site().host();
  const std::string refused[] = {
      "https://www." + host + ".evil/version.json",
      "http://www." + host + "/version.json",
      "ftp://www." + host + "/version.json",
      "https://www." + host,
      "https://127.0.0.1:" + std::to_string(site().port()) + "/version.json",
      "",
      " \t ",
  };
  for (const auto& url : refused) {
    EXPECT_EQ(call("fetch_remote_version_json", {{"url", url}}), error_envelope("Update URL must be on " + host)) << url;
  }
  // An empty log proves that the refusals came before any network use. It has to be read before
  // the accepted calls, which add to it.
  EXPECT_TRUE(requests().empty());

  // Unicode white space around the address is trimmed; the answer is the manifest's text.
  EXPECT_EQ(call("fetch_remote_version_json", {{"url", "\u00a0 https://" + host + "/version.json?t=5 \n"}}),
            ok_envelope(kManifest));
  EXPECT_EQ(call("fetch_remote_version_json", {{"url", manifest_url()}}), ok_envelope(kManifest));
  EXPECT_EQ(requests().size(), 2u);
  EXPECT_EQ(requests().front()["target"], "/version.json?t=5");

  site().set_rules(Json::array({{{"path", "/version.json"}, {"status", 404}}}));
  EXPECT_EQ(call("fetch_remote_version_json", {{"url", manifest_url()}}), error_envelope("Update check HTTP 404 Not Found"));
  // Unlike download_and_run_installer, asking for the manifest must not make the program exit,
  // whether the fetch succeeds or fails.
  EXPECT_TRUE(exit_codes.empty());
}

}  // namespace
}  // namespace tessary
