#!/usr/bin/env bash
# The accountancy page at a large school's size (bench/accountancy_data.sql: 5,000 students, 200
# structures, 50,000 bills with 120,000 lines, 5 years), driven in headless Chromium on
# tessary-harness: opening the bills tab, saving a bill and a payment, the new-bill form, LOAD
# CLASS STRUCTURE, the ledger and its search, the reminders and a draft, the printable bill, the
# year rollover with 200 and 2,000 structures, and the bridge's select of every bill and a
# six-statement unit. Prints median and p95 of each; nothing is checked.
#
#   bench/accountancy.sh                      # the build as bench/lib.sh finds it
#   RUNS=9 TESSARY_BUILD_DIR=build bench/accountancy.sh
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
require_harness
require_node_modules
require_tools sqlite3 /usr/bin/chromium

exec node "$repo_root/bench/accountancy.mjs"
