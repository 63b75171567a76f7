#!/usr/bin/env bash
# A cold start on a clean data folder, then a second start on the same folder.
set -euo pipefail
game="$1"
data="$2"
rm -rf "$data"
log="$data/logs/brindlehop.log"

"$game" --headless --autoplay 1 --data-dir "$data" >/dev/null 2>&1
# The start-up steps log in their order, then the first level is in and the game waits in Menu.
expected=(
  "PreloadManager: AssetCatalogPreloadModule preloading complete."
  "PreloadManager: VMDatabasePreloadModule preloading complete."
  "PreloadManager: HapticsPreloadModule preloading complete."
  "PreloadManager: ServerTimePreloadModule preloading complete."
  "PreloadManager: DebugConsolePreloadModule preloading complete."
  "PreloadManager: Preloading complete."
  "PreloadManager: LevelPreloadModule postloading complete."
  "[App] Start-up complete"
)
line=0
for text in "${expected[@]}"; do
  found=$(grep -nF -- "$text" "$log" | head -n1 | cut -d: -f1)
  if [[ -z "$found" || "$found" -le "$line" ]]; then
    echo "missing or out of order: $text"; cat "$log"; exit 1
  fi
  line=$found
done
grep -qF "[App] Game state: Menu" "$log" || { echo "the game never reached Menu"; exit 1; }
if grep -qE " error " "$log"; then echo "errors in the log:"; grep -E " error " "$log"; exit 1; fi

# The second start finds what the first one saved: the run's coins and the session count.
db="$data/data/preferences.db"
value() { sqlite3 "$db" "select value from kv where key='$1'"; }
coins=$(value _coins)
# A stopped run pays its coins; a finished one moves the save on to the next level.
[[ -n "$coins" && ( "$coins" -gt 0 || "$(value level_index)" -ge 1 ) ]] ||
  { echo "the run's coins or progress were not saved (got '$coins' coins)"; exit 1; }
[[ "$(value level_session_count_1)" == 1 ]] || { echo "first session not counted"; exit 1; }
# The second start counts a session on the level the save is on now.
level=$(( $(value level_index) + 1 ))
sessions=$(value "level_session_count_$level")
"$game" --headless --frames 30 --data-dir "$data" >/dev/null 2>&1
[[ "$(value _coins)" == "$coins" ]] || { echo "coins changed across a restart: $coins -> $(value _coins)"; exit 1; }
[[ "$(value "level_session_count_$level")" == $(( ${sessions:-0} + 1 )) ]] || { echo "the second start did not find the first session"; exit 1; }
echo "startup e2e: 2 starts, 0 failed ($coins coins kept)"
