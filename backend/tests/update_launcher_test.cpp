#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "crypto/sha256.h"
#include "support/update_fixture.h"
#include "update/installer_download.h"
#include "update/update_launcher.h"

namespace tessary {
namespace {

using testing::ok_envelope;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto kLimit = 30s;

// A stand-in for the program: records that it started (with its tag, "again" when started
// without one, as the launcher does) and runs until the file stop-<tag> appears beside it.
const char* kFakeProgram = R"(#!/bin/sh
here=$(dirname "$0")
tag=${1:-again}
echo "started $tag" >> "$here/program.log"
while [ ! -e "$here/stop-$tag" ]; do sleep 0.05; done
echo "stopped $tag" >> "$here/program.log"
)";

// A test installer: records its arguments beside itself; fails when run with /S if asked to.
// Padded past the minimum size after its last command.
std::string installer_script(bool fails_when_silent) {
  std::string script = "#!/bin/sh\necho \"ran $*\" >> \"$(dirname \"$0\")/installer.log\"\n";
  if (fails_when_silent) script += "[ \"$1\" = /S ] && exit 3\n";
  script += "exit 0\n";
  while (script.size() < 66000) script += "# " + std::string(78, 'p') + "\n";
  return script;
}

pid_t spawn(const std::vector<std::string>& args) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  EXPECT_EQ(posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// The child's exit status, or nothing when it did not end in time.
std::optional<int> wait_for_exit(pid_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + kLimit;
  int status = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (done < 0) return std::nullopt;
    std::this_thread::sleep_for(20ms);
  }
  return std::nullopt;
}

bool wait_until(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + kLimit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(20ms);
  }
  return done();
}

