#!/usr/bin/env bash
# The real program driven through WebKitWebDriver on a virtual display (test builds only).
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_display_test WebKitWebDriver node -- "$@"
use_download_dir
run_checks 90 webdriver_checks.mjs TESSARY_DOWNLOAD_DIR="$download_dir"
