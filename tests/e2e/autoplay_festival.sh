#!/usr/bin/env bash
# A seeded autoplay over simulated days with the festival's gate nearly reached: it opens, the
# bot enters the farm hill, earns points there and claims tiers; a second play on fresh data
# prints exactly the lines of the first.
set -euo pipefail
game="$1"
data="$2"
play() {
  rm -rf "$data"
  "$game" --headless --frames 5 --data-dir "$data" >/dev/null 2>&1
  # Level 3, and 29 of the 30 runs since the gate started on Monday 2026-01-05.
  local db="$data/data/preferences.db"
  sqlite3 -cmd ".timeout 5000" "$db" "INSERT OR REPLACE INTO kv(key, kind, value) VALUES('level_index', 1, 2), ('o_try', 1, 40), ('core_runs', 1, 29),
    ('FarmFestV2_State', 3, '{\"GateStarted\":true,\"CycleStartTicks\":639031968000000000,\"RunBaseline\":0}');" ||
    { sleep 2; sqlite3 -cmd ".timeout 5000" "$db" "INSERT OR REPLACE INTO kv(key, kind, value) VALUES('level_index', 1, 2), ('o_try', 1, 40), ('core_runs', 1, 29), ('FarmFestV2_State', 3, '{\"GateStarted\":true,\"CycleStartTicks\":639031968000000000,\"RunBaseline\":0}');"; }
  "$game" --headless --autoplay 5 --seed 7 --autoplay-day-every 5 --data-dir "$data" 2>/dev/null
}
first=$(play)
second=$(play)
if [[ "$first" != "$second" ]]; then
  diff -u <(echo "$first") <(echo "$second") || true
  echo "the same seed played differently" >&2
  exit 1
fi
grep -q 'festival: enters the farm hill' <<<"$first" || { echo "the bot never entered the festival" >&2; echo "$first"; exit 1; }
grep -Eq 'festival: [1-9][0-9]* points, tier [1-9][0-9]* of [0-9]+, [1-9][0-9]* tier\(s\) claimed' <<<"$first" || {
  echo "no points or no tier claimed" >&2; echo "$first"; exit 1; }
echo "$first" | grep 'festival:'
