#!/usr/bin/env bash
# The Students page of a school with 5,000 pupils in the real window (WebKitGTK under Xvfb, a test
# build with -DTESSARY_AUTOMATION=ON): page open until the rows are painted, one search keystroke
# until the next frame, and a save until its message. Prints figures and leaves a screenshot in
# test-output/desktop/records-window.png. Nothing is checked.
#
#   TESSARY_BUILD_DIR=build-test bench/records_window.sh
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
begin_display_test WebKitWebDriver node sqlite3 -- "$@"
cd "$scratch"
CLOUD_ENCRYPTION_KEY="bench-key-0123456789" \
TESSARY_BIN="$tessary_bin" TESSARY_IDENTIFIER="$app_identifier" TESSARY_DESKTOP_OUTPUT="$output_dir" \
  timeout 600 node "$repo_root/bench/records_window.mjs"
