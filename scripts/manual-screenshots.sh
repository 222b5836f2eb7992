#!/usr/bin/env bash
# Remakes the manual's screenshots (dist/manual/*.png) and those of the manual window and the
# about box in docs/, from the program's own windows at their designed size on an Xvfb screen of
# their own. Needs a build of the screenshot tool (build-test/ by default: scripts/test.sh or
# `cmake --build --preset normal`) and Xvfb (scripts/setup.sh --test).
set -euo pipefail
cd "$(dirname "$0")/.."
tool=${1:-build-test/scripts/screenshots/manual_screenshots}
[[ -x $tool ]] || { echo "no $tool: build it first (cmake --build --preset normal)" >&2; exit 1; }

# A home of its own: no settings of the user's change what the windows show.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
# The manual shows the manual window: two passes, the second shows the first's pictures.
for pass in 1 2; do
  HOME=$home XDG_CONFIG_HOME=$home/.config XDG_RUNTIME_DIR=$home JACK_NO_START_SERVER=1 \
    xvfb-run -a -s "-screen 0 1600x1000x24" env QT_QPA_PLATFORM=xcb \
    "$tool" dist/manual docs >"$home/pass$pass.log"
done
cat "$home/pass2.log"
