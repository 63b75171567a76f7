#!/usr/bin/env bash
# Stops of a bot mid-week, by the terminal's signal (the game quits in order) and by SIGKILL,
# each followed by a restart on the same folder: every quit and every restart ends cleanly.
set -uo pipefail
game="$1"
data="$2"
rm -rf "$data" "$data.log"
args=(--headless --autoplay-day-every 2 --data-dir "$data")
rounds=(3:TERM 5:TERM 4:KILL 7:TERM)
seed=5
for round in "${rounds[@]}"; do
  after=${round%%:*} signal=${round##*:}
  timeout --preserve-status -s "$signal" "$after" "$game" "${args[@]}" --autoplay 40 --seed "$seed" >/dev/null 2>>"$data.log"
  status=$?
  if [[ $signal == TERM && $status -ne 0 ]]; then
    echo "stopped by SIGTERM after ${after} s (seed $seed), the game exited with $status" >&2; tail -20 "$data.log"; exit 1
  fi
  "$game" "${args[@]}" --autoplay 2 --seed 3 >/dev/null 2>>"$data.log"
  status=$?
  if [[ $status -ne 0 ]]; then
    echo "the restart after a $signal at ${after} s exited with $status" >&2; tail -20 "$data.log"; exit 1
  fi
  seed=$((seed + 2))
done
echo "${#rounds[@]} stops and restarts, all clean"
