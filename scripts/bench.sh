#!/usr/bin/env bash
# Benchmark of the mover against the platform's limit (see README). Not part of the tests.
#   scripts/bench.sh [--rounds N] [FILES[:PER-FOLDER] ...]
# Where mounting is allowed (root), a tmpfs is mounted for the cross-volume row.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset win64 >/dev/null
cmake --build --preset win64 -j"$(nproc)" --target bench_mover
export WINEPREFIX="$PWD/build/wineprefix"
vol="$PWD/build/bench-volume"
cleanup() {
  /usr/lib/wine/wineserver -k 2>/dev/null || true
  if mountpoint -q "$vol"; then umount "$vol" || true; fi
}
trap cleanup EXIT
other=()
mkdir -p "$vol"
if mountpoint -q "$vol" || mount -t tmpfs -o size=2g tmpfs "$vol" 2>/dev/null; then
  other=(--other-volume "Z:${vol//\//\\}")
else
  echo "no tmpfs could be mounted (not root?): the cross-volume row is left out" >&2
fi
xvfb-run -a ./cmake/wine-run.sh build/win64/bench_mover.exe "${other[@]}" "$@"
