#!/usr/bin/env bash
# Benchmark of the mover against the platform's limit (see README). Not part of the tests.
#   scripts/bench.sh [--requests] [--rounds N] [--cross FILES] [--big MIB] [--undo FILES]
#                    [--kept DROPS] [--calibrate] [--loop-in-window] [--data-object FILES]
#                    [FILES[:PER-FOLDER] ...]
#   scripts/bench.sh --check    (run by scripts/test.sh: fails when a drop's requests grow)
# Where mounting is allowed (root), the trees are made on a tmpfs, so that the disk's
# write-back does not blur the figures, and a second tmpfs takes the cross-volume row.
set -euo pipefail
cd "$(dirname "$0")/.."
case "${1:-}" in
  -h|--help)
    cat <<'EOF'
usage: bash scripts/bench.sh [--requests] [--rounds N] [--cross FILES] [--big MIB]
                             [--undo FILES] [--kept DROPS] [--calibrate]
                             [--loop-in-window] [--data-object FILES]
                             [FILES[:PER-FOLDER] ...]
       bash scripts/bench.sh --check
  FILES[:PER-FOLDER]  trees to move by a drop and by the bare loop (default: 2000 20000
                      100000, ten files per folder, and 20000:1000)
  --rounds N          alternated rounds of each pair (default 4)
  --cross FILES       a tree moved onto a second tmpfs (default 20000; 0: none)
  --cross-sized FILES a tree of that many files of 4-64 KiB each moved onto the second tmpfs
  --big MIB           one file of that size moved onto the second tmpfs
  --undo FILES        a tree dropped, then taken back by Ctrl+Z beside the bare loop
  --kept DROPS        every drop's record folder holds that many earlier drops, as after
                      a week of use (default 0)
  --calibrate         each row's loop runs against itself instead of the program: the
                      ratios' spread is what the machine lets the benchmark tell apart
  --loop-in-window    the loop beside each row on one volume runs in a process with the
                      program's window up, as the drop's process has it
  --data-object FILES after the rows: a drop of that many files (a thousand to a folder)
                      from a data object, as a file manager hands it over, held over a real
                      window, dropped through its drop target and moved, the window pinged
                      from another thread every 10 ms: the time from the drop to the first
                      file moved and the window's slowest answer (default 100000; 0: none)
  --requests          instead of timing: one round of each row with the wineserver's trace
                      on, counting the requests each run made of it while it moved (every
                      file operation under Wine is such a round trip): a count that the
                      machine's changing speed does not blur
  --check             (alone; run by scripts/test.sh) one round, traced as --requests, of
                      2000 and 20000 files ten per folder and 20000 a thousand per folder:
                      fails (exit 1) when a row's drop makes more requests on its moving
                      thread than 1.02 times the bare loop's, or more than 0.1 per file
                      while it holds the record's lock. Those writes of the record are
                      counted apart: how many fall to the moving thread depends on how often
                      the record's quarter-second timer wrote first (a slower run has fewer).
                      The rest is the same on every run, so a busy machine gets the same
                      verdict. A Wine prefix (build/check-prefix) and wineserver of its own,
                      the trees on a tmpfs where it may mount one; it leaves only the
                      prefix. About a minute
EOF
    exit 0 ;;
