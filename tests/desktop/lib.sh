# Shared by the desktop tests (sourced, never run): locating the program, isolated folders,
# Xvfb, and failure messages that tell a broken machine from a broken program.

desktop_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo_root="$(cd "$desktop_dir/../.." && pwd)"
build_dir="${TESSARY_BUILD_DIR:-$repo_root/build-test}"
tessary_bin="$build_dir/backend/tessary"
output_dir="${TESSARY_TEST_OUTPUT:-$repo_root/test-output}/desktop"
xvfb_screen="-screen 0 1280x800x24"
# The reverse-domain identifier the build was made with (names WM_CLASS and the data folders).
app_identifier="$(sed -n 's/^TESSARY_IDENTIFIER:STRING=//p' "$build_dir/CMakeCache.txt" 2>/dev/null || true)"
app_identifier="${app_identifier:-app.tessary.demo}"

# The test failed because of the program.
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The test could not run because of the machine (missing tool, no Xvfb, …).
env_fail() {
  echo "FAIL (environment, not the program): $*" >&2
  exit 1
}

pass() { echo "ok: $*"; }

require_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 ||
      env_fail "'$tool' is not installed; run scripts/install-deps.sh --tests"
  done
}

require_program() {
  [[ -x "$tessary_bin" ]] ||
    env_fail "no program at $tessary_bin; build it first (TESSARY_BUILD_DIR names the build folder)"
  mkdir -p "$output_dir"
}

# Removes the scratch folder. A web process still exiting may write into its cache a moment
# longer, so try a few times; leftover scratch never fails a test.
remove_scratch() {
  local tries
  for tries in 1 2 3 4 5; do
    rm -rf "$scratch" 2>/dev/null && return 0
    sleep 0.5
  done
  return 0
}

# A fresh scratch folder with private HOME and XDG_* folders, exported for the program; removed
# when the test ends.
isolate() {
  scratch="$(mktemp -d)"
  trap remove_scratch EXIT
  mkdir -p "$scratch"/{home,data,state,cache,config,runtime}
  chmod 700 "$scratch/runtime"
  export HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" XDG_STATE_HOME="$scratch/state"
  export XDG_CACHE_HOME="$scratch/cache" XDG_CONFIG_HOME="$scratch/config" XDG_RUNTIME_DIR="$scratch/runtime"
  export NO_AT_BRIDGE=1  # no accessibility bus here; keeps the logs readable
  unset TESSARY_AUTOMATION
}

# Re-runs the calling test script inside a fresh Xvfb display, then exits with its status. An
# Xvfb that never starts is reported as the machine's failure.
run_under_xvfb() {
  [[ -n "${TESSARY_UNDER_XVFB:-}" ]] && return 0
  require_tools xvfb-run xauth
  local marker status=0
  marker="$(mktemp)"
  rm -f "$marker"
  TESSARY_UNDER_XVFB="$marker" xvfb-run -a -s "$xvfb_screen" bash "$0" "$@" || status=$?
  if [[ ! -e "$marker" ]]; then
    env_fail "Xvfb did not start (xvfb-run exited with $status)"
  fi
  rm -f "$marker"
  exit "$status"
}

# Called first thing inside Xvfb, so the wrapper knows the display came up.
mark_xvfb_started() { touch "$TESSARY_UNDER_XVFB"; }

# Polls a command until it succeeds or the seconds run out.
wait_until() {
  local seconds="$1"; shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}

# The start of a script that runs the program on a virtual display: the program must be built,
# the script runs again inside Xvfb, the tools named before `--` must be installed, and the
# folders are isolated. The words after `--` are the script's own arguments, for its rerun.
#   begin_display_test WebKitWebDriver node -- "$@"
begin_display_test() {
  local tools=()
  while (($#)) && [[ "$1" != -- ]]; do tools+=("$1"); shift; done
  (($#)) && shift
  require_program
  run_under_xvfb "$@"
  mark_xvfb_started
  require_tools "${tools[@]}"
  isolate
}

# Downloads go to the folder the user's settings name, $HOME/Downloads (in download_dir).
use_download_dir() {
  download_dir="$HOME/Downloads"
  mkdir -p "$download_dir"
  echo "XDG_DOWNLOAD_DIR=\"\$HOME/Downloads\"" >"$XDG_CONFIG_HOME/user-dirs.dirs"
}

# Runs a file of node checks in this folder within a time limit, with the program, its
# identifier and the output folder in its environment; further VAR=value words are added to it.
run_checks() {
  local seconds="$1" checks="$2"
  shift 2
  env TESSARY_BIN="$tessary_bin" TESSARY_IDENTIFIER="$app_identifier" TESSARY_DESKTOP_OUTPUT="$output_dir" "$@" \
    timeout "$seconds" node --test-reporter=spec "$desktop_dir/$checks"
}

# run_checks for a school that signs in: a configured sync key and no cloud, so the sign-in sync
# makes a local backup only and never asks for a passphrase, which WebDriver cannot answer in the
# real shell. Runs from the scratch folder so no .env of the checkout is read.
run_school_checks() {
  cd "$scratch"
  run_checks "$1" "$2" CLOUD_ENCRYPTION_KEY="desktop-test-key-0123" "${@:3}"
}
