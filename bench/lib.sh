# Sourced by the bench wrappers (never run): the project's Node, the build to measure, the checks
# that it and the tools are there, and, from the desktop tests' helpers (tests/desktop/lib.sh),
# private per-user folders and a virtual display. The wrappers print figures; nothing here does.
#
# The build is $TESSARY_BUILD_DIR (a relative name is taken from the repository), else build-test,
# else build when only that one holds a harness: the browser tests' search. It is exported as an
# absolute path, so the .mjs benches and the desktop helpers measure the same build.
#
# Gives: repo_root, build_dir, harness, tessary_bin (the program), app_identifier; the functions
# below and those of tests/desktop/lib.sh (require_tools, require_program, run_under_xvfb with
# mark_xvfb_started, isolate, which makes $scratch, and begin_display_test, which does them all).

bench_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Every bench runs on the Node the build and the tests use (Debian 12's own is older).
source "$bench_root/scripts/node-env.sh"

if [[ -z ${TESSARY_BUILD_DIR:-} ]]; then
  TESSARY_BUILD_DIR=build-test
  if [[ ! -x $bench_root/build-test/backend/tessary-harness && -x $bench_root/build/backend/tessary-harness ]]; then
    TESSARY_BUILD_DIR=build
  fi
fi
[[ $TESSARY_BUILD_DIR == /* ]] || TESSARY_BUILD_DIR=$bench_root/$TESSARY_BUILD_DIR
export TESSARY_BUILD_DIR

source "$bench_root/tests/desktop/lib.sh"
harness=$build_dir/backend/tessary-harness

require_harness() {
  [[ -x $harness ]] || env_fail "no harness at $harness; build it first (TESSARY_BUILD_DIR names the build folder)"
}

# The browser benches drive Chromium through the interface's own test packages.
require_node_modules() {
  [[ -d $repo_root/ui/node_modules ]] || env_fail "no ui/node_modules; run npm ci in ui/ first"
}
