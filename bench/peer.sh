#!/usr/bin/env bash
# This game beside its comparison peer (Debian's extremetuxracer) on one Xvfb, runs interleaved:
# the window mapped, its first picture, peak memory at the menu and the CPU of an idle menu,
# then a bot ride on the busiest level (this game only: the peer has no bot). Medians of N with
# the load average, since the machine is shared.
# Usage: bench/peer.sh [path/to/brindlehop] [runs] [idle seconds]
set -euo pipefail
game="${1:-build/release/app/brindlehop}"
runs="${2:-5}"
idle="${3:-5}"
peer=/usr/games/etr
for tool in Xvfb xdotool xwd; do command -v "$tool" >/dev/null || { echo "$tool is needed"; exit 1; }; done
[[ -x "$peer" ]] || { echo "the peer is missing: apt-get install extremetuxracer"; exit 1; }
# One X server for both.
source "$(dirname "$0")/xvfb-display.sh"
hz=$(getconf CLK_TCK)

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo 0; }
peak_mb() { awk '/VmHWM/ { printf "%d", $2 / 1024 }' "/proc/$1/status" 2>/dev/null || echo 0; }
# A window of one colour packs to almost nothing; a drawn menu does not.
drawn() { (( $(xwd -silent -id "$1" 2>/dev/null | gzip -1 | wc -c) > 30000 )); }

# One launch: prints "mapped_ms drawn_ms peak_mb idle_cores".
measure() { # label window-name command...
  local label="$1" name="$2"; shift 2
  local start pid win="" mapped=-1 first=-1
  start=$(now_ms)
  "$@" >"$tmp/$label.log" 2>&1 &
  pid=$!
  while kill -0 "$pid" 2>/dev/null && (( $(now_ms) - start < 30000 )); do
    if [[ -z "$win" ]]; then
      win=$(xdotool search --onlyvisible --name "$name" 2>/dev/null | head -n1 || true)
      [[ -n "$win" ]] && mapped=$(( $(now_ms) - start ))
    fi
    if [[ -n "$win" ]] && drawn "$win"; then first=$(( $(now_ms) - start )); break; fi
    sleep 0.01
  done
  sleep 3 # the menu settles (its opening animations end)
  local before after
  before=$(cpu_ticks "$pid")
  sleep "$idle"
  after=$(cpu_ticks "$pid")
  local cores peak
  cores=$(awk -v a="$before" -v b="$after" -v hz="$hz" -v s="$idle" 'BEGIN { printf "%.2f", (b - a) / hz / s }')
  peak=$(peak_mb "$pid")
  kill "$pid" 2>/dev/null || true
  { wait "$pid"; } 2>/dev/null || true
  echo "$mapped $first $peak $cores"
}

median() { printf '%s\n' "$@" | sort -g | sed -n "$(( ($# + 1) / 2 ))p"; }
column() { awk -v c="$2" '{ print $c }' "$1"; }

: >"$tmp/game.rows"; : >"$tmp/peer.rows"; : >"$tmp/ready"
for i in $(seq "$runs"); do
  rm -rf "$tmp/data" "$tmp/home"; mkdir -p "$tmp/home"
  measure game Brindlehop env ALSOFT_DRIVERS=null "$game" --windowed --resolution 1280x720 --data-dir "$tmp/data" >>"$tmp/game.rows"
  sed -nE 's/.*Start-up complete in ([0-9]+) ms.*/\1/p' "$tmp/game.log" >>"$tmp/ready"
  measure peer "Tux Racer" env HOME="$tmp/home" ALSOFT_DRIVERS=null "$peer" >>"$tmp/peer.rows"
done

row() { # title column unit
  printf '%-34s %10s %10s\n' "$1" "$(median $(column "$tmp/game.rows" "$2"))$3" "$(median $(column "$tmp/peer.rows" "$2"))$3"
}
echo "median of $runs interleaved launches on $DISPLAY, 1280x720, $(sed -nE 's/.*\[Render\] Window [0-9x]+, (.*)/\1/p' "$tmp/game.log" | head -n1)"
printf '%-34s %10s %10s\n' "" "this game" "the peer"
row "window mapped" 1 " ms"
row "first picture in the window" 2 " ms"
printf '%-34s %10s %10s\n' "start-up complete (menu takes input)" "$(median $(cat "$tmp/ready")) ms" "-"
row "peak memory at the menu" 3 " MB"
row "CPU of the idle menu (${idle} s)" 4 " cores"

# The busiest level, played by the bot in the window (bench/frame.sh's set-up).
ride_fps=() ride_cpu=() ride_own=()
for i in $(seq "$runs"); do
  rm -rf "$tmp/data"
  SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null "$game" --headless --frames 30 --data-dir "$tmp/data" >/dev/null 2>&1 || true
  db="$tmp/data/data/preferences.db"
  [[ -f "$db" ]] && command -v sqlite3 >/dev/null || break
  sqlite3 "$db" "INSERT OR REPLACE INTO kv (key, kind, value) VALUES ('level_index', 1, 13), ('level_name', 3, 'level_14');"
  rm -f "$tmp/data/data/preferences.db.bak"
  /usr/bin/time -f "%U %S" -o "$tmp/ride.time" env ALSOFT_DRIVERS=null "$game" --windowed --resolution 1280x720 \
    --autoplay 1 --seed 7 --data-dir "$tmp/data" >"$tmp/ride.log" 2>&1 || true
  line=$(grep -F "[App] Stopping after" "$tmp/ride.log" || true)
  [[ -n "$line" ]] || continue
  frames=$(sed -E 's/.*after ([0-9]+) frames in ([0-9]+) ms.*/\1/' <<<"$line")
  ms=$(sed -E 's/.*after ([0-9]+) frames in ([0-9]+) ms.*/\2/' <<<"$line")
  ride_fps+=("$(awk -v f="$frames" -v m="$ms" 'BEGIN { printf "%.1f", f / (m / 1000) }')")
  ride_cpu+=("$(awk -v f="$frames" -v t="$(cat "$tmp/ride.time")" 'BEGIN { split(t, a, " "); printf "%.0f", (a[1] + a[2]) * 1000 / f }')")
  ride_own+=("$(sed -nE 's/.*outside the GL driver: median ([0-9.]+) ms.*/\1/p' "$tmp/ride.log")")
done
if (( ${#ride_fps[@]} )); then
  printf '%-34s %10s %10s\n' "riding level 14: frames/s" "$(median "${ride_fps[@]}")" "-"
  printf '%-34s %10s %10s\n' "riding: CPU a frame (whole process)" "$(median "${ride_cpu[@]}") ms" "-"
  printf '%-34s %10s %10s\n' "riding: own CPU outside the driver" "$(median "${ride_own[@]}") ms" "-"
fi
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
