#!/usr/bin/env bash
# The whole game frame's CPU time outside the GL driver, in a 1280×720 window under Xvfb, while
# the bot plays: the engine's own counters, as the game logs them when it stops.
# The bot starts on the given level (default level_14, the busiest hill): a first headless start
# makes the data folder, and the saved level queue is then set to begin there, as a player who
# got that far has it. Level 0 leaves the fresh save alone (the bot plays levels 1–2).
# Usage: bench/frame.sh [path/to/brindlehop] [runs of the bot] [level]
set -euo pipefail
game="${1:-build/release/app/brindlehop}"
runs="${2:-3}"
level="${3:-14}"
[[ "$level" =~ ^[0-9]+$ ]] || { echo "the level is a number"; exit 1; }
command -v xvfb-run >/dev/null || { echo "xvfb-run is needed"; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
if (( level > 0 )); then
  command -v sqlite3 >/dev/null || { echo "sqlite3 is needed to start on a level"; exit 1; }
  SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null "$game" --headless --frames 30 --data-dir "$tmp/data" >"$tmp/first" 2>&1
  db="$tmp/data/data/preferences.db"
  [[ -f "$db" ]] || { echo "the first start made no save"; tail -5 "$tmp/first"; exit 1; }
  # kind 1 is an integer, 3 a string; the backup is dropped so that it cannot stand in.
  sqlite3 "$db" "INSERT OR REPLACE INTO kv (key, kind, value) VALUES
                   ('level_index', 1, $((level - 1))), ('level_name', 3, 'level_$level');"
  rm -f "$tmp/data/data/preferences.db.bak"
fi
xvfb-run -a -s "-screen 0 1280x720x24" env ALSOFT_DRIVERS=null \
  "$game" --windowed --resolution 1280x720 --autoplay "$runs" --seed 7 --data-dir "$tmp/data" >"$tmp/out" 2>&1 || true
echo "levels played: $(grep -oE '^run [0-9]+: level [0-9]+' "$tmp/out" | sed 's/.*: level //' | sort -n | uniq -c | awk '{ printf "%s%s×%s", sep, $2, $1; sep=", " }')"
grep -F "[App] Frame CPU outside the GL driver" "$tmp/out" || { echo "no frame figures"; tail -5 "$tmp/out"; exit 1; }
