#!/usr/bin/env bash
# The school database across three starts of the real program on one data folder (test builds
# only): the first creates and migrates it, the second repairs it before the page's load, the
# third finds it locked by another program and still shows its window.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_display_test WebKitWebDriver node sqlite3 xdotool -- "$@"
run_checks 90 database_checks.mjs
