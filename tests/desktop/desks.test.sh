#!/usr/bin/env bash
# The library and canteen desks in the real program, driven through WebKitWebDriver on a virtual
# display (test builds only): a book added, issued and returned, a sale recorded, with a
# screenshot of each desk.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
require_program
run_under_xvfb "$@"
mark_xvfb_started
require_tools WebKitWebDriver node sqlite3
isolate

# A configured sync key and no cloud: the sign-in sync makes a local backup only and never asks
# for a passphrase, which WebDriver cannot answer in the real shell. Run from the scratch folder
# so no .env of the checkout is read.
cd "$scratch"
CLOUD_ENCRYPTION_KEY="desktop-test-key-0123" \
TESSARY_BIN="$tessary_bin" TESSARY_IDENTIFIER="$app_identifier" TESSARY_DESKTOP_OUTPUT="$output_dir" \
  timeout 240 node --test-reporter=spec "$desktop_dir/desks_checks.mjs"
