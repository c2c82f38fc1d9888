/*
 * Produces the text of the three launcher files without writing or running them. The Windows batch
 * script is assembled from an installer path that has been through windows_script_path_text, with
 * a fixed block at its end that starts the program again, and the starter script only names the
 * batch script. The POSIX runner is a constant, because its values come as arguments. The Windows
 * builders do not check their input, so callers must test it with fits_on_one_script_line first.
 */
#include "update/launcher_scripts.h"

#include <system_error>

#include "update/installer_file.h"

namespace tessary {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kExtendedLengthPrefix = "\\\\?\\";

// The first existing location wins, since the later lines apply only while TESSARY_EXE is
// undefined; the opening line clears an inherited value. The percent signs here are meant to
// expand, so these lines must not go through double_percent_signs. find reports 1 when tasklist
// shows no such process, and only then is the program started.
constexpr std::string_view kRelaunchBlock[] = {
    R"(set "TESSARY_EXE=")",
    R"(if exist "%LOCALAPPDATA%\Tessary Demo\tessary-app.exe" set "TESSARY_EXE=%LOCALAPPDATA%\Tessary Demo\tessary-app.exe")",
    R"(if not defined TESSARY_EXE if exist "%ProgramFiles%\Tessary Demo\tessary-app.exe" set "TESSARY_EXE=%ProgramFiles%\Tessary Demo\tessary-app.exe")",
    R"(if not defined TESSARY_EXE if exist "%ProgramFiles(x86)%\Tessary Demo\tessary-app.exe" set "TESSARY_EXE=%ProgramFiles(x86)%\Tessary Demo\tessary-app.exe")",
    R"(if defined TESSARY_EXE ()",
    R"(tasklist /FI "IMAGENAME eq tessary-app.exe" 2>nul | find /I "tessary-app.exe" >nul)",
    R"(if errorlevel 1 start "" "%TESSARY_EXE%")",
    R"())",
};

// The wait ends after 600 tries of 0.1 s, about 60 s, even if the process still lives. sha256sum
// reads standard input and prints the digest, blanks and "-", so the text is cut at the first
// blank before comparing. A program file called "tessary-application" is looked for as
// "tessary-applica", its first 15 bytes.
constexpr std::string_view kRunner = R"RUNNER(#!/bin/sh
# Runs a downloaded Tessary installer once Tessary has exited, then starts Tessary again.
# Every value arrives as an argument and is only ever expanded inside double quotes:
#   $1 silent|visible   $2 the installer   $3 its SHA-256 (lower-case hexadecimal)
#   $4 the program to start again   $5 the process id of the program that is exiting
mode=$1
installer=$2
digest=$3
program=$4
pid=$5

# Wait for the program to exit (about a minute at most). A process that has ended but was not
# yet collected by its parent has no executable any more.
case $pid in
  '' | *[!0-9]*) pid= ;;
esac
tries=0
while [ -n "$pid" ] && [ "$tries" -lt 600 ] && kill -0 "$pid" 2>/dev/null && [ -e "/proc/$pid/exe" ]; do
  sleep 0.1
  tries=$((tries + 1))
done

# Run nothing but the file that was checked.
actual=$(sha256sum < "$installer" 2>/dev/null) || exit 1
[ "${actual%% *}" = "$digest" ] || exit 1

# /S installs without questions; when that fails, the installer runs once more in its own window
# so the user can finish by hand.
if [ "$mode" = silent ]; then
  "$installer" /S || "$installer"
else
  "$installer"
fi
sleep 1

# Become the program again unless it already runs for this user (the installer may have started
# it). The kernel keeps the first 15 bytes of a process name.
[ -n "$program" ] && [ -x "$program" ] || exit 0
name=$(printf '%.15s' "${program##*/}")
for comm in /proc/[0-9]*/comm; do
  # Only live processes of this user (a process that has ended has no executable any more).
  [ -O "$comm" ] && [ -e "${comm%/comm}/exe" ] || continue
  IFS= read -r running 2>/dev/null < "$comm" || continue
  [ "$running" = "$name" ] && exit 0
done
exec "$program" </dev/null >/dev/null 2>&1
)RUNNER";

// "C:\50%off\a.exe" becomes "C:\50%%off\a.exe", which the batch interpreter reads back as a single
// percent sign.
std::string double_percent_signs(std::string_view text) {
  std::string out;
  for (char c : text) {
    out.push_back(c);
    if (c == '%') out.push_back('%');
  }
  return out;
}

void add_line(std::string& script, std::string_view line) {
  script.append(line);
  script.append(kLineEnd);
}

}  // namespace

std::string windows_script_path_text(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '"') continue;
    out.push_back(c == '/' ? '\\' : c);
  }
  // Runs after the slashes are converted, so "//?/C:/a" also loses its prefix and gives "C:\a".
  std::string_view rest(out);
  while (rest.starts_with(kExtendedLengthPrefix)) rest.remove_prefix(kExtendedLengthPrefix.size());
  return std::string(rest);
}

std::string installer_path_text(const std::filesystem::path& installer) {
  std::error_code ec;
  // The error code keeps a path that cannot be resolved from throwing; the path as given is used
  // then.
  std::filesystem::path resolved = std::filesystem::canonical(installer, ec);
  return windows_script_path_text(path_text(ec ? installer : resolved));
}

bool fits_on_one_script_line(std::string_view text) {
  // The explicit length 3 keeps the NUL in the search set; a view made from the literal alone
  // would stop before it.
  return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

std::string update_batch_script(std::string_view installer_path_text, bool silent) {
  const std::string installer = double_percent_signs(installer_path_text);
  std::string script;
  add_line(script, "@echo off");
  // ping sends its requests a second apart, so three take about two seconds.
  add_line(script, "ping 127.0.0.1 -n 3 >nul");
  if (silent) {
    add_line(script, "\"" + installer + "\" /S");
    // True for an exit code of 1 or more.
    add_line(script, "if errorlevel 1 (");
    add_line(script, "start \"\" /wait \"" + installer + "\"");
    add_line(script, ")");
  } else {
    // start takes its first quoted argument as the window title, so the empty pair keeps the path
    // from being read as one. /wait holds back the relaunch until the installer ends.
    add_line(script, "start \"\" /wait \"" + installer + "\"");
  }
  add_line(script, "ping 127.0.0.1 -n 2 >nul");
  for (auto line : kRelaunchBlock) add_line(script, line);
  return script;
}

std::string hidden_starter_script(std::string_view batch_script_path_text) {
  std::string script;
  add_line(script, "Set sh = CreateObject(\"WScript.Shell\")");
  // A doubled quote inside a VBScript string means one quote, so Run receives the path in quotes
  // and blanks in it do not split it. 0 hides the window and False returns at once.
  add_line(script, "sh.Run \"\"\"" + std::string(batch_script_path_text) + "\"\"\", 0, False");
  return script;
}

std::string_view posix_update_runner_script() { return kRunner; }

}  // namespace tessary
