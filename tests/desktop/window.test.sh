#!/usr/bin/env bash
# A plain start of the real program on a virtual display: the window "Tessary" at 1280×800 with
# the application icon, a screenshot of the page, a minimum width that keeps LOGOUT in view, and a
# clean exit (code 0) when the window is closed like a window manager would, and when another
# client destroys it (the README's `xdotool … windowclose`).
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_display_test xdotool xwininfo xprop cc -- "$@"
[[ -x /usr/bin/import && -x /usr/bin/convert ]] || env_fail "ImageMagick is not installed (package imagemagick)"

cc -O1 -o "$scratch/close_window" "$desktop_dir/close_window.c" -lX11 2>"$scratch/cc.log" ||
  env_fail "cannot build the window-closing helper (libx11-dev): $(cat "$scratch/cc.log")"

log="$output_dir/window-run.log"
"$tessary_bin" >"$log" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; remove_scratch' EXIT

find_window() { window="$(xdotool search --onlyvisible --name '^Tessary$' 2>/dev/null | head -n 1)" && [[ -n "$window" ]]; }
if ! wait_until 20 find_window; then
  kill -0 "$pid" 2>/dev/null || fail "the program ended before showing its window: $(tail -n 5 "$log")"
  fail "no visible window titled \"Tessary\" within 20 s"
fi
pass "window \"Tessary\" shown"

info="$(xwininfo -id "$window")"
width="$(awk '/^ *Width:/ {print $2}' <<<"$info")"
height="$(awk '/^ *Height:/ {print $2}' <<<"$info")"
[[ "$width" == 1280 && "$height" == 800 ]] || fail "window is ${width}x${height}, expected 1280x800"
pass "window is 1280x800"

xprop -id "$window" WM_CLASS | grep -qF "\"$app_identifier\"" ||
  fail "WM_CLASS does not name the application: $(xprop -id "$window" WM_CLASS)"
# The icon is set just after the window is mapped; a loaded machine may map first and set it later.
has_icon() { xprop -id "$window" _NET_WM_ICON 2>/dev/null | grep -q 'Icon (128 x 128)'; }
wait_until 10 has_icon || fail "the window carries no 128x128 icon"
pass "WM_CLASS and 128x128 icon set"

# Until the page is rendered the screen is one flat colour (GTK's light grey, the view's white,
# or black); give it a moment so the screenshot shows the page.
shot="$output_dir/window.png"
painted() {
  /usr/bin/import -window root "$shot" 2>/dev/null &&
    [[ "$(/usr/bin/convert "$shot" -format '%[fx:standard_deviation>0 || (mean>0.01 && mean<0.95) ? 1 : 0]' info:)" == 1 ]]
}
wait_until 10 painted || echo "note: the screen still looks blank after 10 s; see $shot" >&2
[[ -s "$shot" ]] || fail "no screenshot was written"
pass "screenshot saved to $shot"

# The page hides its sidebar, and LOGOUT with it, at 900 pixels and below: the window must not get
# that narrow. Asked for 700×400, it keeps its minimum instead (the settling pause is no measure).
xdotool windowsize "$window" 700 400
sleep 2
info="$(xwininfo -id "$window")"
width="$(awk '/^ *Width:/ {print $2}' <<<"$info")"
((width >= 960)) || fail "the window became ${width} pixels wide; the sidebar and LOGOUT vanish below 901"
pass "the window keeps at least 960 pixels of width (it is $width)"

"$scratch/close_window" "$window" || fail "could not send the close request to the window"
exited() { ! kill -0 "$pid" 2>/dev/null; }
wait_until 10 exited || fail "the program did not end within 10 s of its window being closed"
status=0
wait "$pid" || status=$?
[[ "$status" == 0 ]] || fail "the program ended with code $status after its window was closed"
pass "closing the window ends the program with code 0"

! grep -E -- '-CRITICAL|\*\* ERROR' "$log" || fail "the program logged critical errors (see $log)"
pass "no critical GLib/GTK messages"

# `xdotool windowclose` destroys the X window from outside. Requests already on their way then fail
# (BadDrawable), which used to end the program with an X error and code 1.
log="$output_dir/window-destroyed-run.log"
"$tessary_bin" >"$log" 2>&1 &
pid=$!
wait_until 20 find_window || fail "no visible window on the second start: $(tail -n 5 "$log")"
wait_until 10 painted || true  # destroyed while the page draws, as a user would find it
xdotool search --name '^Tessary$' windowclose || fail "xdotool could not destroy the window"
wait_until 10 exited || fail "the program did not end within 10 s of its window being destroyed"
status=0
wait "$pid" || status=$?
[[ "$status" == 0 ]] || fail "the program ended with code $status after xdotool destroyed its window: $(tail -n 8 "$log")"
! grep -E -- 'X Window System error|-CRITICAL|(Gdk|Gtk|GLib-GObject)-WARNING' "$log" ||
  fail "the program logged X errors or GTK warnings after xdotool destroyed its window (see $log)"
pass "xdotool windowclose ends the program with code 0 and no X error"
