#!/usr/bin/env bash
# Installs what is missing, then builds and runs the whole test suite twice, warnings as errors:
# a normal build and an AddressSanitizer + UndefinedBehaviorSanitizer build; and builds the core
# alone, as it builds where no Qt, RtMidi or JACK is installed. Needs no display and no sound
# hardware: widgets run on Qt's offscreen platform, and the end-to-end tests start servers of
# their own (JACK with the dummy driver, Xvfb). The presets are in CMakePresets.json.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --test

# Only the end-to-end fixture starts JACK servers, under names of its own; nothing else may start
# one on the side (it would outlive its test and keep ctest waiting on the output it holds).
unset JACK_DEFAULT_SERVER

run_suite() {
  local preset=$1
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  # A test that hangs fails after five minutes instead of holding the run.
  ctest --preset "$preset" -j "$(nproc)"
}

start=$SECONDS
run_suite core
run_suite normal
run_suite sanitize
echo "== every suite passed in $((SECONDS - start)) s"
