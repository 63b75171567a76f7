#!/usr/bin/env bash
# Ride quality: autoplay runs on every shipped level over several seeds, each run from a fresh
# save that starts on that level. Per level: the median distance, the share of runs that fly off
# the first ramp for a second or more, and the runs in which the rider was ever under the hill.
# The save is a numbered one ("level"), which the game turns into its queue from that level on.
# Usage: bench/ride.sh [path/to/brindlehop] [runs per level] [parallel jobs]
set -euo pipefail
game="${1:-build/dev/app/brindlehop}"
runs="${2:-30}"
jobs="${3:-4}"
levels=$(grep -c '"name": "level_' "$(dirname "$0")/../content/levels/recipes.json")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

one_run() { # level seed
  local dir="$tmp/l$1-s$2"
  mkdir -p "$dir/data"
  sqlite3 "$dir/data/preferences.db" \
    "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value);
     INSERT INTO kv VALUES('level', 1, $(( $1 - 1 )));"
  env SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null "$game" --headless --autoplay 1 --seed "$2" --data-dir "$dir" 2>/dev/null |
    grep -E '^run 1:' | sed "s/^run 1:/L$1 s$2:/"
  rm -rf "$dir"
}
export -f one_run
export game tmp

for level in $(seq "$levels"); do
  for seed in $(seq "$runs"); do echo "$level $seed"; done
done | xargs -P "$jobs" -n 2 bash -c 'one_run "$0" "$1"' >"$tmp/lines"

printf '%-6s %5s %12s %14s %14s\n' level runs "median m" "ramp air>=1s" "below terrain"
fail=0
for level in $(seq "$levels"); do
  lines=$(grep -E "^L$level s" "$tmp/lines" | grep -E ": level $level," || true)
  n=$(grep -c . <<<"$lines" || true)
  [[ $n -gt 0 ]] || { echo "level $level: no runs"; fail=1; continue; }
  median=$(sed -E 's/.*distance ([0-9.]+) m.*/\1/' <<<"$lines" | sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}')
  cleared=$(sed -E 's/.*ramp air ([0-9.]+) s.*/\1/' <<<"$lines" | awk '$1 >= 1.0' | wc -l)
  below=$(grep -c 'below terrain yes' <<<"$lines" || true)
  printf '%-6s %5d %12.1f %13d%% %14d\n' "$level" "$n" "$median" $(( 100 * cleared / n )) "$below"
  [[ $below -eq 0 ]] || fail=1
  if [[ $level -eq 1 && $(( 2 * cleared )) -lt $n ]]; then fail=1; fi
done
exit $fail
