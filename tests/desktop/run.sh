#!/usr/bin/env bash
# Runs every desktop test script (tests/desktop/*.test.sh) against the real program under Xvfb.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# Each script has a time limit, so a stuck one fails with its name and the others still run.
limit=600
status=0
shopt -s nullglob
for t in "$here"/*.test.sh; do
  echo "--- $(basename "$t")"
  rc=0 start=$SECONDS
  timeout --kill-after=20 "$limit" bash "$t" || rc=$?
  # 124 alone could come from a time limit inside the script.
  if ((rc && SECONDS - start >= limit)); then echo "--- $(basename "$t"): stopped after its time limit of $limit s"; fi
  if ((rc)); then status=1; fi
done
exit $status
