#!/usr/bin/env bash
# SQL round trips from the page compared with SQLite itself: the median round trip of a one-row
# select by id on a 100,000-row table and the time of one execute_batch of 10,000 inserts,
# measured inside a page of the real web view (the automation build under Xvfb, through
# WebDriver), inside a page of headless Chromium on `tessary-harness http`, and from a small C++
# program straight against SQLite (the floor). Prints figures only.
#
#   bench/sql_roundtrip.sh                          # the build as bench/lib.sh finds it
#   TESSARY_BUILD_DIR=build-shell bench/sql_roundtrip.sh
#
# The build must be made with -DTESSARY_AUTOMATION=ON; the workload is bench/sql_workload.json.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
require_program
require_harness
require_tools WebKitWebDriver node c++ sqlite3 /usr/bin/chromium

run_under_xvfb "$@"
mark_xvfb_started
isolate

# The floor is built here, with the system's SQLite, and never joins the project build.
c++ -std=c++20 -O2 -o "$scratch/sql_floor" "$repo_root/bench/sql_floor.cpp" -lsqlite3

PROGRAM="$tessary_bin" FLOOR="$scratch/sql_floor" SCRATCH="$scratch" node "$repo_root/bench/sql_roundtrip.mjs"
