#!/usr/bin/env bash
# The first day of a school in the real program, driven through WebKitWebDriver on a virtual
# display (test builds only): first start, registration, sign-in, the dashboard, sign-out, with a
# screenshot of each screen.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
require_program
run_under_xvfb "$@"
mark_xvfb_started
require_tools WebKitWebDriver node sqlite3
isolate

# A configured sync key and no cloud: the sign-in sync runs with the key (a local backup only), so
# the passphrase prompt, which WebDriver cannot answer in the real shell, is never reached. Run
# from the scratch folder so no .env of the checkout is read.
cd "$scratch"
CLOUD_ENCRYPTION_KEY="desktop-test-key-0123" \
TESSARY_BIN="$tessary_bin" TESSARY_IDENTIFIER="$app_identifier" TESSARY_DESKTOP_OUTPUT="$output_dir" \
  timeout 150 node --test-reporter=spec "$desktop_dir/signin_checks.mjs"
