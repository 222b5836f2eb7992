#!/usr/bin/env bash
# Installs what is missing, builds Pomelux and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset app >/dev/null
cmake --build --preset app
exec build/src/app/pomelux "$@"
