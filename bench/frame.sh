#!/usr/bin/env bash
# The whole game frame's CPU time outside the GL driver, in a 1280×720 window under Xvfb, while
# the bot plays: the engine's own counters, as the game logs them when it stops.
# Usage: bench/frame.sh [path/to/brindlehop] [runs of the bot]
set -euo pipefail
game="${1:-build/release/app/brindlehop}"
runs="${2:-3}"
command -v xvfb-run >/dev/null || { echo "xvfb-run is needed"; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
xvfb-run -a -s "-screen 0 1280x720x24" env ALSOFT_DRIVERS=null \
  "$game" --windowed --resolution 1280x720 --autoplay "$runs" --seed 7 --data-dir "$tmp/data" >"$tmp/out" 2>&1 || true
grep -F "[App] Frame CPU outside the GL driver" "$tmp/out" || { echo "no frame figures"; tail -5 "$tmp/out"; exit 1; }
