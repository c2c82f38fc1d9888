// Handing a checked installer to the update launcher, which runs it after the program exited and
// then starts the program again.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

#include "result.h"

namespace tessary {

// The program the launcher waits for and starts again.
struct RelaunchTarget {
  // Started again after the installer; empty: nothing is started.
  std::filesystem::path program;
  // The launcher runs the installer once this process has ended.
  pid_t exiting_pid = 0;
};

// This running program (its file from /proc/self/exe) and its process id.
RelaunchTarget this_program();

// Checks the installer again, writes Tessary-Run-Update.cmd and Tessary-Run-Update.vbs (the
// Windows launcher, not run here) and the fixed runner Tessary-Run-Update.sh into the private
// temporary folder, makes the installer executable (0700) and starts
//   /bin/sh Tessary-Run-Update.sh <silent|visible> <installer> <sha256> <program> <pid>
// in a session of its own, with its standard streams on /dev/null and no other descriptor of
// this process, without waiting for it. Answers the runner's process id.
//
// Fails with the texts of verify_installer_file, "Refusing to schedule empty/invalid installer
// path (<text>)", the texts of update_temp_dir, "Failed to write update launcher script:
// <cause>", "Update launcher script path is empty", "Failed to write hidden update launcher:
// <cause>", "Hidden update launcher path is empty" or "Failed to schedule installer: <cause>".
// Files written before a failure stay in the private folder; nothing has been started then.
Result<pid_t> schedule_installer_launch(const std::filesystem::path& installer, bool silent,
                                        const std::string& sha256, const RelaunchTarget& target);

}  // namespace tessary
