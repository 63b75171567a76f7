#!/usr/bin/env bash
# Ten seeded autoplay runs on a fresh data folder print exactly the recorded lines.
set -euo pipefail
game="$1"
data="$2"
expected="$3"
rm -rf "$data"
"$game" --headless --autoplay 10 --seed 7 --data-dir "$data" 2>/dev/null | diff -u "$expected" -
