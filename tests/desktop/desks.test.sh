#!/usr/bin/env bash
# The library and canteen desks in the real program, driven through WebKitWebDriver on a virtual
# display (test builds only): a book added, issued and returned, a sale recorded, with a
# screenshot of each desk.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_display_test WebKitWebDriver node sqlite3 -- "$@"
run_school_checks 240 desks_checks.mjs
