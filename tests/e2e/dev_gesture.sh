#!/usr/bin/env bash
# Taps the developer panel's corner gesture on the main menu of a whole game and checks what came
# of it. Usage: dev_gesture.sh <game> <work folder> unlocks|nothing
set -euo pipefail
game=$1 work=$2 expect=$3
rm -rf "$work"
"$game" --headless --frames 40 --resolution 540x960 --dev-gesture --data-dir "$work"
log=$(find "$work" -name brindlehop.log | head -1)
[[ -f "$log" ]] || { echo "no log under $work"; exit 1; }
if [[ "$expect" == unlocks ]]; then
  grep -q "\[MenuDebug\] Unlocked" "$log" || { echo "the gesture did not unlock"; exit 1; }
else
  if grep -qE "\[(MenuDebug|CheatManager|DatabaseControllerCheats)\]" "$log"; then
    echo "developer tools answered in a build without them"; exit 1
  fi
fi
echo ok
