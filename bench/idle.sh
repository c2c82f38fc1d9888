#!/usr/bin/env bash
# CPU time of the program and its web processes at rest, in the real window (WebKitGTK under
# Xvfb, a test build with -DTESSARY_AUTOMATION=ON): the sign-in page, the dashboard, the same
# window showing a static page, and the sign-in page while the window is unfocused and hidden.
# Prints CPU seconds per 10 s for each; nothing is checked.
#
#   TESSARY_BUILD_DIR=build-test bench/idle.sh   (IDLE_SECONDS=10 measured after IDLE_SETTLE=18 untouched)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
begin_display_test WebKitWebDriver node sqlite3 xdotool -- "$@"
cd "$scratch"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)  cores: $(nproc)"
CLOUD_ENCRYPTION_KEY="bench-key-0123456789" \
TESSARY_BIN="$tessary_bin" TESSARY_IDENTIFIER="$app_identifier" \
  timeout 600 node "$repo_root/bench/idle.mjs"
