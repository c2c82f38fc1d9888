#!/usr/bin/env bash
# The row sync of a generated 30,000-row school against the cloud stand-in on loopback: first
# push, a push after one edit, a push with nothing changed, the sign-out's closing run and a
# pull of every row on a second installation, with rows a second and the ratio to the floor (one
# PBKDF2 derivation plus AES-GCM per row, measured in the same run). First in headless Chromium
# on tessary-harness, with the bridge calls of a forced run and of a push after one edit, then in
# the real window (WebKitGTK under Xvfb; needs a test build with -DTESSARY_AUTOMATION=ON).
# Figures only; nothing is checked.
#
#   TESSARY_BUILD_DIR=build-test bench/sync_push.sh
#   BILLS=2000 TESSARY_BUILD_DIR=build-test bench/sync_push.sh    # a smaller school
#   WINDOW=0 bench/sync_push.sh                                    # headless only
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${TESSARY_BUILD_DIR:-build}
[[ $build_dir == /* ]] || build_dir=$root/$build_dir
[[ -x $build_dir/backend/tessary-harness ]] || { echo "no harness in $build_dir (build first)" >&2; exit 1; }
[[ -d $root/ui/node_modules ]] || { echo "run npm ci in ui/ first" >&2; exit 1; }

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
TESSARY_BUILD_DIR=$build_dir node "$root/bench/sync_push.mjs"
if [[ ${WINDOW:-1} != 0 ]]; then
  TESSARY_BUILD_DIR=$build_dir bash "$root/bench/sync_window.sh"
fi
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
