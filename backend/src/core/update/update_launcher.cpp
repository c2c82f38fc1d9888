/*
 * Takes an installer from a last check to a detached shell that will run it.
 * schedule_installer_launch verifies the file, writes the Windows scripts and the POSIX runner
 * into the private folder, makes the installer executable and passes everything variable to
 * start_runner as arguments. The order matters: each step returns on failure, and the process
 * start comes last, so a failed call leaves nothing running.
 */
#include "update/update_launcher.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

#include "platform/paths.h"
#include "storage/atomic_file.h"
#include "storage/file_descriptor.h"
#include "text/unicode_text.h"
#include "update/installer_file.h"
#include "update/launcher_scripts.h"
#include "update/update_temp_dir.h"

extern char** environ;

namespace tessary {

namespace fs = std::filesystem;

namespace {

constexpr const char* kShell = "/bin/sh";

bool is_blank(std::string_view text) { return trim_white_space(text).empty(); }

// Owns the spawn settings for the duration of one start.
struct SpawnSettings {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;

  SpawnSettings() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  ~SpawnSettings() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  SpawnSettings(const SpawnSettings&) = delete;
  SpawnSettings& operator=(const SpawnSettings&) = delete;

  // The runner outlives the program: its own session (no hang-up when the program's terminal or
  // session ends), standard streams on /dev/null, no other descriptor (the database and sockets
  // must not leak into the installer), default signal handling and no blocked signals.
  int prepare() {
    // The child carries out these actions in the order they are added: descriptor 1 must be open
    // before it is copied to 2, and closing from 3 upwards spares the three streams. These
    // functions return the error number instead of setting errno, so rc keeps the first failure
    // and skips the rest.
    int rc = posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (rc == 0) rc = posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (rc == 0) rc = posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (rc == 0) rc = posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    // A blocked or ignored signal would otherwise stay so across the exec and reach the installer
    // through the shell.
    if (rc == 0) rc = posix_spawnattr_setsigmask(&attributes, &none);
    if (rc == 0) rc = posix_spawnattr_setsigdefault(&attributes, &all);
    if (rc == 0) {
      // The mask and the default set take effect only with their flags set here.
      rc = posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    return rc;
  }
};

Result<pid_t> start_runner(const std::vector<std::string>& arguments) {
  SpawnSettings settings;
  if (int rc = settings.prepare(); rc != 0) return fail("Failed to schedule installer: " + errno_text(rc));
  std::vector<char*> argv;
  // argv points into the strings of `arguments`, which must stay unchanged until posix_spawn
  // returns. The cast only satisfies the C signature.
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  int rc = ::posix_spawn(&pid, kShell, &settings.actions, &settings.attributes, argv.data(), environ);
  if (rc != 0) return fail("Failed to schedule installer: " + errno_text(rc));
  // The id shows that the shell was started, not that the digest matched or the installer
  // succeeded.
  return pid;
}

}  // namespace

// When the executable's path is not available the program is empty, and the runner then ends after
// the installer without starting anything.
RelaunchTarget this_program() { return RelaunchTarget{executable_path().value_or(fs::path()), ::getpid()}; }

Result<pid_t> schedule_installer_launch(const fs::path& installer, bool silent, const std::string& sha256,
                                        const RelaunchTarget& target) {
  // Must see the path as given: canonical below replaces a link by its target, which would hide
  // the link from this check.
  if (auto verified = verify_installer_file(installer); !verified) return fail(verified.error());

  std::error_code ec;
  fs::path resolved = fs::canonical(installer, ec);
  if (ec) resolved = installer;
  // This form goes only into the batch script, where "/t/a.exe" reads "\t\a.exe"; chmod and the
  // runner use `resolved` itself.
  const std::string installer_text = installer_path_text(resolved);
  if (!is_usable_path_text(installer_text) || !fits_on_one_script_line(installer_text)) {
    return fail("Refusing to schedule empty/invalid installer path (" + installer_text + ")");
  }

  auto dir = update_temp_dir();
  if (!dir) return fail(dir.error());

  if (auto written = write_file_atomically(dir.value(), kBatchScriptName, update_batch_script(installer_text, silent));
      !written) {
    return fail("Failed to write update launcher script: " + written.error());
  }
  const std::string batch_text = windows_script_path_text(path_text(dir.value() / kBatchScriptName));
  if (is_blank(batch_text)) return fail("Update launcher script path is empty");
  // Has to precede the starter script, which places this path inside a quoted string on a single
  // line.
  if (!fits_on_one_script_line(batch_text)) {
    return fail("Failed to write hidden update launcher: the script path holds a line break");
  }
  if (auto written = write_file_atomically(dir.value(), kStarterScriptName, hidden_starter_script(batch_text));
      !written) {
    return fail("Failed to write hidden update launcher: " + written.error());
  }
  const std::string starter_text = windows_script_path_text(path_text(dir.value() / kStarterScriptName));
  // This path is put into no script, so it needs no line-break test.
  if (is_blank(starter_text)) return fail("Hidden update launcher path is empty");

  if (auto written = write_file_atomically(dir.value(), kRunnerScriptName, posix_update_runner_script(), 0700);
      !written) {
    return fail("Failed to write update launcher script: " + written.error());
  }
  // Executable only now, after every check.
  if (::chmod(resolved.c_str(), 0700) != 0) return fail("Failed to schedule installer: " + errno_text(errno));

  // The first item is the shell's own argv[0], the second the script, and the rest become $1 to
  // $5. sha256 must be lower-case, since the runner compares it exactly and exits without
  // installing when it differs. A process id of 0 or less is sent as empty text, which makes the
  // runner skip its wait.
  return start_runner({kShell, (dir.value() / kRunnerScriptName).string(), silent ? "silent" : "visible",
                       resolved.string(), sha256, target.program.string(),
                       target.exiting_pid > 0 ? std::to_string(target.exiting_pid) : std::string()});
}

}  // namespace tessary
