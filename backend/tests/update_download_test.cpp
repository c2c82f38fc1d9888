/*
 * Tests the download of an update installer from a local update site: what is accepted, where it
 * is saved, and what is left on disk after a failure. Most tests call the download function
 * directly with a chosen digest, version and limits; the last goes through the page's command and
 * its argument checks. Failure tests first put an older installer in the private folder, then
 * check that it is unchanged and alone there. Rules tell the site what to serve, and its request
 * log shows which addresses were asked.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "crypto/sha256.h"
#include "support/backup_fixture.h"
#include "support/update_fixture.h"
#include "update/installer_download.h"

namespace tessary {
namespace {

using testing::error_envelope;
namespace fs = std::filesystem;

// Gives the digest as the hash class prints it, which is the form a successful download reports
// back. Failing hash calls are recorded as test failures here.
std::string sha256_hex(const std::string& bytes) {
  auto hash = Sha256::create();
  EXPECT_TRUE(hash.ok());
  EXPECT_TRUE(hash.value().update(bytes).ok());
  return hash.value().hex_digest().value();
}

// Bytes that are not all alike, so a shifted or shortened copy has another digest.
std::string installer_bytes(std::size_t size) {
  std::string bytes(size, '\0');
  // The i / 251 term breaks the repeat that i * 131 alone would have every 256 bytes: byte 0 is 0,
  // while byte 256 is 0 + 1 = 1. A shorter result is a prefix of a longer one, so sizes 80000 and
  // 80001 differ only by the last byte.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 251) & 0xFF);
  return bytes;
}

class UpdateDownload : public testing::UpdateSiteFixture {
 protected:
  std::string url(const std::string& path) const { return site().origin() + path; }

  // Calls the download without the command around it, so neither trimming of arguments nor
  // launching comes into play. Default limits apply unless a test passes its own.
  Result<DownloadedInstaller> download(const std::string& path, const std::string& digest,
                                       const std::string& version = "1.3.5", InstallerDownloadLimits limits = {}) {
    return download_installer(url(path), site().host(), digest, version, limits);
  }

  // An earlier installer of the same name, which a failed download must leave alone.
  void place_earlier_installer() {
    // The folder is made before the download can make it, so its mode must be set by hand: with
    // the usual umask it would be open to group and others, and the download refuses such a
    // folder.
    fs::create_directories(temp);
    fs::permissions(temp, fs::perms::owner_all);
    write_bytes(earlier(), "earlier installer");
    // Read back after the write, so a later change means that someone else touched the file.
    earlier_mtime_ = fs::last_write_time(earlier());
  }
  fs::path earlier() const { return temp / "Tessary-Update-1.3.5.exe"; }
  // The listing catches a leftover partial file, the content an overwrite, and the time a rewrite
  // with equal bytes. Call place_earlier_installer() first, because it sets the time compared
  // here.
  void expect_only_the_earlier_installer(const std::string& what) {
    EXPECT_EQ(entries(temp), std::vector<std::string>{"Tessary-Update-1.3.5.exe"}) << what;
    EXPECT_EQ(read_bytes(earlier()), "earlier installer") << what;
    EXPECT_EQ(fs::last_write_time(earlier()), earlier_mtime_) << what;
  }

 private:
  fs::file_time_type earlier_mtime_;
};

TEST_F(UpdateDownload, SavesTheCheckedInstallerPrivately) {
  const std::string bytes = installer_bytes(70000);
  const std::string digest = sha256_hex(bytes);
  std::string upper = digest;
  // toupper is undefined for negative values other than EOF, and a plain char may be signed, hence
  // the cast.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  site().set_rules(Json::array({file_rule("/downloads/Tessary-Demo.exe", bytes)}));
  place_earlier_installer();

  // The expected digest may be in either case, but the result is in the computed lower-case form.
  // The second round replaces the file saved by the first.
  for (const std::string& expected : {digest, upper}) {
    auto saved = download("/downloads/Tessary-Demo.exe", expected);
    ASSERT_TRUE(saved.ok()) << saved.error();
    EXPECT_EQ(saved.value().path, earlier());  // replaces the earlier file of that version
    EXPECT_EQ(saved.value().sha256, digest);
    EXPECT_EQ(read_bytes(saved.value().path), bytes);
    struct stat st {};
    ASSERT_EQ(::stat(saved.value().path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);  // not executable until the launcher's checks
  }
  // No temporary name is left beside the finished file after two downloads.
  EXPECT_EQ(entries(temp), std::vector<std::string>{"Tessary-Update-1.3.5.exe"});
  EXPECT_EQ(testing::UpdateSiteStandIn::header(requests().back(), "Cache-Control"), "no-cache");

  // The version becomes part of a file name, so characters unfit for one turn into underscores:
  // the space, the two-byte é (one underscore, so it goes by character, not byte) and the slash.
  // The dots stay, and without a slash they cannot lead out of the folder.
  auto odd = download("/downloads/Tessary-Demo.exe", digest, "1 3\u00e9/..");
  ASSERT_TRUE(odd.ok()) << odd.error();
  EXPECT_EQ(odd.value().path, temp / "Tessary-Update-1_3__...exe");
}

TEST_F(UpdateDownload, SizeLimitsAreInclusive) {
  // The smallest accepted size and one byte less. The digest given for the short file is correct,
  // so its size alone is the reason for refusal.
  const std::string exact = installer_bytes(64000);
  const std::string short_by_one = installer_bytes(63999);
  site().set_rules(Json::array({file_rule("/exact.exe", exact), file_rule("/short.exe", short_by_one),
                                file_rule("/cap.exe", installer_bytes(100000))}));
  EXPECT_TRUE(download("/exact.exe", sha256_hex(exact)).ok());
  // The cap equals the file size exactly; a cap one byte below the size is refused in the failure
  // cases further down.
  EXPECT_TRUE(download("/cap.exe", sha256_hex(installer_bytes(100000)), "1.3.5", {std::chrono::seconds(60), 100000}).ok());
  auto small = download("/short.exe", sha256_hex(short_by_one));
  ASSERT_FALSE(small.ok());
  EXPECT_EQ(small.error(), "Download too small (63999 bytes) — not a valid installer");
}

TEST_F(UpdateDownload, RedirectsStayOnTheUpdateSiteOverHttps) {
  const std::string bytes = installer_bytes(65000);
  const std::string digest = sha256_hex(bytes);
  // The same server and port under another host name. A redirect there is refused for its host,
  // although the scheme is https.
  const std::string other_host = "https://127.0.0.1:" + std::to_string(site().port());
  site().set_rules(Json::array({
      file_rule("/downloads/Tessary-Demo.exe", bytes),
      {{"path", "/to-bare"}, {"redirect", {{"status", 301}, {"location", "https://" + site().host() + "/downloads/Tessary-Demo.exe"}}}},
      {{"path", "/to-http"}, {"redirect", {{"location", site().http_origin() + "/downloads/Tessary-Demo.exe"}}}},
      {{"path", "/to-other-host"}, {"redirect", {{"status", 307}, {"location", other_host + "/downloads/Tessary-Demo.exe"}}}},
  }));

  // A redirect body is not part of the download; each hop starts afresh.
  for (const char* path : {"/to-bare", "/r/10/downloads/Tessary-Demo.exe"}) {
    // The first path moves from the www name to the bare host, which is still the update site. The
    // second uses up the full allowance of ten redirects.
    auto saved = download(path, digest);
    ASSERT_TRUE(saved.ok()) << path << ": " << saved.error();
    EXPECT_EQ(read_bytes(saved.value().path), bytes);
  }

  // Drops the requests of the successful downloads, so the log check at the end sees only the
  // refused ones. The older installer is put back because those downloads replaced it.
  site().clear_log();
  place_earlier_installer();
  const std::pair<std::string, std::string> refused[] = {
      {"/to-http", "Download failed: refused a redirect to an address outside the update site"},
      {"/to-other-host", "Download failed: refused a redirect to an address outside the update site"},
      {"/r/11/downloads/Tessary-Demo.exe", "Download failed: more than 10 redirects"},
  };
  for (const auto& [path, text] : refused) {
    auto saved = download(path, digest);
    ASSERT_FALSE(saved.ok()) << path;
    EXPECT_EQ(saved.error(), text);
    expect_only_the_earlier_installer(path);
  }
  // The refused targets were never asked.
  for (const auto& r : requests()) {
    // The scheme would reveal a request to the plain-HTTP address, and the Host header one to the
    // other host name, which shares the port.
    EXPECT_EQ(r["scheme"], "https") << r.dump();
    EXPECT_NE(testing::UpdateSiteStandIn::header(r, "Host"), "127.0.0.1:" + std::to_string(site().port())) << r.dump();
  }
}

TEST_F(UpdateDownload, EveryFailureLeavesNoFileBehind) {
  const std::string bytes = installer_bytes(80000);
  const std::string digest = sha256_hex(bytes);
  // One byte longer than the expected file and otherwise equal, so it passes the size check and
  // only the digest can tell them apart.
  const std::string other = installer_bytes(80001);
  struct Case {
    const char* what;
    Json rule;
    std::string digest;
    std::string error;  // the whole text, or a prefix ending in ": "
    InstallerDownloadLimits limits;
  };
  // The short file also has the wrong digest, yet the size is reported, so size is checked before
  // the digest. A timeout reads as "Download failed" before the answer begins and as a body
  // failure once it has. Those cases shorten the time and pass on the default size cap. The last
  // one allows 79999 bytes for a file of 80000.
  const Case cases[] = {
      {"404", {{"path", "/i.exe"}, {"status", 404}, {"body", "missing"}}, digest, "Download HTTP 404 Not Found", {}},
      {"500 with a large body", file_rule("/i.exe", bytes, {{"status", 500}}), digest,
       "Download HTTP 500 Internal Server Error", {}},
      {"wrong digest", file_rule("/i.exe", other), digest,
       "Installer SHA-256 mismatch.\nExpected: " + digest + "\nGot: " + sha256_hex(other), {}},
      {"placeholder digest", file_rule("/i.exe", bytes), "PLACEHOLDER",
       "Installer SHA-256 mismatch.\nExpected: PLACEHOLDER\nGot: " + digest, {}},
      {"short file", file_rule("/i.exe", bytes.substr(0, 1000)), digest,
       "Download too small (1000 bytes) — not a valid installer", {}},
      {"broken off", file_rule("/i.exe", bytes.substr(0, 70000), {{"truncate", 10000}}), digest,
       "Failed to read download body: ", {}},
      {"hangs part-way", file_rule("/i.exe", bytes, {{"stallAfter", 30000}}), digest, "Failed to read download body: ",
       {std::chrono::milliseconds(800), InstallerDownloadLimits{}.max_bytes}},
      {"no answer in time", file_rule("/i.exe", bytes, {{"delayMs", 5000}}), digest, "Download failed: ",
       {std::chrono::milliseconds(500), InstallerDownloadLimits{}.max_bytes}},
      {"larger than the cap", file_rule("/i.exe", bytes), digest, "Download failed: installer larger than 79999 bytes",
       {std::chrono::seconds(60), 79999}},
  };
  // Placed once for the whole table, so the same file must survive every case in turn.
  place_earlier_installer();
  for (const auto& c : cases) {
    site().set_rules(Json::array({c.rule}));
    auto saved = download("/i.exe", c.digest, "1.3.5", c.limits);
    ASSERT_FALSE(saved.ok()) << c.what;
    // An expected text ending in ": " is followed by wording from the network layer, so only that
    // much is compared.
    if (c.error.ends_with(": ")) {
      EXPECT_EQ(saved.error().substr(0, c.error.size()), c.error) << c.what << ": " << saved.error();
    } else {
      EXPECT_EQ(saved.error(), c.error) << c.what;
    }
    expect_only_the_earlier_installer(c.what);
  }
}

TEST_F(UpdateDownload, AFailedWriteLeavesNoFileBehind) {
  const std::string bytes = installer_bytes(200000);
  // The rule writes its 200000-byte body file now, before the size limit below exists; under the
  // limit the test's own write would be cut short.
  site().set_rules(Json::array({file_rule("/i.exe", bytes)}));
  place_earlier_installer();
  // The limit object lives only inside the lambda, so the checks that follow run outside its
  // scope. At 100000 bytes it makes the write fail about half-way through the installer.
  auto saved = [&] {
    testing::FileSizeLimit limit(100000);
    return download("/i.exe", sha256_hex(bytes));
  }();
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error(), "Failed to write installer: File too large");
  expect_only_the_earlier_installer("write failure");
}

TEST_F(UpdateDownload, AnUnsafeTemporaryFolderIsRefusedBeforeDownloading) {
  site().set_rules(Json::array({file_rule("/i.exe", installer_bytes(70000))}));
  fs::create_directories(temp);
  // Mode 0755: others may look but not write, and even that is too open for the download.
  fs::permissions(temp, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                            fs::perms::others_exec);
  auto shared = download("/i.exe", sha256_hex(installer_bytes(70000)));
  ASSERT_FALSE(shared.ok());
  // The first 36 characters include the "t" that opens the reason. The linked folder below is
  // compared to the bracket only, so its reason is left open.
  EXPECT_EQ(shared.error().substr(0, 36), "Windows TEMP directory is invalid (t") << shared.error();

  // The link needs the folder's name, so the folder has to go first.
  fs::remove_all(temp);
  fs::create_directories(root / "elsewhere");
  fs::create_symlink(root / "elsewhere", temp);
  auto linked = download("/i.exe", sha256_hex(installer_bytes(70000)));
  ASSERT_FALSE(linked.ok());
  EXPECT_EQ(linked.error().substr(0, 35), "Windows TEMP directory is invalid (") << linked.error();
  // Nothing was written through the link, and the empty log covers both attempts: the folder is
  // checked before the site is asked.
  EXPECT_TRUE(entries(root / "elsewhere").empty());
  EXPECT_TRUE(requests().empty());
}

TEST_F(UpdateDownload, CommandRefusesBeforeAnyRequest) {
  site().set_rules(Json::array({file_rule("/downloads/Tessary-Demo.exe", installer_bytes(70000))}));
  const std::string host = site().host();
  const std::string good_url = "https://www." + host + "/downloads/Tessary-Demo.exe";
  const std::string digest = sha256_hex(installer_bytes(70000));
  // Wrong scheme, a longer host that merely starts with the right one, the right port under
  // another host, and texts that are no address at all. The digest is valid throughout, so the
  // address alone causes the refusal.
  for (const std::string& url : {"http://www." + host + "/downloads/Tessary-Demo.exe",
                                 "https://www." + host + ".evil/downloads/Tessary-Demo.exe",
                                 "ftp://" + host + "/downloads/Tessary-Demo.exe",
                                 "https://127.0.0.1:" + std::to_string(site().port()) + "/downloads/Tessary-Demo.exe",
                                 std::string(""), std::string("/"), std::string("\\")}) {
    EXPECT_EQ(call("download_and_run_installer", {{"url", url}, {"silent", true}, {"expectedSha256", digest}}),
              error_envelope("Invalid update download URL"))
        << url;
  }
  // A digest can be absent, null or blank. U+3000 is a wide space outside ASCII, so the blank
  // check has to know Unicode spaces too.
  const Json no_digest[] = {
      {{"url", good_url}, {"silent", true}},
      {{"url", good_url}, {"silent", true}, {"expectedSha256", nullptr}, {"version", "1.3.5"}},
      {{"url", good_url}, {"silent", false}, {"expectedSha256", " \t\u3000"}},
  };
  for (const auto& args : no_digest) {
    EXPECT_EQ(call("download_and_run_installer", args),
              error_envelope("The update gives no SHA-256 digest for its installer; it was not downloaded"))
        << args.dump();
  }
  EXPECT_TRUE(requests().empty());
  // These refusals come so early that not even the private folder has been made.
  EXPECT_FALSE(fs::exists(temp));

  // A mismatch reaches the page as the download's text, and the program keeps running.
  EXPECT_EQ(call("download_and_run_installer",
                 {{"url", " " + good_url + " "}, {"silent", true}, {"expectedSha256", " PLACEHOLDER "}, {"version", nullptr}}),
            error_envelope("Installer SHA-256 mismatch.\nExpected: PLACEHOLDER\nGot: " + digest));
  // This call did reach the site: the spaces around the address and digest were trimmed and a null
  // version was accepted.
  EXPECT_EQ(requests().size(), 1u);
  EXPECT_TRUE(entries(temp).empty());
  // The fixture records exit codes instead of ending the process, so an empty list means that the
  // command never asked to quit.
  EXPECT_TRUE(exit_codes.empty());
}

}  // namespace
}  // namespace tessary
