#!/usr/bin/env bash
# The bot plays every run it is asked for on a fresh save: past the farm hill's switch on a
# day that closes the festival, and through the ticket refills (the seed-7 lines show those);
# its task lines show the best-distance flag counted.
set -euo pipefail
game="$1"
data="$2"
rm -rf "$data"
status=0
out=$("$game" --headless --autoplay 40 --seed 11 --autoplay-day-every 2 --data-dir "$data" 2>/dev/null) || status=$?
fail() { echo "$out" | tail -20; echo "$1" >&2; exit 1; }
[[ $status -eq 0 ]] || fail "the bot exited with $status"
grep -q '^autoplay: 40 runs,' <<<"$out" || fail "the bot did not play 40 runs"
grep -q 'festival: enters the farm hill' <<<"$out" || fail "the bot never entered the farm hill"
grep -q '(touch_flag) [1-9]' <<<"$out" || fail "no best-distance flag task was counted"
