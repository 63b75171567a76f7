#!/usr/bin/env bash
# Headless starts whose remote configuration is refused, slow, garbage on the wire or a garbage
# document: each starts within the 3 s remote time-out plus a second of a start without one (so
# a loaded machine does not fail it), on the shipped levels, and plays its three runs to the end.
set -euo pipefail
game="$1"
server="$2"
root="$3"
rm -rf "$root"
mkdir -p "$root"
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done' EXIT

start_server() { # mode; its port lands in $root/port-<mode>
  "$server" "$1" >"$root/port-$1" &
  pids+=($!)
  for _ in $(seq 50); do [[ -s "$root/port-$1" ]] && break; sleep 0.1; done
}
port() { head -n1 "$root/port-$1"; }

check() { # name, services.json body
  local data="$root/$1"
  mkdir -p "$data/config"
  echo "$2" >"$data/config/services.json"
  local status=0
  timeout 120 "$game" --headless --autoplay 3 --data-dir "$data" >"$data/out.txt" 2>&1 || status=$?
  local log="$data/logs/brindlehop.log"
  [[ $status == 0 ]] || { echo "$1: exit $status"; tail -n 20 "$log"; exit 1; }
  local ms
  ms=$(grep -oE "Start-up complete in [0-9]+ ms" "$log" | grep -oE "[0-9]+" | head -n1)
  [[ -n "$ms" && "$ms" -le $((limit)) ]] || { echo "$1: start-up took '${ms}' ms of $limit"; grep -E "Preload|Remote|Database" "$log"; exit 1; }
  if grep -qF "did not get ready" "$log"; then echo "$1: a start-up step timed out"; grep -F "did not get ready" "$log"; exit 1; fi
  if grep -qF "level list is empty" "$log"; then echo "$1: no levels"; exit 1; fi
  local runs
  runs=$(grep -cF "Game state: GameOver" "$log" || true)
  [[ "$runs" == 3 ]] || { echo "$1: $runs runs of 3 completed"; exit 1; }
  echo "$1: start-up in $ms ms, 3 runs"
  last_ms=$ms
}

start_server refused
start_server slow
start_server garbage
echo '{"not": "the shape" ,,, }' >"$root/garbage.json"

limit=60000
last_ms=0
check baseline "{}"
limit=$((last_ms + 4000))
check slow "{\"remoteConfigUrl\": \"https://127.0.0.1:$(port slow)/config.json\"}"
# The quick failures side by side keep the test short.
checks=()
check refused "{\"remoteConfigUrl\": \"https://127.0.0.1:$(port refused)/config.json\"}" & checks+=($!)
check garbage-wire "{\"remoteConfigUrl\": \"https://127.0.0.1:$(port garbage)/config.json\"}" & checks+=($!)
check garbage-document "{\"remoteConfigFile\": \"$root/garbage.json\"}" & checks+=($!)
failed=0
for c in "${checks[@]}"; do wait "$c" || failed=1; done
exit $failed
