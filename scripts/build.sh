#!/usr/bin/env bash
# Installs what is missing and builds. Usage: build.sh <build folder> [extra cmake options…]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build_dir="$1"; shift
source "$root/scripts/node-env.sh"

# npm ci only when the lock file changed since the last install.
stamp="$root/ui/node_modules/.tessary-lock"
if [[ ! -f "$stamp" ]] || ! cmp -s "$root/ui/package-lock.json" "$stamp"; then
  (cd "$root/ui" && npm ci --no-audit --no-fund --loglevel=error) ||
    setup_fail "npm ci in ui/ failed (see npm's messages above; is the npm registry reachable?)"
  cp "$root/ui/package-lock.json" "$stamp"
fi

cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null ||
  setup_fail "configuring the build in $build_dir failed (cmake)"
cmake --build "$build_dir" -j "$(nproc)" ||
  setup_fail "building in $build_dir failed"
