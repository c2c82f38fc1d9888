#!/usr/bin/env bash
# The school database across three starts of the real program on one data folder (test builds
# only): the first creates and migrates it, the second repairs it before the page's load, the
# third finds it locked by another program and still shows its window.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
require_program
run_under_xvfb "$@"
mark_xvfb_started
require_tools WebKitWebDriver node sqlite3 xdotool
isolate

TESSARY_BIN="$tessary_bin" TESSARY_IDENTIFIER="$app_identifier" TESSARY_DESKTOP_OUTPUT="$output_dir" \
  timeout 90 node --test-reporter=spec "$desktop_dir/database_checks.mjs"
