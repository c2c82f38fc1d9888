#!/usr/bin/env bash
# Dialog fields as WebKitGTK draws them in the real window, driven through WebKitWebDriver on a
# virtual display wide enough for a laptop's window (test builds only): an empty date field looks
# empty and a chosen date shows, and a select's long choice stays inside its dialog, at 960 and
# 1366 pixels wide. Screenshots of each dialog go to the test output.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
xvfb_screen="-screen 0 1400x900x24"
begin_display_test WebKitWebDriver node sqlite3 -- "$@"
[[ -x /usr/bin/convert ]] || env_fail "ImageMagick is not installed (package imagemagick)"
run_school_checks 300 forms_checks.mjs
