#!/usr/bin/env bash
# The bot's lines for seeds 1-5 match the recorded ones byte for byte: what makes the game faster
# must not change a single run. After a change meant to alter the runs: autoplay_lines.sh GAME --record
set -euo pipefail
game="$1"
mode="${2:-check}"
here="$(cd "$(dirname "$0")" && pwd)/autoplay"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for seed in 1 2 3 4 5; do
  SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null "$game" --headless --autoplay 10 --seed "$seed" \
    --data-dir "$tmp/data$seed" 2>/dev/null >"$tmp/out$seed.txt" &
done
wait
failed=0
for seed in 1 2 3 4 5; do
  grep -v '^[0-9][0-9]:' "$tmp/out$seed.txt" >"$tmp/seed$seed.txt" || true
  # A game that printed no summary crashed or never started: nothing to record or compare.
  grep -q '^autoplay: ' "$tmp/seed$seed.txt" || { echo "seed $seed: the game printed no summary line"; exit 1; }
  if [[ "$mode" == "--record" ]]; then
    cp "$tmp/seed$seed.txt" "$here/seed$seed.txt"
  elif ! cmp -s "$tmp/seed$seed.txt" "$here/seed$seed.txt"; then
    echo "seed $seed: the bot's lines changed"; diff "$here/seed$seed.txt" "$tmp/seed$seed.txt" || true
    failed=1
  fi
done
[[ "$mode" == "--record" ]] && { echo "recorded seeds 1-5"; exit 0; }
[[ $failed == 0 ]] && echo "autoplay lines: seeds 1-5 unchanged"
exit $failed
