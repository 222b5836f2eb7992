#!/usr/bin/env bash
# Installs what is missing, then builds and runs the whole test suite twice: a normal build and
# an AddressSanitizer + UndefinedBehaviorSanitizer build. Needs no display and no sound hardware:
# widgets run on Qt's offscreen platform, the X11 tests start an Xvfb of their own, and the
# end-to-end tests start JACK servers of their own with the dummy driver (no ALSA sequencer is
# normal; its backend then lists nothing).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --test

export QT_QPA_PLATFORM=offscreen
# Only the end-to-end fixture starts JACK servers, under names of its own; nothing else may start
# one on the side (it would outlive its test and keep ctest waiting on the output it holds).
export JACK_NO_START_SERVER=1
unset JACK_DEFAULT_SERVER
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/support/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir"
  # A test that hangs fails after five minutes instead of holding the run; a build that found
  # no test fails too.
  ctest --test-dir "$dir" --output-on-failure --no-tests=error --timeout 300 -j "$(nproc)"
}

start=$SECONDS
echo "== normal build"
run_suite build-test
echo "== AddressSanitizer + UndefinedBehaviorSanitizer build"
run_suite build-asan -DPOMELUX_SANITIZE=ON
echo "== both suites passed in $((SECONDS - start)) s"
