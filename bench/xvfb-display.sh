# Sourced by the window benchmarks: a temporary folder in $tmp and one Xvfb at 1280x720, numbered
# by Xvfb itself so that it clashes with nobody; DISPLAY points at it, and both go at exit.
tmp=$(mktemp -d)
xvfb=""
cleanup() { [[ -n "$xvfb" ]] && kill "$xvfb" 2>/dev/null; rm -rf "$tmp"; }
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3>"$tmp/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [[ -s "$tmp/display" ]] && break; sleep 0.05; done
export DISPLAY=":$(cat "$tmp/display")"
