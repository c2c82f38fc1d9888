#!/usr/bin/env bash
# The row sync figures of bench/sync_push.sh in the real window (WebKitGTK under Xvfb, a test
# build with -DTESSARY_AUTOMATION=ON), against the cloud stand-in on loopback. Run by
# sync_push.sh; prints figures only.
#
#   TESSARY_BUILD_DIR=build-test bench/sync_window.sh
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
begin_display_test WebKitWebDriver node openssl -- "$@"
cd "$scratch"
TESSARY_BIN="$tessary_bin" TESSARY_IDENTIFIER="$app_identifier" \
  timeout 1800 node "$repo_root/bench/sync_window.mjs"
