#!/usr/bin/env bash
# One running copy per user: a second start brings the first copy's window back to the front and
# ends at once, so two copies never work on the same database.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_display_test xdotool -- "$@"

log="$output_dir/single-copy-first.log"
"$tessary_bin" >"$log" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; remove_scratch' EXIT

visible_windows() { xdotool search --onlyvisible --name '^Tessary$' 2>/dev/null || true; }
find_window() { window="$(visible_windows | head -n 1)" && [[ -n "$window" ]]; }
wait_until 20 find_window || fail "the first copy showed no window \"Tessary\" within 20 s: $(tail -n 5 "$log")"
pass "the first copy shows its window"

# Out of sight, as if minimised or behind other windows.
xdotool windowunmap "$window"
hidden() { [[ -z "$(visible_windows)" ]]; }
wait_until 5 hidden || fail "the window could not be hidden for the test"

second_log="$output_dir/single-copy-second.log"
rc=0
timeout 20 "$tessary_bin" >"$second_log" 2>&1 || rc=$?
[[ "$rc" == 0 ]] || fail "the second start ended with code $rc (124: it kept running): $(tail -n 5 "$second_log")"
grep -q "already running" "$second_log" || fail "the second start did not say why it ended: $(cat "$second_log")"
pass "the second start ends at once with code 0 and says the program is already running"

wait_until 10 find_window || fail "the first copy's window did not come back to the front"
[[ "$(visible_windows | wc -l)" == 1 ]] || fail "more than one window \"Tessary\" is shown"
kill -0 "$pid" 2>/dev/null || fail "the first copy ended"
pass "the first copy's window is shown again, and it is the only one"

kill "$pid"
wait "$pid" 2>/dev/null || true
timeout 20 "$tessary_bin" >"$second_log" 2>&1 &
next=$!
trap 'kill "$next" 2>/dev/null || true; remove_scratch' EXIT
wait_until 20 find_window || fail "after the first copy ended, a new start showed no window: $(tail -n 5 "$second_log")"
pass "once the first copy has ended, the next start runs (its lock went with it)"
kill "$next"
