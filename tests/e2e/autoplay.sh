#!/usr/bin/env bash
# Ten seeded autoplay runs on a fresh data folder print exactly the recorded lines, and the
# levels' terrain edge data all comes from the build: none is made into the cache.
set -euo pipefail
game="$1"
data="$2"
expected="$3"
rm -rf "$data"
"$game" --headless --autoplay 10 --seed 7 --data-dir "$data" 2>/dev/null | diff -u "$expected" -
if [[ -n "$(ls -A "$data/cache/physics" 2>/dev/null)" ]]; then
  echo "edge data was made at run time, not taken from the build:"; ls "$data/cache/physics"; exit 1
fi
