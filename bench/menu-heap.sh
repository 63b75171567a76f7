#!/usr/bin/env bash
# What the heap holds at its peak while the menu runs in a 1280×720 window under Xvfb: heaptrack's
# peak, each allocation charged to the game's deepest own frames that led to it (so the driver's
# and libraries' allocations show under the game call that caused them), largest first, beside the
# process's peak resident memory.
# Usage: bench/menu-heap.sh [path/to/brindlehop] [frames] [entries]
set -euo pipefail
game="${1:-build/release/app/brindlehop}"
frames="${2:-150}"
entries="${3:-25}"
for tool in Xvfb heaptrack heaptrack_print python3; do command -v "$tool" >/dev/null || { echo "$tool is needed"; exit 1; }; done
source "$(dirname "$0")/xvfb-display.sh"

env ALSOFT_DRIVERS=null heaptrack -o "$tmp/heap" "$game" --windowed --resolution 1280x720 --data-dir "$tmp/data" \
    --frames "$frames" >"$tmp/log" 2>&1 || true
grep -F "[App] Stopping after" "$tmp/log" | sed -E 's/.*(peak memory [0-9]+ MB).*/resident \1 (under heaptrack)/' || true
heaptrack_print -f "$tmp"/heap.* --print-peaks 0 --print-allocators 0 --print-temporary 0 --print-leaks 0 \
    --print-flamegraph "$tmp/stacks" --flamegraph-cost-type peak >/dev/null 2>&1
python3 - "$tmp/stacks" "$entries" <<'EOF'
import collections, re, sys
own = re.compile(r'(Engine::|Frostmere::|App::|ImGui|ImFont|alc[A-Z]|al[A-Z][a-z])')
skip = re.compile(r'(std::|__gnu|operator new|allocator)')
total, by = 0, collections.Counter()
for line in open(sys.argv[1]):
    stack, _, cost = line.rstrip('\n').rpartition(' ')
    if not cost.isdigit():
        continue
    total += int(cost)
    frames = [f for f in stack.split(';') if f]
    ours = [re.sub(r' ?\(.*', '', f)[:60] for f in frames if own.search(f) and not skip.search(f)]
    by[' < '.join(ours[::-1][:2]) if ours else 'elsewhere'] += int(cost)
print('heap at its peak: %.1f MB' % (total / 1e6))
for key, cost in by.most_common(int(sys.argv[2])):
    print('%7.2f MB  %s' % (cost / 1e6, key))
EOF
