#!/usr/bin/env bash
# The accountancy page in the real window, driven through WebKitWebDriver on a virtual display
# (test builds only): the bills tab, a Nepali reminder draft (Devanagari needs a font from the
# set-up) and the printable bill. Screenshots of each go to the test output.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
require_program
run_under_xvfb "$@"
mark_xvfb_started
require_tools WebKitWebDriver node sqlite3 fc-list
isolate

cd "$scratch"
CLOUD_ENCRYPTION_KEY="desktop-test-key-0123" \
TESSARY_BIN="$tessary_bin" TESSARY_IDENTIFIER="$app_identifier" TESSARY_DESKTOP_OUTPUT="$output_dir" \
  timeout 300 node --test-reporter=spec "$desktop_dir/accountancy_checks.mjs"
