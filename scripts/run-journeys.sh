#!/usr/bin/env bash
# User journeys: starts the program as built (BUILD/velbrin) on a virtual X
# server with a window manager and drives it with keys only, as a user would.
# Builds nothing. Usage: ./scripts/run-journeys.sh [build-folder] [journey...]
# Pictures of failed journeys are kept in BUILD/journeys/.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
[ $# -gt 0 ] && shift
program="$build/velbrin"
if [ ! -x "$program/velbrin" ] || [ ! -x "$program/libm9s" ]; then
  echo "run-journeys.sh: no built program in $program (build the targets velbrin and libm9s first)" >&2
  exit 2
fi
for tool in Xvfb openbox xdotool xwd xprop ffmpeg ffprobe python3; do
  command -v "$tool" >/dev/null || {
    echo "run-journeys.sh: $tool is missing; ./scripts/install-deps.sh installs it" >&2
    exit 2
  }
done
results="$build/journeys"
rm -rf "$results"
mkdir -p "$results"

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT

# A free display number, as the server itself picks and reports it.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$results/display" \
  >"$results/xvfb.log" 2>&1 &
pids+=($!)
display=""
for _ in $(seq 100); do
  display=$(tr -dc 0-9 <"$results/display")
  [ -n "$display" ] && break
  sleep 0.1
done
[ -n "$display" ] || { echo "run-journeys.sh: Xvfb did not start (see $results/xvfb.log)" >&2; exit 1; }
export DISPLAY=":$display"
openbox --sm-disable >"$results/openbox.log" 2>&1 &
pids+=($!)
# The window manager is up once it announces itself on the root window.
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' ||
  { echo "run-journeys.sh: openbox did not start (see $results/openbox.log)" >&2; exit 1; }

PYTHONDONTWRITEBYTECODE=1 timeout 900 python3 tests/journeys/run.py --program "$program" --results "$results" "$@"
