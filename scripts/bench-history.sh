#!/usr/bin/env bash
# History benchmark (see docs/benchmarks.md): 100 kept drops, 20 of them of 30,000 files,
# written as the program writes them; the history window opened as Ctrl+Y opens it, its first
# row, its last and a search timed, and its memory while it reads. Not part of the tests.
#   scripts/bench-history.sh [--rounds N] [--drops N] [--large N] [--files N]
#   default: 5 rounds, 100 drops, 20 of 30,000 files (the others of 50)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset win64 >/dev/null
cmake --build --preset win64 -j4 --target bench_history
export WINEPREFIX="$PWD/build/wineprefix"
trap '/usr/lib/wine/wineserver -k 2>/dev/null || true' EXIT
xvfb-run -a -s "-screen 0 1280x1024x24" ./cmake/wine-run.sh build/win64/bench_history.exe "$@"
