#!/usr/bin/env bash
# Remakes docs/kasara.ogg and docs/kasara-pitch.png: か さ ら at C4, D4, E4 and あ held at C4 for
# three seconds as the built-in module sings them, rendered through its own mixing callback by the module benchmark, and the pitch of
# that recording over time. Needs a build of the benchmarks (build-test/ by default), the voice
# model (scripts/fetch-voice.sh), oggenc (vorbis-tools) and gnuplot, which only this script uses.
set -euo pipefail
cd "$(dirname "$0")/.."
bench=${1:-build-test/bench/module_bench}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$bench" kasara "$work/kasara.wav" "$work/pitch.txt"
oggenc -Q -q 2 -o docs/kasara.ogg "$work/kasara.wav"
gnuplot <<PLOT
set terminal pngcairo size 900,360 font "Noto Sans CJK JP,10"
set output "docs/kasara-pitch.png"
set title "か さ ら at C4, D4, E4, then あ held at C4: pitch of the built-in module's voice (YIN, 10 ms steps)"
set xlabel "time (s)"
set ylabel "pitch (Hz)"
set yrange [240:350]
set grid
set key top left
plot 261.63 title "C4" with lines dt 2 lc rgb "#888888", \
     293.66 title "D4" with lines dt 3 lc rgb "#888888", \
     329.63 title "E4" with lines dt 4 lc rgb "#888888", \
     "$work/pitch.txt" using 1:2 with linespoints pt 7 ps 0.4 lc rgb "#c03030" title "sung"
PLOT
ls -l docs/kasara.ogg docs/kasara-pitch.png
