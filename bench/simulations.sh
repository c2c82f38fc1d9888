#!/usr/bin/env bash
# Figures for the simulation pages; nothing is checked:
#   - the labs' pure functions in Node (drop physics steps, emotion scores, syllables per second);
#   - the vacuum-drop lab in headless Chromium on tessary-harness and in the real window under
#     Xvfb: time from clicking PLAY to the first drawn frame (first visit, which loads the 3D
#     chunk, and later visits), frames drawn in 5 s of a drop with their CPU cost, and the WebGL
#     renderer string;
#   - the entry chunk's size now and before the simulation code (bench/entry_chunk.sh).
# Needs a build made with -DTESSARY_AUTOMATION=ON for the window figures.
#
#   bench/simulations.sh                        # TESSARY_BUILD_DIR=build-test, VISITS=5
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${TESSARY_BUILD_DIR:-build-test}
[[ $build_dir == /* ]] || build_dir=$root/$build_dir
program=$build_dir/backend/tessary
[[ -x $build_dir/backend/tessary-harness && -x $program ]] || { echo "no build in $build_dir (build first)" >&2; exit 1; }
for tool in xvfb-run WebKitWebDriver node; do
  command -v "$tool" >/dev/null || { echo "'$tool' is not installed (scripts/install-deps.sh --tests)" >&2; exit 1; }
done

node "$root/bench/drop_physics.mjs"
"$root/bench/entry_chunk.sh"
TESSARY_BUILD_DIR=$build_dir node "$root/bench/simulations_chromium.mjs"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch"/{home,data,state,cache,config,runtime}
chmod 700 "$scratch/runtime"
cd "$scratch"
HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" XDG_STATE_HOME="$scratch/state" XDG_CACHE_HOME="$scratch/cache" \
XDG_CONFIG_HOME="$scratch/config" XDG_RUNTIME_DIR="$scratch/runtime" NO_AT_BRIDGE=1 \
CLOUD_ENCRYPTION_KEY="bench-key-0123456789" PROGRAM="$program" \
  xvfb-run -a -s "-screen 0 1280x800x24" node "$root/bench/simulations_window.mjs"
