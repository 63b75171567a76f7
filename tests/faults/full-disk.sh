#!/usr/bin/env bash
# A player's data disk fills up: the game starts, plays a run and quits on it without losing
# what was saved before, and says once that it cannot save. Once there is room, it saves again.
set -euo pipefail
game="$1"
shim="$2"
data="$3"
rm -rf "$data"
db="$data/data/preferences.db"
log="$data/logs/brindlehop.log"
snapshot() { sqlite3 "$db" "select key, kind, value from kv order by key"; }

"$game" --headless --autoplay 1 --data-dir "$data" >/dev/null 2>&1
before=$(snapshot)
[[ -n "$before" ]] || { echo "the first run saved nothing"; exit 1; }

status=0
BRINDLE_FAULT_DIR="$data/data" BRINDLE_FAULT_ERRNO=ENOSPC LD_PRELOAD="$shim" \
  "$game" --headless --autoplay 1 --data-dir "$data" >/dev/null 2>&1 || status=$?
[[ $status == 0 ]] || { echo "the game ended with $status on a full disk"; tail -n 30 "$log"; exit 1; }
grep -qF "Game state: GameOver" "$log" || { echo "no run was played on the full disk"; exit 1; }
said=$(grep -cF "Progress cannot be saved" "$log" || true)
[[ "$said" == 1 ]] || { echo "said $said times that progress cannot be saved"; grep -F "cannot" "$log"; exit 1; }
grep -qF "[SaveProblemNotice] Showing" "$log" || { echo "no notice on screen"; exit 1; }
[[ ! -e "$data/data/preferences.db.damaged" ]] || { echo "the database was set aside"; exit 1; }
[[ "$(snapshot)" == "$before" ]] || { echo "the saved progress changed on a full disk"; diff <(echo "$before") <(snapshot); exit 1; }

# Room again: the same progress loads and the next run saves.
"$game" --headless --autoplay 1 --data-dir "$data" >/dev/null 2>&1
if grep -qF "cannot" "$log"; then echo "still not saving with room on the disk"; exit 1; fi
coins_before=$(echo "$before" | awk -F'|' '$1=="_coins"{print $3}')
coins_after=$(sqlite3 "$db" "select value from kv where key='_coins'")
[[ "$coins_after" -gt "$coins_before" ]] || { echo "coins did not grow from $coins_before (got $coins_after)"; exit 1; }
echo "full disk e2e: progress kept ($coins_before coins), one notice, saving again after ($coins_after coins)"
