#!/usr/bin/env bash
# The accountancy page in the real window, driven through WebKitWebDriver on a virtual display
# (test builds only): the bills tab, a Nepali reminder draft (Devanagari needs a font from the
# set-up) and the printable bill. Screenshots of each go to the test output.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_display_test WebKitWebDriver node sqlite3 fc-list -- "$@"
run_school_checks 300 accountancy_checks.mjs
