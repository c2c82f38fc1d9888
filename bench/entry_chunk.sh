#!/usr/bin/env bash
# The interface's entry chunk (the script every start loads) built from this checkout and from an
# earlier commit, by default the one before the first simulation code: bytes raw and gzip-compressed,
# and whether three.js is in it. Both builds use this checkout's node_modules, so only the code
# differs. Figures only; nothing is checked.
#
#   bench/entry_chunk.sh [commit]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
require_node_modules
if [[ $# -gt 0 ]]; then
  base=$1
else
  first=$(git -C "$repo_root" log --format=%H -- ui/src/features/simulations | tail -1)
  base=$(git -C "$repo_root" rev-parse "$first^")
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/before"
git -C "$repo_root" archive "$base" ui | tar -x -C "$scratch/before"
ln -s "$repo_root/ui/node_modules" "$scratch/before/ui/node_modules"

# Builds the interface in $1 into $2 and prints the entry chunk's figures under the label $3.
entry_figures() {
  (cd "$1" && npx vite build --logLevel error --outDir "$2" --emptyOutDir) >/dev/null
  local entry
  entry=$(grep -o 'src="/assets/[^"]*\.js"' "$2/index.html" | head -1 | sed 's/^src="\/\(.*\)"$/\1/')
  local raw gzipped three=no
  raw=$(wc -c <"$2/$entry")
  gzipped=$(gzip -9c "$2/$entry" | wc -c)
  grep -q 'WebGLRenderer' "$2/$entry" && three=yes
  printf '  %-34s %8d bytes, %7d gzip-compressed, three.js in it: %s\n' "$3 ($(basename "$entry"))" "$raw" "$gzipped" "$three"
}

echo "entry chunk, before the simulations = $(git -C "$repo_root" log -1 --format='%h %s' "$base" | cut -c1-70)"
entry_figures "$scratch/before/ui" "$scratch/before-dist" "before"
entry_figures "$repo_root/ui" "$scratch/now-dist" "now ($(git -C "$repo_root" rev-parse --short HEAD))"