esac
requests=false check=false dataObject=100000
case "${1:-}" in
  --requests) requests=true; shift ;;
  --check)
    check=true; shift
    if [ $# -gt 0 ]; then echo "bench.sh: --check takes no other argument" >&2; exit 2; fi ;;
esac
bash scripts/setup.sh
cmake --preset win64 >/dev/null
cmake --build --preset win64 -j"$(nproc)" --target bench_mover
mounted() { mkdir -p "$1" && { mountpoint -q "$1" || mount -t tmpfs -o "size=$2" tmpfs "$1" 2>/dev/null; }; }
winpath() { echo "Z:${1//\//\\}"; }
if $check; then
  # A prefix and a wineserver of its own: the tests' server and prefix are left alone.
  export WINEPREFIX="$PWD/build/check-prefix"
  work="$PWD/build/check-work" out=$(mktemp -d) rows="2000:10 20000:10 20000:1000"
  mkdir -p "$WINEPREFIX"
  exec 8<"$WINEPREFIX"
  flock 8  # one check at a time in a checkout: they would share the server
  cleanup() {
    /usr/lib/wine/wineserver -k 2>/dev/null || true
    /usr/lib/wine/wineserver -w 2>/dev/null || true
    if mountpoint -q "$work"; then umount "$work" || true; fi
    rm -rf "$work" "$out"
  }
  trap cleanup EXIT
  mounted "$work" 3g || echo "no tmpfs could be mounted (not root?): trees on the disk" >&2
  # The prefix is made, and the server it leaves gone, before the traced one starts.
  [ -f "$WINEPREFIX/.pathleap-ready" ] || xvfb-run -a ./cmake/wine-run.sh cmd /c exit
  /usr/lib/wine/wineserver -k 2>/dev/null || true
  /usr/lib/wine/wineserver -w 2>/dev/null || true
  # The trace alone goes through the counting (stderr, Wine's own messages off); the rows
  # go to a file, so that neither breaks a line of the other. Per run it writes: mode, the
  # requests of the thread that made most (the one moving), those of them made while it
  # held the record's lock (its writes of the record), the record's writes by other
  # threads (its timer's), and how many writes of the record were seen in all.
  if ! WINEDEBUG=-all,+server xvfb-run -a ./cmake/wine-run.sh build/win64/bench_mover.exe \
      --work "$(winpath "$work")" --leave-trees --rounds 1 --cross 0 $rows \
      2>&1 >"$out/rows" | awk '
    function thread() { return substr($0, 1, index($0, ":") - 1) }
    /^(message|wine-run\.sh|xvfb-run): / { print > "/dev/stderr"; next }
    index($0, "pl-bench-mark-") && match($0, /create_event\(.*name=L"pl-bench-mark-[a-z]+-(start|end)"/) {
      mark = substr($0, RSTART, RLENGTH)
      sub(/.*pl-bench-mark-/, "", mark); sub(/"$/, "", mark)
      split(mark, part, "-")
      if (part[2] == "start") {
        mode = part[1]; counting = 1
        split("", byThread); split("", record); split("", holding); writes = 0
        byThread[thread()] = -1  # the close of the mark itself
      } else if (counting) {
        counting = 0; top = ""; timer = 0
        for (t in byThread) if (top == "" || byThread[t] > byThread[top]) top = t
        for (t in record) if (t != top) timer += record[t]
        print mode, byThread[top], record[top] + 0, timer, writes
      }
      next
    }
    # The record is locked by one byte of its own file (LockFileEx at 2^62, past any size a
    # record reaches): from taking it to letting it go, a write of the record. One that runs
    # long is not what a write is, and counts as any other request.
    counting && /^[0-9a-f]+: [a-z_]+\(/ && !/\) = / {
      t = thread(); ++byThread[t]
      if (t in holding) {
        if (++holding[t] > 16) delete holding[t]
        else if (index($0, ": unlock_file( handle=" lock[t] ",") && index($0, "offset=4000000000000000")) {
          record[t] += holding[t]; delete holding[t]; ++writes
        }
      } else if (index($0, ": lock_file( ") && index($0, "offset=4000000000000000") &&
                 match($0, /handle=[0-9a-f]+/)) {
        holding[t] = 1; lock[t] = substr($0, RSTART + 7, RLENGTH - 7)
      }
    }' >"$out/runs"; then
    cat "$out/rows"
    echo "check: FAILED (the benchmark did not run through)"
    exit 1
  fi
  # Rows and runs come in the same order: per row the drop, then the loop.
  awk -v most=1.02 -v recordMost=0.1 -v wanted="$rows" '
    NR == FNR {
      ++runs; mode[runs] = $1; moving[runs] = $2; rec[runs] = $3; timer[runs] = $4
      writes[runs] = $5; next
    }
    /^[0-9]+:[0-9]+ +[0-9]+  [a-z]+ / {
      label = $1; m = $3; ++n
      if ($4 == "failed" || index($0, "(not every file moved)"))
        why[label] = why[label] " " m " did not move every file"
      else if (n > runs || mode[n] != m)
        why[label] = why[label] " no count for " m
      else if (m == "mover" && writes[n] == 0)  # a drop always writes its record: its lock
        why[label] = why[label] " no write of the record seen"  # is no longer known here
      else if (m == "mover") {
        drop[label] = moving[n] - rec[n]; recs[label] = rec[n]; timers[label] = timer[n]
      } else if (m == "limit")
        loop[label] = moving[n]
    }
    END {
      print "requests to the wineserver by the thread that moves (drop: besides its writes of the"
      print "record, counted apart; timer: the record'\''s writes on its timer'\''s thread, not counted)"
      printf "%-11s %8s %8s %10s %8s %9s %6s\n", "row", "drop", "loop", "drop/loop", "record", "per file", "timer"
      rows = split(wanted, row, " "); failed = ""
      for (i = 1; i <= rows; ++i) {
        r = row[i]; files = r + 0
        if (why[r] != "" || !(r in drop) || !(r in loop) || loop[r] <= 0) {
          printf "%-11s no counts:%s\n", r, why[r] == "" ? " missing" : why[r]
          failed = failed " " r; continue
        }
        ratio = drop[r] / loop[r]; perFile = recs[r] / files
        printf "%-11s %8d %8d %10.4f %8d %9.3f %6d\n", r, drop[r], loop[r], ratio, recs[r], perFile, timers[r]
        if (ratio > most || perFile > recordMost) failed = failed " " r
      }
      printf "check: %s (drop/loop at most %.2f, record at most %.1f per file)\n",
             failed == "" ? "passed" : "FAILED in" failed, most, recordMost
      exit failed != ""
    }' "$out/runs" "$out/rows"
  exit
fi
# Taken out of the mover's arguments wherever it stands.
rest=()
while [ $# -gt 0 ]; do
  case "$1" in
    --data-object) dataObject="${2:?--data-object takes a count}"; shift 2 ;;
    *) rest+=("$1"); shift ;;
  esac
done
set -- ${rest[@]+"${rest[@]}"}
export WINEPREFIX="$PWD/build/wineprefix"
work="$PWD/build/bench-work" vol="$PWD/build/bench-volume"
cleanup() {
  /usr/lib/wine/wineserver -k 2>/dev/null || true
  for m in "$work" "$vol"; do if mountpoint -q "$m"; then umount "$m" || true; fi; done
}
trap cleanup EXIT
args=()
if mounted "$work" 4g && mounted "$vol" 4g; then
  args=(--work "$(winpath "$work")" --other-volume "$(winpath "$vol")")
else
  echo "no tmpfs could be mounted (not root?): trees on the disk, no cross-volume row" >&2
fi
if ! $requests; then
  xvfb-run -a ./cmake/wine-run.sh build/win64/bench_mover.exe "${args[@]}" "$@"
  if [ "$dataObject" -gt 0 ]; then
    cmake --build --preset win64 -j4 --target drop_measure
    echo
    echo "a drop of $dataObject files from a data object (tests/win/drop_measure.cpp):"
    xvfb-run -a ./cmake/wine-run.sh build/win64/drop_measure.exe --drop-only \
        --drop "$dataObject" ${args[1]+--work "${args[1]}"}
  fi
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
