#!/usr/bin/env bash
# Cold start-up to the end of start-up, headless and in a window (under Xvfb), with peak memory;
# each cold start on a fresh data folder is followed by a second start on the folder it left.
# Usage: bench/startup.sh [path/to/brindlehop] [runs]
set -euo pipefail
game="${1:-build/release/app/brindlehop}"
runs="${2:-5}"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

median() { printf '%s\n' "$@" | sort -n | sed -n "$(( ($# + 1) / 2 ))p"; }
largest() { printf '%s\n' "$@" | sort -n | tail -n1; }

measure() {
  local label="$1"; shift
  local times=() mems=() times2=() mems2=()
  for i in $(seq "$runs"); do
    rm -rf "$tmp/data"
    for pass in cold second; do
      line=$("$@" "$game" --frames 0 --windowed --data-dir "$tmp/data" 2>&1 | grep -F "[App] Start-up complete" || true)
      [[ -n "$line" ]] || { echo "$label: start-up did not complete"; return 1; }
      t=$(sed -E 's/.*complete in ([0-9]+) ms.*/\1/' <<<"$line")
      m=$(sed -E 's/.*peak memory ([0-9]+) MB.*/\1/' <<<"$line")
      if [[ $pass == cold ]]; then times+=("$t"); mems+=("$m"); else times2+=("$t"); mems2+=("$m"); fi
    done
  done
  echo "$label: median start-up $(median "${times[@]}") ms over $runs cold starts, peak memory $(largest "${mems[@]}") MB;" \
       "second start $(median "${times2[@]}") ms, $(largest "${mems2[@]}") MB"
}

headless() { env SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null "$1" --headless "${@:2}"; }
windowed() { xvfb-run -a -s "-screen 0 1280x720x24" env ALSOFT_DRIVERS=null "$@"; }
measure "headless" headless
if command -v xvfb-run >/dev/null; then measure "window (Xvfb)" windowed; fi
