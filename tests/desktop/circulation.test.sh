#!/usr/bin/env bash
# The circulation lab in the real program, driven through WebKitWebDriver on a virtual display
# (test builds only): the heart drawn (screenshot in the output folder) and a PNG saved through
# the window's downloads.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
require_program
run_under_xvfb "$@"
mark_xvfb_started
require_tools WebKitWebDriver node
isolate

download_dir="$HOME/Downloads"
mkdir -p "$download_dir"
echo "XDG_DOWNLOAD_DIR=\"\$HOME/Downloads\"" >"$XDG_CONFIG_HOME/user-dirs.dirs"

# A configured sync key and no cloud: the sign-in sync never asks for a passphrase.
cd "$scratch"
CLOUD_ENCRYPTION_KEY="desktop-test-key-0123" \
TESSARY_BIN="$tessary_bin" TESSARY_DESKTOP_OUTPUT="$output_dir" TESSARY_DOWNLOAD_DIR="$download_dir" \
  timeout 300 node --test-reporter=spec "$desktop_dir/circulation_checks.mjs"
