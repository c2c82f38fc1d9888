#!/usr/bin/env bash
# The cardiovascular model's steps per second in Node, then the circulation lab in the real program
# on a virtual display (software GL): milliseconds from opening the lab to its first frame, then
# frames per second over 5 s in the performance preset and over 5 s in the quality preset with the
# CPU milliseconds a frame costs, the WebGL renderer string and the load average. Figures only;
# nothing is checked. Needs a build made with -DTESSARY_AUTOMATION=ON.
#
#   bench/circulation_window.sh            # TESSARY_BUILD_DIR=build-test by default
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${TESSARY_BUILD_DIR:-build-test}
[[ $build_dir == /* ]] || build_dir=$root/$build_dir
program=$build_dir/backend/tessary
[[ -x $program ]] || { echo "no program at $program (build with -DTESSARY_AUTOMATION=ON first)" >&2; exit 1; }
for tool in xvfb-run WebKitWebDriver node; do
  command -v "$tool" >/dev/null || { echo "'$tool' is not installed (scripts/install-deps.sh --tests)" >&2; exit 1; }
done

if [[ -z ${TESSARY_BENCH_UNDER_XVFB:-} ]]; then
  node "$root/bench/cv_model.mjs"
  TESSARY_BENCH_UNDER_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x800x24" bash "$0" "$@"
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch"/{home,data,state,cache,config}
export HOME=$scratch/home XDG_DATA_HOME=$scratch/data XDG_STATE_HOME=$scratch/state XDG_CACHE_HOME=$scratch/cache XDG_CONFIG_HOME=$scratch/config
export NO_AT_BRIDGE=1 CLOUD_ENCRYPTION_KEY=bench-key-0123456
cd "$scratch"
PROGRAM="$program" exec node "$root/bench/circulation_window.mjs"
