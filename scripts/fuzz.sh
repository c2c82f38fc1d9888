#!/usr/bin/env bash
# Builds the command dispatcher fuzzer with clang (libFuzzer, AddressSanitizer, UBSan) in
# build-fuzz/ and runs it for a bounded time: TESSARY_FUZZ_SECONDS (default 60).
# Findings (crashing inputs) are written to test-output/fuzz/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-fuzz"
seconds="${TESSARY_FUZZ_SECONDS:-60}"
out="${TESSARY_TEST_OUTPUT:-$root/test-output}/fuzz"
mkdir -p "$out/corpus"

sanitizers="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DTESSARY_FUZZ=ON -DTESSARY_BUILD_TESTS=OFF -DCMAKE_CXX_FLAGS="$sanitizers" >/dev/null
cmake --build "$build" --target command_fuzzer -j "$(nproc)"

# The seeds are copied into a corpus of this run, so the committed folder never changes.
cp "$root/backend/tests/fuzz/seeds/"* "$out/corpus/"
# The fuzzer's private data folder lives here and goes with the run.
export TMPDIR="$(mktemp -d)"
trap 'rm -rf "$TMPDIR"' EXIT
cd "$out"
ASAN_OPTIONS=detect_leaks=0 "$build/backend/command_fuzzer" -max_total_time="$seconds" -timeout=30 \
  -rss_limit_mb=4096 -max_len=4096 -print_final_stats=1 -artifact_prefix="$out/" "$out/corpus"