std::string windows_form(std::string path) {
  std::string out;
  for (char c : path) {
    if (c != '"') out.push_back(c == '/' ? '\\' : c);
  }
  return out;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

mode_t mode_of(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 0777;
}

class UpdateLauncher : public testing::UpdateSiteFixture {
 protected:
  void SetUp() override {
    UpdateSiteFixture::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    bin = root / "bin";
    // A name of its own, so tests running side by side do not see each other's program.
    program = bin / ("fake-" + std::to_string(::getpid()));
    write_bytes(program, kFakeProgram);
    fs::permissions(program, fs::perms::owner_all);
  }

  void TearDown() override {
    // Nothing of ours may outlive the test: release every fake program still waiting.
    for (const char* tag : {"first", "again", "other"}) write_bytes(bin / (std::string("stop-") + tag), "");
    for (pid_t pid : children) wait_for_exit(pid);
    UpdateSiteFixture::TearDown();
  }

  pid_t start_program(const std::string& tag) {
    pid_t pid = spawn({program.string(), tag});
    children.push_back(pid);
    EXPECT_TRUE(wait_until([&] { return read_bytes(bin / "program.log").find("started " + tag) != std::string::npos; }));
    return pid;
  }

  void stop_program(const std::string& tag, pid_t pid) {
    write_bytes(bin / ("stop-" + tag), "");
    EXPECT_TRUE(wait_for_exit(pid).has_value()) << tag;
  }

  DownloadedInstaller serve_and_download(const std::string& script) {
    site().set_rules(Json::array({file_rule("/downloads/Tessary-Demo.exe", script)}));
    auto saved = download_installer(site().origin() + "/downloads/Tessary-Demo.exe", site().host(),
                                    sha256_of(script), "1.3.5");
    EXPECT_TRUE(saved.ok()) << saved.error();
    return saved.ok() ? saved.value() : DownloadedInstaller{};
  }

  static std::string sha256_of(const std::string& bytes) {
    auto hash = Sha256::create();
    EXPECT_TRUE(hash.value().update(bytes).ok());
    return hash.value().hex_digest().value();
  }

  std::string installer_log() const { return read_bytes(temp / "installer.log"); }
  std::string program_log() const { return read_bytes(bin / "program.log"); }

  fs::path bin;
  fs::path program;
  std::vector<pid_t> children;
};

TEST_F(UpdateLauncher, RunsTheInstallerAfterTheProgramExitedAndStartsItAgain) {
  // Shell syntax in the folder name must stay plain text.
  use_tmpdir(root / "tmp $(touch PWNED) 'q' \"dq\" `touch BQ` ;x");
  struct Case {
    bool silent;
    bool installer_fails_when_silent;
    std::string installer_log;
  };
  const Case cases[] = {
      {true, true, "ran /S\nran \n"},
      {true, false, "ran /S\n"},  // one visible retry after a failed silent run
      {false, false, "ran \n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.silent ? "silent" : "visible") + (c.installer_fails_when_silent ? ", failing" : ""));
    fs::remove(temp / "installer.log");
    fs::remove(bin / "program.log");
    for (const char* tag : {"first", "again"}) fs::remove(bin / (std::string("stop-") + tag));

    const pid_t first = start_program("first");
    const DownloadedInstaller installer = serve_and_download(installer_script(c.installer_fails_when_silent));
    auto runner = schedule_installer_launch(installer.path, c.silent, installer.sha256, {program, first});
    ASSERT_TRUE(runner.ok()) << runner.error();

    // The Windows pair is written byte-exact for this installer; the runner and the installer
    // are executable by their owner only.
    const std::string fixed_installer = "\\x\\t\\tessary-1000\\Tessary-Update-1.3.5.exe";
    const std::string cmd = read_bytes(testing::repository_root() / "backend/tests/fixtures/update" /
                                       (c.silent ? "Tessary-Run-Update-silent.cmd" : "Tessary-Run-Update-visible.cmd"));
    EXPECT_EQ(read_bytes(temp / "Tessary-Run-Update.cmd"),
              replaced(cmd, fixed_installer, windows_form(fs::canonical(installer.path).string())));
    EXPECT_EQ(read_bytes(temp / "Tessary-Run-Update.vbs"),
              replaced(read_bytes(testing::repository_root() / "backend/tests/fixtures/update/Tessary-Run-Update.vbs"),
                       "\\x\\t\\tessary-1000\\Tessary-Run-Update.cmd",
                       windows_form((temp / "Tessary-Run-Update.cmd").string())));
    EXPECT_EQ(mode_of(temp / "Tessary-Run-Update.sh"), 0700u);
    EXPECT_EQ(mode_of(installer.path), 0700u);

    // Nothing runs while the program is still running.
    EXPECT_FALSE(fs::exists(temp / "installer.log"));
    stop_program("first", first);

    ASSERT_TRUE(wait_until([&] { return program_log().find("started again") != std::string::npos; }))
        << installer_log() << "|" << program_log();
    EXPECT_EQ(installer_log(), c.installer_log);
    EXPECT_EQ(program_log(), "started first\nstopped first\nstarted again\n");
    stop_program("again", runner.value());  // the runner became the program
  }
  EXPECT_FALSE(fs::exists("PWNED"));
  EXPECT_FALSE(fs::exists("BQ"));
  EXPECT_FALSE(fs::exists(root / "PWNED"));
}

TEST_F(UpdateLauncher, DoesNotStartASecondCopy) {
  const pid_t other = start_program("other");
  const pid_t first = start_program("first");
  const DownloadedInstaller installer = serve_and_download(installer_script(false));
  auto runner = schedule_installer_launch(installer.path, true, installer.sha256, {program, first});
  ASSERT_TRUE(runner.ok()) << runner.error();
  stop_program("first", first);
  EXPECT_EQ(wait_for_exit(runner.value()), 0);
  EXPECT_EQ(installer_log(), "ran /S\n");
  EXPECT_EQ(program_log(), "started other\nstarted first\nstopped first\n");
  stop_program("other", other);
}

TEST_F(UpdateLauncher, AnInstallerChangedAfterItsCheckIsNotRun) {
  const pid_t first = start_program("first");
  const DownloadedInstaller installer = serve_and_download(installer_script(false));
  auto runner = schedule_installer_launch(installer.path, true, installer.sha256, {program, first});
  ASSERT_TRUE(runner.ok()) << runner.error();
  write_bytes(installer.path, installer_script(true));
  stop_program("first", first);
  EXPECT_EQ(wait_for_exit(runner.value()), 1);
  EXPECT_FALSE(fs::exists(temp / "installer.log"));
  EXPECT_EQ(program_log(), "started first\nstopped first\n");
}

TEST_F(UpdateLauncher, TheLauncherStartsDetachedAndInheritsNoDescriptor) {
  // Stands for the database file or a socket that the program holds open.
  const fs::path held = root / "held-open";
  write_bytes(held, "x");
  const int held_fd = ::open(held.c_str(), O_RDONLY);  // no O_CLOEXEC on purpose
  ASSERT_GE(held_fd, 0);
  const pid_t first = start_program("first");
  const DownloadedInstaller installer = serve_and_download(installer_script(false));
  auto runner = schedule_installer_launch(installer.path, true, installer.sha256, {program, first});
  ::close(held_fd);
  ASSERT_TRUE(runner.ok()) << runner.error();

  const pid_t pid = runner.value();
  EXPECT_EQ(::getsid(pid), pid);  // a session of its own
  const fs::path fds = fs::path("/proc") / std::to_string(pid) / "fd";
  // Until the child has replaced itself with the shell, /proc shows the test program's image and
  // descriptors that are about to close; look only once the shell holds its script.
  ASSERT_TRUE(wait_until([&] {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fds, ec)) {
      if (fs::read_symlink(entry.path(), ec) == temp / "Tessary-Run-Update.sh") return true;
    }
    return false;
  }));
  for (int standard = 0; standard <= 2; ++standard) {
    EXPECT_EQ(fs::read_symlink(fds / std::to_string(standard)), "/dev/null") << standard;
  }
  for (const auto& entry : fs::directory_iterator(fds)) {
    std::error_code ec;
    const fs::path target = fs::read_symlink(entry.path(), ec);
    if (std::stoi(entry.path().filename().string()) <= 2 || ec) continue;
    // The shell's own descriptor on its script is the only other one.
    EXPECT_EQ(target, temp / "Tessary-Run-Update.sh") << entry.path();
  }
  stop_program("first", first);
  ASSERT_TRUE(wait_until([&] { return program_log().find("started again") != std::string::npos; }));
  stop_program("again", pid);
}

