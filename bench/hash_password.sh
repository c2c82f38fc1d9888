#!/usr/bin/env bash
# Prints the median wall time of one hash_password (cost 12) and one verify_password call, as
# the page would make them through the bridge. Inline commands run on the main thread, so each
# figure is also how long one call holds that thread.
#
#   bench/hash_password.sh            # RUNS=9, the build as bench/lib.sh finds it
#   RUNS=21 TESSARY_BUILD_DIR=build-release bench/hash_password.sh
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
require_harness
runs=${RUNS:-9}
password=${BENCH_PASSWORD:-bench-password}

# The harness must not touch the user's own application data.
isolate

now_us() { local t=${EPOCHREALTIME/./}; echo $((10#$t)); }

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) exit 1; print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

ms() { awk -v us="$1" 'BEGIN { printf "%.1f ms", us / 1000 }'; }

hash_value() { sed -n 's/.*"ok":true,"value":"\([^"]*\)".*/\1/p'; }

hash_args="{\"password\":\"$password\"}"

session_works() {
  echo '{"cmd":"plugin:app|version","args":{}}' | timeout 20 "$harness" session 2>/dev/null | grep -q '"ok":true'
}

if session_works; then
  mode="one harness session (per call: request line written to answer line read)"
  coproc HARNESS { exec "$harness" session; }
  to=${HARNESS[1]} from=${HARNESS[0]} harness_pid=$HARNESS_PID
  # One request line, one answer line: sets $elapsed (microseconds) and $answer.
  timed_request() {
    local start
    start=$(now_us)
    printf '%s\n' "$1" >&"$to"
    IFS= read -r answer <&"$from"
    elapsed=$(($(now_us) - start))
  }
  timed_request '{"cmd":"plugin:app|version","args":{}}'  # warm-up
  hash_times=() verify_times=()
  for ((i = 0; i < runs; i++)); do
    timed_request "{\"cmd\":\"hash_password\",\"args\":$hash_args}"
    hash_times+=("$elapsed")
    stored=$(hash_value <<<"$answer")
    [[ -n $stored ]] || { echo "hash_password failed: $answer" >&2; exit 1; }
    timed_request "{\"cmd\":\"verify_password\",\"args\":{\"password\":\"$password\",\"hash\":\"$stored\"}}"
    verify_times+=("$elapsed")
    [[ $answer == *'"ok":true,"value":true'* ]] || { echo "verify_password failed: $answer" >&2; exit 1; }
  done
  eval "exec $to>&-"  # end of input ends the session
  wait "$harness_pid" 2>/dev/null || true
  hash_median=$(printf '%s\n' "${hash_times[@]}" | median)
  verify_median=$(printf '%s\n' "${verify_times[@]}" | median)
else
  mode="one harness process per call, minus the median cost of a trivial call"
  # One harness process running one call: sets $elapsed (microseconds) and $answer.
  timed_call() {
    local start
    start=$(now_us)
    answer=$("$harness" call "$@")
    elapsed=$(($(now_us) - start))
  }
  base_times=() hash_times=() verify_times=()
  for ((i = 0; i < runs; i++)); do
    timed_call 'plugin:app|version'
    base_times+=("$elapsed")
  done
  for ((i = 0; i < runs; i++)); do
    timed_call hash_password "$hash_args"
    hash_times+=("$elapsed")
  done
  answer=$("$harness" call hash_password "$hash_args")
  stored=$(hash_value <<<"$answer")
  [[ -n $stored ]] || { echo "hash_password failed: $answer" >&2; exit 1; }
  verify_args="{\"password\":\"$password\",\"hash\":\"$stored\"}"
  for ((i = 0; i < runs; i++)); do
    timed_call verify_password "$verify_args"
    verify_times+=("$elapsed")
  done
  answer=$("$harness" call verify_password "$verify_args")
  [[ $answer == *'"ok":true,"value":true'* ]] || { echo "verify_password failed: $answer" >&2; exit 1; }
  base=$(printf '%s\n' "${base_times[@]}" | median)
  hash_median=$(( $(printf '%s\n' "${hash_times[@]}" | median) - base ))
  verify_median=$(( $(printf '%s\n' "${verify_times[@]}" | median) - base ))
  echo "trivial call (start-up cost subtracted): $(ms "$base")"
fi

echo "measured: $mode, $runs runs each"
echo "hash_password   (cost 12) median: $(ms "$hash_median")"
echo "verify_password (cost 12) median: $(ms "$verify_median")"
