#!/usr/bin/env bash
# Seeded autoplay over simulated days, twice on fresh data folders: daily tasks are completed and
# claimed in the lines, a day passes, and the second play prints exactly the lines of the first.
set -euo pipefail
game="$1"
data="$2"
play() {
  rm -rf "$data"
  "$game" --headless --autoplay 6 --seed 7 --autoplay-day-every 2 --data-dir "$data" 2>/dev/null
}
first=$(play)
second=$(play)
if [[ "$first" != "$second" ]]; then
  diff -u <(echo "$first") <(echo "$second") || true
  echo "the same seed played differently" >&2
  exit 1
fi
grep -q 'tasks: daily ".*" claimed for' <<<"$first" || { echo "no daily task was claimed" >&2; echo "$first"; exit 1; }
grep -q 'tasks: a day passes' <<<"$first" || { echo "no day passed" >&2; exit 1; }
echo "$first" | grep 'tasks:'
