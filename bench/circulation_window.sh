#!/usr/bin/env bash
# The cardiovascular model's steps per second in Node, then the circulation lab in the real program
# on a virtual display (software GL): milliseconds from opening the lab to its first frame, then
# frames per second over 5 s in the performance preset and over 5 s in the quality preset with the
# CPU milliseconds a frame costs, the WebGL renderer string and the load average. Figures only;
# nothing is checked. Needs a build made with -DTESSARY_AUTOMATION=ON.
#
#   bench/circulation_window.sh            # the build as bench/lib.sh finds it
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
require_program
require_tools WebKitWebDriver node

[[ -n ${TESSARY_UNDER_XVFB:-} ]] || node "$repo_root/bench/cv_model.mjs"
run_under_xvfb "$@"
mark_xvfb_started
isolate
cd "$scratch"
CLOUD_ENCRYPTION_KEY=bench-key-0123456 PROGRAM="$tessary_bin" node "$repo_root/bench/circulation_window.mjs"
