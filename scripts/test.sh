#!/usr/bin/env bash
# Sets up everything on Debian 12, builds the test configuration and runs every test.
# Test outputs (screenshots, logs) go to test-output/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-test"
export TESSARY_TEST_OUTPUT="$root/test-output"
export TESSARY_BUILD_DIR="$build"
mkdir -p "$TESSARY_TEST_OUTPUT"

"$root/scripts/install-deps.sh" --tests
# The test build is automatable and its update site is this machine, so nothing it sends leaves it.
# The fixed port is where the browser tests start the update-site stand-in. The two addresses are
# passed too: a build folder configured earlier keeps the ones derived from its old host.
update_host="localhost:48443"
"$root/scripts/build.sh" "$build" -DTESSARY_AUTOMATION=ON -DTESSARY_UPDATE_HOST="$update_host" \
  -DTESSARY_MANIFEST_URL="https://www.$update_host/version.json" \
  -DTESSARY_DEFAULT_DOWNLOAD_URL="https://www.$update_host/downloads/Tessary-Demo.exe"
# Every stage runs on the Node the build used.
source "$root/scripts/node-env.sh"

# Every stage has a time limit of its own, so a stuck stage fails instead of holding the run.
# Inside a stage each test file (each native test) has a shorter one that names the file.
failed=()
stage() {
  local name="$1" minutes="$2"; shift 2
  echo "=== $name"
  local rc=0 start=$SECONDS
  timeout --kill-after=30 "${minutes}m" "$@" || rc=$?
  # 124 alone could come from a time limit inside the stage.
  if ((rc && SECONDS - start >= minutes * 60)); then echo "=== $name: stopped after its time limit of $minutes minutes"; fi
  if ((rc)); then
    failed+=("$name")
    echo "=== $name: failed after $((SECONDS - start)) s"
  else
    echo "=== $name: passed in $((SECONDS - start)) s"
  fi
}

stage "layer check" 5 node "$root/scripts/check-layers.mjs"
stage "native unit tests" 30 ctest --test-dir "$build" --output-on-failure --timeout 300 -j "$(nproc)"
stage "interface unit tests" 30 bash -c "cd '$root/ui' && npm run --silent test:unit"
stage "browser tests" 60 bash -c "cd '$root/ui' && npm run --silent test:e2e"
stage "desktop tests" 30 "$root/tests/desktop/run.sh"
# Builds its own clang configuration (build-fuzz/), then fuzzes for TESSARY_FUZZ_SECONDS (60).
stage "command fuzzer" 30 "$root/scripts/fuzz.sh"

if ((${#failed[@]})); then
  echo "FAILED stages: ${failed[*]}"
  exit 1
fi
echo "All test stages passed."
