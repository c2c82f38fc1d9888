#!/usr/bin/env bash
# Sets up everything on Debian 12, builds the program and starts it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build"
# Without a display the window has nowhere to go: say so, rather than start it where nobody sees it.
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "Tessary is built ($root/build/backend/tessary) but not started: this session has no display" \
    "(neither DISPLAY nor WAYLAND_DISPLAY is set). Run ./scripts/run.sh from a desktop session to start it." >&2
  exit 0
fi
exec "$root/build/backend/tessary"
