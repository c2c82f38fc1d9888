#!/usr/bin/env bash
# The records pages with a large school (5,000 students, 300 teachers) in headless Chromium on
# tessary-harness: page load, search per keystroke and save-and-reload times. Figures only.
#
#   bench/records.sh                                   # TESSARY_BUILD_DIR=build by default
#   STUDENTS=10000 TESSARY_BUILD_DIR=build-test bench/records.sh
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${TESSARY_BUILD_DIR:-build}
[[ $build_dir == /* ]] || build_dir=$root/$build_dir
[[ -x $build_dir/backend/tessary-harness ]] || { echo "no harness in $build_dir (build first)" >&2; exit 1; }
[[ -d $root/ui/node_modules ]] || { echo "run npm ci in ui/ first" >&2; exit 1; }

TESSARY_BUILD_DIR=$build_dir exec node "$root/bench/records.mjs"
