#!/usr/bin/env bash
# The records pages with a large school (5,000 students, 300 teachers) in headless Chromium on
# tessary-harness: page load, search per keystroke and save-and-reload times. Figures only.
#
#   bench/records.sh                                   # the build as bench/lib.sh finds it
#   STUDENTS=10000 TESSARY_BUILD_DIR=build-test bench/records.sh
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
require_harness
require_node_modules

exec node "$repo_root/bench/records.mjs"
