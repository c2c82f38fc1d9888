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
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
require_harness
require_node_modules

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
node "$repo_root/bench/sync_push.mjs"
if [[ ${WINDOW:-1} != 0 ]]; then
  bash "$repo_root/bench/sync_window.sh"
fi
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
