#!/usr/bin/env bash
# The idle menu's CPU cost in a real window: the game runs under a virtual X server of its own
# (Xvfb), is left 9 s to reach the menu and let it settle, then its user and system time over
# the next 10 s is printed as a share of one core. A menu that draws and presents only when
# something changed costs almost nothing; one that redraws every frame costs a large share.
# Goal: under 2 % of a core.
#
# usage: bench/window_idle_cpu.sh [game binary] [VAR=value ...]
#   the binary defaults to build/src/scratch-game (the plain build: JOBS=4 scripts/build scratch-game);
#   VAR=value pairs go to the game's environment, e.g. SDL_RENDER_DRIVER=opengl to try another renderer.
# Needs Xvfb (scripts/packages). Prints one line: the figure and the renderer the game reports.
set -euo pipefail
bin=${1:-build/src/scratch-game}
[ $# -gt 0 ] && shift
[ -x "$bin" ] || { echo "no game binary at $bin" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "Xvfb is not installed (see scripts/packages)" >&2; exit 1; }
d=$(mktemp -d)
xpid= gpid=
cleanup() {
    [ -n "$gpid" ] && kill "$gpid" 2>/dev/null && wait "$gpid" 2>/dev/null
    [ -n "$xpid" ] && kill "$xpid" 2>/dev/null && wait "$xpid" 2>/dev/null
    rm -rf "$d"
}
trap cleanup EXIT
# A display number of Xvfb's own choosing, so runs side by side do not meet.
exec 3>"$d/display"
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
xpid=$!
exec 3>&-
for _ in $(seq 50); do [ -s "$d/display" ] && break; sleep 0.1; done
display=:$(head -1 "$d/display")
env DISPLAY="$display" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$@" "$bin" --data-dir "$d/data" >"$d/log" 2>&1 &
gpid=$!
sleep 9
ticks() { awk '{print $14 + $15}' "/proc/$gpid/stat"; }
a=$(ticks)
t0=$(date +%s.%N)
sleep 10
b=$(ticks)
t1=$(date +%s.%N)
share=$(echo "scale=2; ($b - $a) * 100 / $(getconf CLK_TCK) / ($t1 - $t0)" | bc)
renderer=$(grep -o 'graphics driver.*instead\|software renderer, as.*' "$d/log" | head -1 || true)
echo "idle menu in a window: $share % of a core${renderer:+ ($renderer)}"
