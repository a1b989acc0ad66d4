#!/usr/bin/env bash
# Benchmark of the mover against the platform's limit (see README). Not part of the tests.
#   scripts/bench.sh [files ...]      default sizes: 2000 20000
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset win64 >/dev/null
cmake --build --preset win64 -j"$(nproc)" --target bench_mover
export WINEPREFIX="$PWD/build/wineprefix"
trap '/usr/lib/wine/wineserver -k 2>/dev/null || true' EXIT
xvfb-run -a ./cmake/wine-run.sh build/win64/bench_mover.exe "$@"
