#!/usr/bin/env bash
# The Settings page in the real window, driven through WebKitWebDriver on a virtual display (test
# builds only): a theme saved and applied, and SYNC NOW against the cloud stand-in, with
# screenshots of both.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_display_test WebKitWebDriver node sqlite3 openssl -- "$@"
# SYNC NOW uses the configured key too. The checks start the cloud stand-in and name it to the
# program through its environment.
run_school_checks 240 settings_checks.mjs
