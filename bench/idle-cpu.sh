#!/bin/sh
# CPU time the program uses while it sits idle beside the learner's work: the
# main window and the study panel open under a private Xvfb, nothing touched.
#
#   bench/idle-cpu.sh [PROGRAM] [SECONDS]
#
# PROGRAM defaults to build/default/bin/zettelkram, SECONDS to 60. The first
# five seconds after the start are not counted. Needs Xvfb (Debian xvfb).
set -eu
program=$(realpath "${1:-build/default/bin/zettelkram}")
seconds=${2:-60}
display=:$((90 + $$ % 100))

Xvfb "$display" -screen 0 1280x1024x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
sleep 1
(cd "$(dirname "$program")" && DISPLAY=$display exec "$program") >/dev/null 2>&1 &
pid=$!
sleep 5
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
before=$(ticks)
sleep "$seconds"
after=$(ticks)
kill "$pid"
awk -v t="$((after - before))" -v hz="$(getconf CLK_TCK)" -v s="$seconds" \
    'BEGIN { printf "idle CPU: %.2f s over %d s\n", t / hz, s }'
