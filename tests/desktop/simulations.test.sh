#!/usr/bin/env bash
# The vacuum-drop lab in the real program on a virtual display, driven through WebKitWebDriver
# (test builds only): the chamber drawn, a drop, leaving the lab; a screenshot of the lab.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_display_test WebKitWebDriver node convert -- "$@"
run_school_checks 240 simulations_checks.mjs
