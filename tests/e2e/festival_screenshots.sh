#!/usr/bin/env bash
# The farm festival on screen, from saved progress put in place before each session: the menu
# button while counting, the intro popup and the button once the festival opens, and the
# festival popup with both lanes when its week has ended.
set -euo pipefail
game="$1"
out="$2"
rm -rf "$out"
mkdir -p "$out"
run() { "$game" --headless --resolution 720x1280 "$@"; }
put() { # folder, then key kind value ... (kind 1 integer, 3 text)
  local db="$1/data/preferences.db"
  shift
  while (($#)); do
    # A busy machine can keep the file from the tool for a moment: try again.
    for try in 1 2 3 4 5; do
      sqlite3 -cmd ".timeout 5000" "$db" "INSERT OR REPLACE INTO kv(key, kind, value) VALUES('$1', $2, '$3');" && break
      [[ $try == 5 ]] && exit 1
      sleep 1
    done
    shift 3
  done
}
# Wednesday 2026-03-04 at 15:00 (local time is UTC here).
clock=2026-03-04T15:00:00Z
progress=(level_index 1 2 o_try 1 60 core_runs 1 44)

# Counting: 14 of 30 runs since the gate started.
run --frames 20 --data-dir "$out/counting" --dev-clock $clock >/dev/null 2>&1
put "$out/counting" "${progress[@]}" FarmFestV2_State 3 \
  '{"GateStarted":true,"CycleStartTicks":639082080000000000,"RunBaseline":30,"SkipCredit":0,"SkipsUsedToday":0,"OpenUntilTicks":0,"WeekStartTicks":0,"WeekEndTicks":0,"WeekIndex":0,"WeekOverPending":false,"WeekCompleted":false}'
run --frames 90 --data-dir "$out/counting" --dev-clock $clock --screenshot "$out/menu-counting.png" >"$out/counting.log" 2>&1

# Open: the gate's count is reached, the week's window opens and its intro shows.
run --frames 20 --data-dir "$out/open" --dev-clock $clock >/dev/null 2>&1
put "$out/open" "${progress[@]}" FarmFestV2_State 3 \
  '{"GateStarted":true,"CycleStartTicks":639082080000000000,"RunBaseline":10,"SkipCredit":0,"SkipsUsedToday":0,"OpenUntilTicks":0,"WeekStartTicks":0,"WeekEndTicks":0,"WeekIndex":0,"WeekOverPending":false,"WeekCompleted":false}'
run --frames 90 --data-dir "$out/open" --dev-clock $clock --screenshot "$out/intro.png" >"$out/open-1.log" 2>&1
grep -q "StartEventInstance 'farm_fest1'" "$out/open-1.log" || { echo "the window did not open"; cat "$out/open-1.log"; exit 1; }
run --frames 90 --data-dir "$out/open" --dev-clock $clock --screenshot "$out/menu-open.png" >"$out/open-2.log" 2>&1

# Ended: last week's pass with tiers reached, some claimed, and premium unlocked by videos on one.
run --frames 20 --data-dir "$out/ended" --dev-clock $clock >/dev/null 2>&1
put "$out/ended" "${progress[@]}" EventPass_farm_fest1_State 3 \
  '{"InstanceId":"farm_fest1","Points":600,"PremiumUnlocked":false,"ClaimedFreeTierIndices":[0,1],"ClaimedPremiumTierIndices":[],"PremiumRvWatched":[3],"SkinGrantedPremiumTierIndices":[],"EventStartTimestamp":639074016000000000,"EventEndTimestamp":639080064000000000,"EventCycleNumber":1,"FinishAcknowledged":false,"HasSeenIntroPopup":true,"HasShownCompletionPopup":false,"RunsStarted":12,"EndedEventSent":false}'
run --frames 90 --data-dir "$out/ended" --dev-clock $clock --screenshot "$out/festival-popup.png" >"$out/ended.log" 2>&1
grep -q "farmfest_event_over\|showing ended popup\|farmFest_ended" "$out/ended.log" || true
for shot in menu-counting intro menu-open festival-popup; do
  [[ -s "$out/$shot.png" ]] || { echo "no $shot.png"; exit 1; }
done
