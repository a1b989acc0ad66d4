#!/usr/bin/env bash
# Benchmark of the mover against the platform's limit (see README). Not part of the tests.
#   scripts/bench.sh [--rounds N] [--cross FILES] [--big MIB] [FILES[:PER-FOLDER] ...]
# Where mounting is allowed (root), the trees are made on a tmpfs, so that the disk's
# write-back does not blur the figures, and a second tmpfs takes the cross-volume row.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset win64 >/dev/null
cmake --build --preset win64 -j"$(nproc)" --target bench_mover
export WINEPREFIX="$PWD/build/wineprefix"
work="$PWD/build/bench-work" vol="$PWD/build/bench-volume"
cleanup() {
  /usr/lib/wine/wineserver -k 2>/dev/null || true
  for m in "$work" "$vol"; do if mountpoint -q "$m"; then umount "$m" || true; fi; done
}
trap cleanup EXIT
mounted() { mkdir -p "$1" && { mountpoint -q "$1" || mount -t tmpfs -o "size=$2" tmpfs "$1" 2>/dev/null; }; }
winpath() { echo "Z:${1//\//\\}"; }
args=()
if mounted "$work" 4g && mounted "$vol" 4g; then
  args=(--work "$(winpath "$work")" --other-volume "$(winpath "$vol")")
else
  echo "no tmpfs could be mounted (not root?): trees on the disk, no cross-volume row" >&2
fi
xvfb-run -a ./cmake/wine-run.sh build/win64/bench_mover.exe "${args[@]}" "$@"
