#!/usr/bin/env bash
# Benchmark of the mover against the platform's limit (see README). Not part of the tests.
#   scripts/bench.sh [--requests] [--rounds N] [--cross FILES] [--big MIB] [--undo FILES]
#                    [--kept DROPS] [--calibrate] [--loop-in-window] [FILES[:PER-FOLDER] ...]
# Where mounting is allowed (root), the trees are made on a tmpfs, so that the disk's
# write-back does not blur the figures, and a second tmpfs takes the cross-volume row.
set -euo pipefail
cd "$(dirname "$0")/.."
case "${1:-}" in
  -h|--help)
    cat <<'EOF'
usage: bash scripts/bench.sh [--requests] [--rounds N] [--cross FILES] [--big MIB]
                             [--undo FILES] [--kept DROPS] [--calibrate]
                             [--loop-in-window] [FILES[:PER-FOLDER] ...]
  FILES[:PER-FOLDER]  trees to move by a drop and by the bare loop (default: 2000 20000
                      100000, ten files per folder, and 20000:1000)
  --rounds N          alternated rounds of each pair (default 4)
  --cross FILES       a tree moved onto a second tmpfs (default 20000; 0: none)
  --big MIB           one file of that size moved onto the second tmpfs
  --undo FILES        a tree dropped, then taken back by Ctrl+Z beside the bare loop
  --kept DROPS        every drop's record folder holds that many earlier drops, as after
                      a week of use (default 0)
  --calibrate         each row's loop runs against itself instead of the program: the
                      ratios' spread is what the machine lets the benchmark tell apart
  --loop-in-window    the loop beside each row on one volume runs in a process with the
                      program's window up, as the drop's process has it
  --requests          instead of timing: one round of each row with the wineserver's trace
                      on, counting the requests each run made of it while it moved (every
                      file operation under Wine is such a round trip): a count that the
                      machine's changing speed does not blur
EOF
    exit 0 ;;
esac
requests=false
if [ "${1:-}" = --requests ]; then requests=true; shift; fi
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
if ! $requests; then
  xvfb-run -a ./cmake/wine-run.sh build/win64/bench_mover.exe "${args[@]}" "$@"
  exit
fi
# The trace is the wineserver's, so a fresh one is started with it on. Each run marks its
# timed part with two named events; the calls between them are counted by thread, the first
# mark's own close taken off, and printed when the run's row follows. The thread that made
# most is the one moving; the others' requests (the window's updates, a quarter of a second
# apart) grow with the time the traced run takes, not with its files. Streamed, as the
# trace of a large row runs to gigabytes.
/usr/lib/wine/wineserver -k 2>/dev/null || true
sleep 1
WINEDEBUG=+server xvfb-run -a ./cmake/wine-run.sh build/win64/bench_mover.exe "${args[@]}" \
    --rounds 1 "$@" 2>&1 | awk '
  match($0, /create_event\(.*name=L"pl-bench-mark-[a-z]+-(start|end)"/) {
    mark = substr($0, RSTART, RLENGTH)
    sub(/.*pl-bench-mark-/, "", mark); sub(/"$/, "", mark)
    split(mark, part, "-")
    if (part[2] == "start") {
      mode = part[1]; counting = 1; split("", byThread)
      byThread[substr($0, 1, index($0, ":") - 1)] = -1
    } else if (counting) {
      counting = 0; top = 0; all = 0
      for (t in byThread) { all += byThread[t]; if (byThread[t] > top) top = byThread[t] }
      moving[mode] = top; others[mode] = all - top
    }
    next
  }
  counting && /^[0-9a-f]+: [a-z_]+\(/ && !/\) = / { ++byThread[substr($0, 1, index($0, ":") - 1)]; next }
  /^[0-9]/ && length($0) > 30 {
    label = substr($0, 1, 22); sub(/ +$/, "", label)
    split(substr($0, 23), rest, " ")
    m = rest[2]
    if (m in moving && label + 0 > 0)
      printf "%-22s %-6s requests to the wineserver: %d by the moving thread (%.2f per " \
             "file), %d by others\n", label, m, moving[m], moving[m] / (label + 0), others[m]
    delete moving[m]
  }'
