#!/usr/bin/env bash
# Runs every desktop test script (tests/desktop/*.test.sh) against the real program under Xvfb.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
status=0
shopt -s nullglob
for t in "$here"/*.test.sh; do
  echo "--- $(basename "$t")"
  if ! bash "$t"; then status=1; fi
done
exit $status
