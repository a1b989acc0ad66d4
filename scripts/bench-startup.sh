#!/usr/bin/env bash
# Start-up benchmark (see README): the 64-bit release PathLeap.exe against a minimal window
# program built the same way, alternately started and closed under Wine. Not part of the tests.
#   scripts/bench-startup.sh [--rounds N]      default: 20 starts of each
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset win64-release >/dev/null
cmake --build --preset win64-release -j"$(nproc)" --target PathLeap minimal_window minimal_controls
cmake --preset win64 >/dev/null
cmake --build --preset win64 -j"$(nproc)" --target bench_startup
export WINEPREFIX="$PWD/build/wineprefix"
trap '/usr/lib/wine/wineserver -k 2>/dev/null || true' EXIT
release="Z:${PWD//\//\\}\\build\\win64-release"
xvfb-run -a -s "-screen 0 1280x1024x24" ./cmake/wine-run.sh build/win64/bench_startup.exe "$@" \
  "$release\\PathLeap.exe" "$release\\minimal_window.exe" "$release\\minimal_controls.exe"
