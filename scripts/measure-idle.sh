#!/usr/bin/env bash
# Measures what the editor costs while nobody touches it: starts the built editor under Xvfb,
# opens the sample room through "Fichier" > "Charger...", then prints the CPU use of the editor
# and of the X server over 10 s idle, and over 10 s with a dialog open; once with the software
# renderer, once with -d3d (OpenGL, Mesa's software rasteriser under Xvfb).
#   scripts/measure-idle.sh [seconds]
# Needs Xvfb and xdotool (apt-get install xvfb xdotool) and a build (scripts/build.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}

editor=build/editor/tarvel
for tool in Xvfb xdotool; do
    command -v "$tool" > /dev/null || { echo "measure-idle: $tool is missing" >&2; exit 2; }
done
[ -x "$editor" ] || { echo "measure-idle: build the editor first (scripts/build.sh)" >&2; exit 2; }

# CPU time of a process in clock ticks: user + system.
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# Percent of one core used by the processes over the given seconds.
measure() {
    local label=$1; shift
    local before=() after=() i
    for pid in "$@"; do before+=("$(ticks "$pid")"); done
    sleep "$seconds"
    for pid in "$@"; do after+=("$(ticks "$pid")"); done
    awk -v label="$label" -v hz="$(getconf CLK_TCK)" -v s="$seconds" \
        -v e="$((after[0] - before[0]))" -v x="$((after[1] - before[1]))" \
        'BEGIN { printf "%-20s editor %5.1f %% of a core, X server %5.1f %%\n", label, e * 100 / (hz * s), x * 100 / (hz * s) }'
}

xvfb_pid=""
editor_pid=""
log=$(mktemp)
cleanup() {
    [ -n "$editor_pid" ] && kill "$editor_pid" 2> /dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null || true
    rm -f "$log"
}
trap cleanup EXIT

# Xvfb picks a free display and writes its number.
exec 3> >(cat > "$log")
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp > /dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$log" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n 1 "$log")"

# One editor run with the given options: the room opened, then idle and with a dialog open.
measure_editor() {
    local label=$1; shift
    "$editor" "$@" > /dev/null 2>&1 &
    editor_pid=$!
    window=""
    for _ in $(seq 100); do
        window=$(xdotool search --name "Emberstroke Editor" 2> /dev/null | head -n 1) && [ -n "$window" ] && break
        sleep 0.1
    done
    [ -n "$window" ] || { echo "measure-idle: the editor did not start" >&2; exit 1; }
    sleep 1

    # "Fichier" > "Charger..." (its key in the open menu is c); in the file dialog the sample room's
    # folder, then its file.
    open_room_dialog() {
        xdotool mousemove --window "$window" 30 8 click 1
        sleep 0.5
        xdotool key c
        sleep 1
    }
    open_room_dialog
    xdotool type --delay 20 "$PWD/data/rooms/"
    xdotool key Return
    sleep 0.5
    xdotool type --delay 20 "demo.erm"
    xdotool key Return
    sleep 2
    # A room that fails to load says so in a box titled "Tarvel".
    if xdotool search --onlyvisible --name "^Tarvel\$" > /dev/null 2>&1; then
        echo "measure-idle: the sample room did not load" >&2
        exit 1
    fi

    echo "The sample room, ${seconds} s each, ${label}:"
    measure "idle" "$editor_pid" "$xvfb_pid"
    # The same dialog, left open.
    open_room_dialog
    measure "with a dialog open" "$editor_pid" "$xvfb_pid"
    xdotool key Escape
    kill "$editor_pid" 2> /dev/null || true
    wait "$editor_pid" 2> /dev/null || true
    editor_pid=""
}

measure_editor "software renderer"
LIBGL_ALWAYS_SOFTWARE=1 measure_editor "-d3d" -d3d
