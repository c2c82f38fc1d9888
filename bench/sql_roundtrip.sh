#!/usr/bin/env bash
# SQL round trips from the page compared with SQLite itself: the median round trip of a one-row
# select by id on a 100,000-row table and the time of one execute_batch of 10,000 inserts,
# measured inside a page of the real web view (the automation build under Xvfb, through
# WebDriver), inside a page of headless Chromium on `tessary-harness http`, and from a small C++
# program straight against SQLite (the floor). Prints figures only.
#
#   bench/sql_roundtrip.sh                          # TESSARY_BUILD_DIR=build-test
#   TESSARY_BUILD_DIR=build-shell bench/sql_roundtrip.sh
#
# The build must be made with -DTESSARY_AUTOMATION=ON; the workload is bench/sql_workload.json.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${TESSARY_BUILD_DIR:-build-test}
[[ $build_dir == /* ]] || build_dir=$root/$build_dir
program=$build_dir/backend/tessary

[[ -x $program ]] || { echo "no program at $program (build with -DTESSARY_AUTOMATION=ON first)" >&2; exit 1; }
[[ -x $build_dir/backend/tessary-harness ]] || { echo "no tessary-harness in $build_dir/backend" >&2; exit 1; }
for tool in xvfb-run WebKitWebDriver node c++ sqlite3 /usr/bin/chromium; do
  command -v "$tool" >/dev/null || { echo "'$tool' is not installed (scripts/install-deps.sh --tests)" >&2; exit 1; }
done

if [[ -z ${TESSARY_BENCH_UNDER_XVFB:-} ]]; then
  TESSARY_BENCH_UNDER_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x800x24" bash "$0" "$@"
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export NO_AT_BRIDGE=1

# The floor is built here, with the system's SQLite, and never joins the project build.
c++ -std=c++20 -O2 -o "$scratch/sql_floor" "$root/bench/sql_floor.cpp" -lsqlite3

PROGRAM="$program" FLOOR="$scratch/sql_floor" SCRATCH="$scratch" TESSARY_BUILD_DIR="$build_dir" \
  node "$root/bench/sql_roundtrip.mjs"
