#!/usr/bin/env bash
# The scheduled offers on screen, with the debug clocks moved into their windows: the Christmas
# offer's automatic popup after a first run, and the coin rush's button once its popup was seen.
set -euo pipefail
game="$1"
out="$2"
rm -rf "$out"
mkdir -p "$out"
run() { "$game" --headless --resolution 1280x720 "$@"; }
# A first run before the window, so the player has launched once.
run --autoplay 1 --seed 3 --data-dir "$out/christmas" --dev-clock 2026-12-19T10:00:00Z >/dev/null 2>&1
run --frames 90 --data-dir "$out/christmas" --dev-clock 2026-12-21T10:00:00Z \
  --screenshot "$out/christmas-popup.png" >"$out/christmas.log" 2>&1
grep -q "\[christmas_offer\] Popup shown: auto" "$out/christmas.log" || { echo "no Christmas popup"; cat "$out/christmas.log"; exit 1; }
# Wednesday 30 December: the coin rush's window. The first session shows its popup, the second
# only its button.
run --frames 30 --data-dir "$out/coinrush" --dev-clock 2026-12-30T10:00:00Z >"$out/coinrush-1.log" 2>&1
grep -q "\[coin_rush\] Popup shown: auto" "$out/coinrush-1.log" || { echo "no coin rush popup"; exit 1; }
run --frames 90 --data-dir "$out/coinrush" --dev-clock 2026-12-30T11:00:00Z \
  --screenshot "$out/coin-rush-button.png" >"$out/coinrush-2.log" 2>&1
if grep -q "\[coin_rush\] Popup shown" "$out/coinrush-2.log"; then echo "a second popup in one window"; exit 1; fi
for shot in christmas-popup coin-rush-button; do
  [[ -s "$out/$shot.png" ]] || { echo "no $shot.png"; exit 1; }
done
