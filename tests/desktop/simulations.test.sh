#!/usr/bin/env bash
# The vacuum-drop lab in the real program on a virtual display, driven through WebKitWebDriver
# (test builds only): the chamber drawn, a drop, leaving the lab; a screenshot of the lab.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
require_program
run_under_xvfb "$@"
mark_xvfb_started
require_tools WebKitWebDriver node convert
isolate

cd "$scratch"
CLOUD_ENCRYPTION_KEY="desktop-test-key-0123" \
TESSARY_BIN="$tessary_bin" TESSARY_DESKTOP_OUTPUT="$output_dir" \
  timeout 240 node --test-reporter=spec "$desktop_dir/simulations_checks.mjs"
