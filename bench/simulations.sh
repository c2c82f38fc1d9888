#!/usr/bin/env bash
# Figures for the simulation pages; nothing is checked:
#   - the labs' pure functions in Node (drop physics steps, emotion scores, syllables per second);
#   - the vacuum-drop lab in headless Chromium on tessary-harness and in the real window under
#     Xvfb: time from clicking PLAY to the first drawn frame (first visit, which loads the 3D
#     chunk, and later visits), frames drawn in 5 s of a drop with their CPU cost, and the WebGL
#     renderer string;
#   - the entry chunk's size now and before the simulation code (bench/entry_chunk.sh).
# Needs a build made with -DTESSARY_AUTOMATION=ON for the window figures.
#
#   bench/simulations.sh                        # the build as bench/lib.sh finds it, VISITS=5
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
require_harness
require_program
require_tools WebKitWebDriver node

# The figures without a window come first, outside the virtual display.
if [[ -z ${TESSARY_UNDER_XVFB:-} ]]; then
  node "$repo_root/bench/drop_physics.mjs"
  "$repo_root/bench/entry_chunk.sh"
  node "$repo_root/bench/simulations_chromium.mjs"
fi
run_under_xvfb "$@"
mark_xvfb_started
isolate
cd "$scratch"
CLOUD_ENCRYPTION_KEY="bench-key-0123456789" PROGRAM="$tessary_bin" node "$repo_root/bench/simulations_window.mjs"
