#!/usr/bin/env bash
# The desks (gate, library, canteen, transport) with a large school in headless Chromium on
# tessary-harness: page load and one write-and-reload per desk. Figures only.
#
#   bench/desks.sh                                     # the build as bench/lib.sh finds it
#   BOOKS=40000 RUNS=9 TESSARY_BUILD_DIR=build-test bench/desks.sh
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
require_harness
require_node_modules

exec node "$repo_root/bench/desks.mjs"
