#!/usr/bin/env bash
# Without any display the program stops at once with code 101 and says why on its error stream.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
require_program
isolate

status=0
env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 "$tessary_bin" >"$scratch/out" 2>"$scratch/err" || status=$?
[[ "$status" == 101 ]] || fail "exit code $status without a display, expected 101 ($(head -c 300 "$scratch/err"))"
grep -qi 'display' "$scratch/err" || fail "the error stream does not mention the display: $(head -c 300 "$scratch/err")"
[[ -z "$(ls -A "$XDG_DATA_HOME")" ]] || fail "files were created although the program could not start"
pass "no display: exit 101 with \"$(head -n 1 "$scratch/err")\""
