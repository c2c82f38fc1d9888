#!/usr/bin/env bash
# The desks (gate, library, canteen, transport) with a large school in headless Chromium on
# tessary-harness: page load and one write-and-reload per desk. Figures only.
#
#   bench/desks.sh                                     # TESSARY_BUILD_DIR=build by default
#   BOOKS=40000 RUNS=9 TESSARY_BUILD_DIR=build-test bench/desks.sh
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${TESSARY_BUILD_DIR:-build}
[[ $build_dir == /* ]] || build_dir=$root/$build_dir
[[ -x $build_dir/backend/tessary-harness ]] || { echo "no harness in $build_dir (build first)" >&2; exit 1; }
[[ -d $root/ui/node_modules ]] || { echo "run npm ci in ui/ first" >&2; exit 1; }
source "$root/scripts/node-env.sh"

TESSARY_BUILD_DIR=$build_dir exec node "$root/bench/desks.mjs"
