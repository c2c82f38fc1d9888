#!/usr/bin/env bash
# Pushes a generated school (1,000 students, 100 staff, 30,000 bills) from a page in headless
# Chromium on tessary-harness to the cloud stand-in on loopback, and prints: rows encrypted per
# second (one at a time and eight at once), rows pushed per second, the stages and total time of
# a full backup run, and the page's peak JavaScript heap. Figures only; nothing is checked.
#
#   bench/sync_push.sh                                 # TESSARY_BUILD_DIR=build by default
#   BILLS=2000 TESSARY_BUILD_DIR=build-sync bench/sync_push.sh
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${TESSARY_BUILD_DIR:-build}
[[ $build_dir == /* ]] || build_dir=$root/$build_dir
[[ -x $build_dir/backend/tessary-harness ]] || { echo "no harness in $build_dir (build first)" >&2; exit 1; }
[[ -d $root/ui/node_modules ]] || { echo "run npm ci in ui/ first" >&2; exit 1; }

TESSARY_BUILD_DIR=$build_dir exec node "$root/bench/sync_push.mjs"
