#!/usr/bin/env bash
# The accountancy page at a large school's size (bench/accountancy_data.sql: 5,000 students, 200
# structures, 50,000 bills with 120,000 lines, 5 years), driven in headless Chromium on
# tessary-harness: opening the bills tab, saving a bill and a payment, the new-bill form, LOAD
# CLASS STRUCTURE, the ledger and its search, the reminders and a draft, the printable bill, the
# year rollover with 200 and 2,000 structures, and the bridge's select of every bill and a
# six-statement unit. Prints median and p95 of each; nothing is checked.
#
#   bench/accountancy.sh                      # TESSARY_BUILD_DIR=build-test by default
#   RUNS=9 TESSARY_BUILD_DIR=build bench/accountancy.sh
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${TESSARY_BUILD_DIR:-build-test}
[[ $build_dir == /* ]] || build_dir=$root/$build_dir
[[ -x $build_dir/backend/tessary-harness ]] || { echo "no harness in $build_dir (build first)" >&2; exit 1; }
[[ -d $root/ui/node_modules ]] || { echo "run npm ci in ui/ first" >&2; exit 1; }
for tool in sqlite3 /usr/bin/chromium; do
  command -v "$tool" >/dev/null || { echo "'$tool' is not installed (scripts/install-deps.sh --tests)" >&2; exit 1; }
done

TESSARY_BUILD_DIR=$build_dir exec node "$root/bench/accountancy.mjs"
