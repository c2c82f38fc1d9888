// The texts of the update launcher's files.
//
// The Windows pair (a batch script and a hidden starter for the script host) is written as the
// product has always written it, every line ending in CR LF; on this platform it is written but
// never run. What runs here is the fixed POSIX runner, which takes every value as an argument:
// no path or version is ever put into the text of a script that runs.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tessary {

inline constexpr const char* kBatchScriptName = "Tessary-Run-Update.cmd";
inline constexpr const char* kStarterScriptName = "Tessary-Run-Update.vbs";
inline constexpr const char* kRunnerScriptName = "Tessary-Run-Update.sh";

// A path in the Windows scripts' form: every "/" becomes "\", every double quote is dropped,
// and the extended-length prefix "\\?\" is removed from the start as often as it occurs there.
std::string windows_script_path_text(std::string_view text);

// The installer's path for the batch script: its canonical form when that can be resolved (as
// given otherwise), as text, in the form above.
std::string installer_path_text(const std::filesystem::path& installer);

// True when the text may go into a line of the Windows scripts: no CR, LF or NUL, which would end
// the line and start a command of its own.
bool fits_on_one_script_line(std::string_view text);

// Tessary-Run-Update.cmd: waits about two seconds, runs the installer (silently with "/S" and,
// when that reports failure, once more in its own window; or visibly from the start), waits
// about a second and starts the installed program unless it is running. A "%" in the path is
// doubled so the command interpreter does not expand it.
std::string update_batch_script(std::string_view installer_path_text, bool silent);

// Tessary-Run-Update.vbs: starts the batch script hidden and without waiting for it.
std::string hidden_starter_script(std::string_view batch_script_path_text);

// Tessary-Run-Update.sh, fixed text. Run as
//   /bin/sh Tessary-Run-Update.sh <silent|visible> <installer> <sha256> <program> <pid>
// It waits until process <pid> has ended (about a minute at most), re-checks the installer's
// SHA-256 and stops when it differs, runs the installer ("<installer> /S || <installer>" when
// silent, "<installer>" when visible: "/S" is the update site's switch for an installation
// without questions on every platform, and without it the installer shows its own window),
// waits a second, and then replaces itself with <program> (no arguments, standard streams on
// /dev/null) unless a process of that name already runs for this user (the installer may have
// started it).
std::string_view posix_update_runner_script();

}  // namespace tessary
