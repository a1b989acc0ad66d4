#!/usr/bin/env bash
# Benchmark of the mover against the platform's limit (see README). Not part of the tests.
#   scripts/bench.sh [--rounds N] [--cross FILES] [--big MIB] [--undo FILES] [--kept DROPS]
#                    [FILES[:PER-FOLDER] ...]
# Where mounting is allowed (root), the trees are made on a tmpfs, so that the disk's
# write-back does not blur the figures, and a second tmpfs takes the cross-volume row.
set -euo pipefail
cd "$(dirname "$0")/.."
case "${1:-}" in
  -h|--help)
    cat <<'EOF'
usage: bash scripts/bench.sh [--rounds N] [--cross FILES] [--big MIB] [--undo FILES]
                             [--kept DROPS] [FILES[:PER-FOLDER] ...]
  FILES[:PER-FOLDER]  trees to move by a drop and by the bare loop (default: 2000 20000
                      100000, ten files per folder, and 20000:1000)
  --rounds N          alternated rounds of each pair (default 4)
  --cross FILES       a tree moved onto a second tmpfs (default 20000; 0: none)
  --big MIB           one file of that size moved onto the second tmpfs
  --undo FILES        a tree dropped, then taken back by Ctrl+Z beside the bare loop
  --kept DROPS        every drop's record folder holds that many earlier drops, as after
                      a week of use (default 0)
EOF
    exit 0 ;;
esac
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
