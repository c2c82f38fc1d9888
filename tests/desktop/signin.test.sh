#!/usr/bin/env bash
# The first day of a school in the real program, driven through WebKitWebDriver on a virtual
# display (test builds only): first start, registration, sign-in, the dashboard, sign-out, with a
# screenshot of each screen.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_display_test WebKitWebDriver node sqlite3 -- "$@"
run_school_checks 150 signin_checks.mjs
