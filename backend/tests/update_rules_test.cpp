/*
 * Checks the updater's text rules without a web site or a started program: which addresses belong
 * to the update site, how a version becomes a file name, which target paths are refused, when
 * digests match and what the Windows scripts contain. Where many inputs matter, a test walks a
 * table and calls one function per row. The tests share no state, and the generated scripts are
 * compared with fixture files byte for byte.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "crypto/sha256.h"
#include "support/cloud_standin.h"
#include "update/installer_file.h"
#include "update/launcher_scripts.h"
#include "update/update_site.h"

namespace tessary {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the CRLF line ends as they are on every platform. A file that cannot be opened
// gives an empty string and no error, so a missing fixture shows up as a failed comparison.
std::string fixture(const std::string& name) {
  std::ifstream in(testing::repository_root() / "backend/tests/fixtures/update" / name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(UpdateSiteAddress, OnlyHttpsUnderTheTwoOrigins) {
  struct Case {
    std::string host;
    std::string url;
    bool accepted;
  };
  const Case cases[] = {
      {"tessary-updates.example", "https://www.tessary-updates.example/version.json", true},
      {"tessary-updates.example", "https://tessary-updates.example/downloads/Tessary-Demo.exe", true},
      {"tessary-updates.example", "https://www.tessary-updates.example/", true},
      {"localhost:8443", "https://www.localhost:8443/version.json?t=1", true},
      {"localhost:8443", "https://localhost:8443/x", true},
      // The "/" after the host belongs to the rule.
      {"tessary-updates.example", "https://www.tessary-updates.example.evil/version.json", false},
      {"tessary-updates.example", "https://tessary-updates.examplex/version.json", false},
      {"tessary-updates.example", "https://www.tessary-updates.example", false},
      {"tessary-updates.example", "https://www.tessary-updates.example:443/version.json", false},
      {"localhost:8443", "https://localhost:84430/x", false},
      {"localhost:8443", "https://localhost/x", false},
      // Other schemes, case and places.
      {"tessary-updates.example", "http://www.tessary-updates.example/version.json", false},
      {"tessary-updates.example", "http://tessary-updates.example/version.json", false},
      {"tessary-updates.example", "ftp://www.tessary-updates.example/version.json", false},
      {"tessary-updates.example", "HTTPS://www.tessary-updates.example/version.json", false},
      {"tessary-updates.example", "https://WWW.tessary-updates.example/version.json", false},
      {"tessary-updates.example", "https://evil.example/?https://www.tessary-updates.example/", false},
      {"tessary-updates.example", "https://user@www.tessary-updates.example/", false},
      {"tessary-updates.example", " https://www.tessary-updates.example/", false},  // callers trim first
      {"tessary-updates.example", "", false},
      {"", "https:///", false},
  };
  // The table lists the host first but the function takes the address first; both are strings, so
  // the compiler would not catch a swap.
  for (const auto& c : cases) EXPECT_EQ(is_update_site_url(c.url, c.host), c.accepted) << c.host << " " << c.url;
}

TEST(UpdateInstallerFileName, KeepsOnlySafeCharactersOnePerCharacter) {
  // The six refused characters after "c" give six underscores, one each. The row with a NUL passes
  // its length, as a plain literal would end there, and is split so that the 2 is not read into
  // the octal escape. A blank version becomes "update", not a row of underscores.
  const std::pair<std::string, std::string> cases[] = {
      {"1.3.5", "Tessary-Update-1.3.5.exe"},
      {"v2.0-beta", "Tessary-Update-v2.0-beta.exe"},
      {"1 3\u00e9", "Tessary-Update-1_3_.exe"},         // a space and a two-byte letter: one "_" each
      {"1\U0001F600", "Tessary-Update-1_.exe"},          // a four-byte character
      {"../../x", "Tessary-Update-.._.._x.exe"},         // stays inside the folder
      {"a\\b:c*?\"<>|", "Tessary-Update-a_b_c______.exe"},
      {"1.3+7", "Tessary-Update-1.3_7.exe"},
      {std::string("1\0" "2", 3), "Tessary-Update-1_2.exe"},
      {"\xff", "Tessary-Update-_.exe"},                  // a byte that is not UTF-8
      {"", "Tessary-Update-update.exe"},
      {" \t ", "Tessary-Update-update.exe"},
  };
  for (const auto& [version, name] : cases) EXPECT_EQ(installer_file_name(version), name) << version;
}

TEST(UpdateInstallerFileName, TargetPathChecks) {
  EXPECT_TRUE(validate_installer_target_path("/tmp/tessary-0/Tessary-Update-1.3.5.exe").ok());
  EXPECT_TRUE(validate_installer_target_path("/tmp/tessary-0/SETUP.EXE").ok());
  EXPECT_EQ(validate_installer_target_path("/tmp/tessary-0/Tessary-Update.sh").error(),
            "Installer file name invalid: Tessary-Update.sh");
  // Each pair holds the path given and the form shown in the error. A path of separators alone
  // names no file, and blanks around it are trimmed before it is shown.
  const std::pair<std::string, std::string> refused[] = {
      {"", ""}, {"/", "/"}, {"\\", "\\"}, {"\\\\", "\\\\"}, {" / ", "/"}, {"//", "//"}};
  for (const auto& [path, shown] : refused) {
    EXPECT_EQ(validate_installer_target_path(path).error(), "Refusing to write installer to invalid path (" + shown + ")")
        << path;
  }
}

TEST(UpdateInstallerDigest, MatchesIgnoringAsciiCaseOnly) {
  const std::string digest = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";
  std::string upper = digest;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_TRUE(digests_match(digest, digest));
  EXPECT_TRUE(digests_match(upper, digest));
  // With 63 digits and then 65, these catch a comparison that stops at the shorter length.
  EXPECT_FALSE(digests_match(digest.substr(1), digest));
  EXPECT_FALSE(digests_match(digest + "0", digest));
  EXPECT_FALSE(digests_match("PLACEHOLDER", digest));
  EXPECT_FALSE(digests_match("", digest));
  EXPECT_FALSE(digests_match("0" + digest.substr(1), digest));

  auto hash = Sha256::create();
  ASSERT_TRUE(hash.ok());
  ASSERT_TRUE(hash.value().update("te").ok());
  ASSERT_TRUE(hash.value().update("st").ok());
  EXPECT_EQ(hash.value().hex_digest().value(), digest);  // SHA-256("test")
  // After hex_digest the object must be usable again, with the four bytes of "test" no longer
  // counted.
  ASSERT_TRUE(hash.value().reset().ok());
  EXPECT_EQ(hash.value().hex_digest().value(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(UpdateLauncherScripts, WindowsPathForm) {
  // Double quotes are dropped because the scripts put the path between quotes, where one more
  // would end it early.
  const std::pair<std::string, std::string> cases[] = {
      {"/x/t/tessary-1000/Tessary-Update-1.3.5.exe", "\\x\\t\\tessary-1000\\Tessary-Update-1.3.5.exe"},
      {"\\\\?\\C:\\Temp\\Tessary-Update-1.3.5.exe", "C:\\Temp\\Tessary-Update-1.3.5.exe"},
      {"\\\\?\\\\\\?\\C:\\T\\a.exe", "C:\\T\\a.exe"},  // the prefix as often as it occurs at the start
      {"C:\\T\\\\?\\a.exe", "C:\\T\\\\?\\a.exe"},        // elsewhere it stays
      {"//?/C:/T/a.exe", "C:\\T\\a.exe"},               // "/" becomes "\" first
      {"/tmp/a \"quoted\" b/x.exe", "\\tmp\\a quoted b\\x.exe"},
      {"", ""},
  };
  for (const auto& [given, expected] : cases) EXPECT_EQ(windows_script_path_text(given), expected) << given;

  EXPECT_TRUE(fits_on_one_script_line("\\tmp\\a b\\x.exe"));
  // In a batch file the text after the line break would run as a command of its own.
  EXPECT_FALSE(fits_on_one_script_line("\\tmp\\a\r\nstart calc\\x.exe"));
  EXPECT_FALSE(fits_on_one_script_line("\\tmp\\a\nb"));
  EXPECT_FALSE(fits_on_one_script_line(std::string("a\0b", 3)));
}

TEST(UpdateLauncherScripts, WindowsFilesAreByteExact) {
  const std::string installer = "\\x\\t\\tessary-1000\\Tessary-Update-1.3.5.exe";
  EXPECT_EQ(update_batch_script(installer, true), fixture("Tessary-Run-Update-silent.cmd"));
  EXPECT_EQ(update_batch_script(installer, false), fixture("Tessary-Run-Update-visible.cmd"));
  EXPECT_EQ(hidden_starter_script("\\x\\t\\tessary-1000\\Tessary-Run-Update.cmd"), fixture("Tessary-Run-Update.vbs"));
}

TEST(UpdateLauncherScripts, PercentSignsInThePathAreNotExpanded) {
  // A batch file replaces %PATH% with the variable's value, while %% stands for one plain percent
  // sign. The silent script holds the path in both its /S run and its visible run, so both places
  // need the doubling.
  const std::string script = update_batch_script("\\tmp\\%PATH%\\a.exe", true);
  EXPECT_NE(script.find("\"\\tmp\\%%PATH%%\\a.exe\" /S\r\n"), std::string::npos);
  // The start command takes a first quoted argument as the window title, so the empty quotes keep
  // the path from being read as one.
  EXPECT_NE(script.find("start \"\" /wait \"\\tmp\\%%PATH%%\\a.exe\"\r\n"), std::string::npos);
}

}  // namespace
}  // namespace tessary
