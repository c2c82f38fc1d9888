#!/usr/bin/env bash
# The circulation lab in the real program, driven through WebKitWebDriver on a virtual display
# (test builds only): the heart drawn (screenshot in the output folder) and a PNG saved through
# the window's downloads.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_display_test WebKitWebDriver node -- "$@"
use_download_dir
run_school_checks 300 circulation_checks.mjs TESSARY_DOWNLOAD_DIR="$download_dir"
