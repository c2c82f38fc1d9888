#!/usr/bin/env bash
# The real program driven through WebKitWebDriver on a virtual display (test builds only).
set -euo pipefail
source "$(dirname "$0")/lib.sh"
require_program
run_under_xvfb "$@"
mark_xvfb_started
require_tools WebKitWebDriver node
isolate

# Downloads go to the folder the user's settings name.
download_dir="$HOME/Downloads"
mkdir -p "$download_dir"
echo "XDG_DOWNLOAD_DIR=\"\$HOME/Downloads\"" >"$XDG_CONFIG_HOME/user-dirs.dirs"

TESSARY_BIN="$tessary_bin" TESSARY_IDENTIFIER="$app_identifier" TESSARY_DESKTOP_OUTPUT="$output_dir" TESSARY_DOWNLOAD_DIR="$download_dir" \
  timeout 90 node --test-reporter=spec "$desktop_dir/webdriver_checks.mjs"