TEST_F(UpdateLauncher, RefusesAnInstallerThatIsNotAFileWithoutWritingScripts) {
  fs::create_directories(temp);
  const fs::path missing = temp / "Tessary-Update-9.exe";
  const fs::path folder = temp / "Tessary-Update-folder.exe";
  const fs::path link = temp / "Tessary-Update-link.exe";
  const fs::path empty = temp / "Tessary-Update-empty.exe";
  fs::create_directory(folder);
  write_bytes(root / "real.exe", installer_script(false));
  fs::create_symlink(root / "real.exe", link);
  write_bytes(empty, "");
  const std::pair<fs::path, std::string> cases[] = {
      {missing, "Installer missing after download (" + missing.string() + "): No such file or directory"},
      {folder, "Installer path is not a file: " + folder.string()},
      {link, "Installer path is not a file: " + link.string()},
      {empty, "Installer file is empty: " + empty.string()},
  };
  for (const auto& [path, text] : cases) {
    auto runner = schedule_installer_launch(path, true, std::string(64, '0'), {program, 0});
    ASSERT_FALSE(runner.ok()) << path;
    EXPECT_EQ(runner.error(), text);
  }
  for (const auto& name : entries(temp)) EXPECT_EQ(name.find("Tessary-Run-Update"), std::string::npos) << name;
}

TEST_F(UpdateLauncher, CommandStartsTheLauncherAndAsksToExit) {
  const std::string script = installer_script(false);
  site().set_rules(Json::array({file_rule("/downloads/Tessary-Demo.exe", script)}));
  // The launcher now waits for this test process; the folder is removed when the test ends, so
  // its digest check then finds no installer and it runs nothing.
  EXPECT_EQ(call("download_and_run_installer", {{"url", "https://" + site().host() + "/downloads/Tessary-Demo.exe"},
                                                {"silent", false},
                                                {"expectedSha256", sha256_of(script)},
                                                {"version", " 1.3.5 "}}),
            ok_envelope(nullptr));
  EXPECT_EQ(exit_codes, std::vector<int>{0});
  EXPECT_EQ(entries(temp), (std::vector<std::string>{"Tessary-Run-Update.cmd", "Tessary-Run-Update.sh",
                                                     "Tessary-Run-Update.vbs", "Tessary-Update-1.3.5.exe"}));
  EXPECT_EQ(mode_of(temp / "Tessary-Update-1.3.5.exe"), 0700u);
  EXPECT_EQ(read_bytes(temp / "Tessary-Update-1.3.5.exe"), script);
}

}  // namespace
}  // namespace tessary
