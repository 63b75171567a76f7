#!/usr/bin/env bash
# How much faster than real time the bot plays: --headless --autoplay 10 --seed 7, as the whole
# process (start-up included) and as the run loop alone (from the end of start-up). Median of N.
# Usage: bench/autoplay.sh [path/to/brindlehop] [runs]
set -euo pipefail
game="${1:-build/release/app/brindlehop}"
runs="${2:-5}"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
whole=() loop=()
for i in $(seq "$runs"); do
  rm -rf "$tmp/data"
  start=$(date +%s.%N)
  SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null "$game" --headless --autoplay 10 --seed 7 --data-dir "$tmp/data" >"$tmp/out" 2>&1
  end=$(date +%s.%N)
  simulated=$(sed -nE 's/^autoplay: .*simulated ([0-9.]+) s.*/\1/p' "$tmp/out")
  loop_ms=$(sed -nE 's/.*\[App\] Stopping after [0-9]+ frames in ([0-9]+) ms.*/\1/p' "$tmp/out")
  [[ -n "$simulated" && -n "$loop_ms" ]] || { echo "run $i did not finish"; cat "$tmp/out"; exit 1; }
  whole+=("$(awk -v s="$simulated" -v a="$start" -v b="$end" 'BEGIN { printf "%.0f", s / (b - a) }')")
  loop+=("$(awk -v s="$simulated" -v m="$loop_ms" 'BEGIN { printf "%.0f", s / (m / 1000) }')")
done
median() { printf '%s\n' "$@" | sort -n | sed -n "$(( ($# + 1) / 2 ))p"; }
echo "autoplay 10 runs, seed 7: ${simulated} s simulated; whole process $(median "${whole[@]}")x real time, run loop $(median "${loop[@]}")x (median of $runs)"
