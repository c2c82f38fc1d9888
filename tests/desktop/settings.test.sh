#!/usr/bin/env bash
# The Settings page in the real window, driven through WebKitWebDriver on a virtual display (test
# builds only): a theme saved and applied, and SYNC NOW against the cloud stand-in, with
# screenshots of both.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
require_program
run_under_xvfb "$@"
mark_xvfb_started
require_tools WebKitWebDriver node sqlite3 openssl
isolate

# A configured sync key: the sign-in sync and SYNC NOW use it, so the passphrase prompt, which
# WebDriver cannot answer in the real shell, is never reached. The checks start the cloud stand-in
# and name it to the program through its environment. Run from the scratch folder so no .env of
# the checkout is read.
cd "$scratch"
CLOUD_ENCRYPTION_KEY="desktop-test-key-0123" \
TESSARY_BIN="$tessary_bin" TESSARY_IDENTIFIER="$app_identifier" TESSARY_DESKTOP_OUTPUT="$output_dir" \
  timeout 240 node --test-reporter=spec "$desktop_dir/settings_checks.mjs"
