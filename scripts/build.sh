#!/usr/bin/env bash
# Installs what is missing and builds. Usage: build.sh <build folder> [extra cmake options…]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build_dir="$1"; shift

# npm ci only when the lock file changed since the last install.
stamp="$root/ui/node_modules/.tessary-lock"
if [[ ! -f "$stamp" ]] || ! cmp -s "$root/ui/package-lock.json" "$stamp"; then
  (cd "$root/ui" && npm ci --no-audit --no-fund --loglevel=error)
  cp "$root/ui/package-lock.json" "$stamp"
fi

cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build_dir" -j "$(nproc)"
