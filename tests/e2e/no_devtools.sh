#!/usr/bin/env bash
# A build without the developer tools links none of them, and asking it for the panel does
# nothing. Usage: no_devtools.sh <game without the tools> <game with them, or ""> <work folder>
set -euo pipefail
without=$1 with=$2 work=$3
pattern='Frostmere::Runtime::Cheats(AB)?::|MenuDebug|CheatManager|HapticTestController|ScreenshotHandler'
found=$(nm -C "$without" | grep -cE "$pattern" || true)
if [[ "$found" != 0 ]]; then
  echo "developer tools linked into $without:"; nm -C "$without" | grep -E "$pattern" | head -5 || true; exit 1
fi
# The check must be able to see them where they are.
if [[ -n "$with" ]] && [[ $(nm -C "$with" | grep -cE "$pattern" || true) == 0 ]]; then
  echo "the pattern finds nothing in $with either: the check is blind"; exit 1
fi
rm -rf "$work"
"$without" --headless --frames 10 --dev-panel Levels --dev-clock 2026-12-21T10:00:00Z --data-dir "$work"
log="$work/state/brindlehop.log"
[[ -f "$log" ]] || log=$(find "$work" -name brindlehop.log | head -1)
grep -q "This build has no developer tools" "$log" || { echo "no notice in $log"; exit 1; }
if grep -qE "\[(DatabaseControllerCheats|CheatManager|GameCheats|ScheduledOfferCheats|FreeChestCheats)\]" "$log"; then
  echo "developer tools ran:"; grep -E "\[(DatabaseControllerCheats|CheatManager|GameCheats|ScheduledOfferCheats|FreeChestCheats)\]" "$log"; exit 1
fi
echo ok
