#!/usr/bin/env bash
# Cold start-up to the end of start-up, headless and in a window (under Xvfb), with peak memory.
# Usage: bench/startup.sh [path/to/brindlehop] [runs]
set -euo pipefail
game="${1:-build/release/app/brindlehop}"
runs="${2:-5}"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

measure() {
  local label="$1"; shift
  local times=() mems=()
  for i in $(seq "$runs"); do
    rm -rf "$tmp/data"
    line=$("$@" "$game" --frames 0 --windowed --data-dir "$tmp/data" 2>&1 | grep -F "[App] Start-up complete" || true)
    [[ -n "$line" ]] || { echo "$label: start-up did not complete"; return 1; }
    times+=("$(sed -E 's/.*complete in ([0-9]+) ms.*/\1/' <<<"$line")")
    mems+=("$(sed -E 's/.*peak memory ([0-9]+) MB.*/\1/' <<<"$line")")
  done
  median_t=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p")
  max_m=$(printf '%s\n' "${mems[@]}" | sort -n | tail -n1)
  echo "$label: median start-up ${median_t} ms over $runs cold starts, peak memory ${max_m} MB"
}

headless() { env SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null "$1" --headless "${@:2}"; }
windowed() { xvfb-run -a -s "-screen 0 1280x720x24" env ALSOFT_DRIVERS=null "$@"; }
measure "headless" headless
if command -v xvfb-run >/dev/null; then measure "window (Xvfb)" windowed; fi
