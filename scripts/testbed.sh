#!/usr/bin/env bash
# Slots in which the Windows tests run side by side without meeting: each has a virtual
# screen of its own (an Xvfb server) and a Wine prefix of its own, whose wineserver stays up
# for the whole run. The prefixes are copies of one made once.
#   bash scripts/testbed.sh prepare           makes that prefix (again when Wine has changed)
#   bash scripts/testbed.sh run N COMMAND...  runs COMMAND with N slots up, then stops them
# For ctest, build/testbed/slots.json is the resource file (--resource-spec-file): ctest
# gives each test one slot (RESOURCE_GROUPS slot:1) and cmake/wine-run.sh takes that slot's
# prefix and screen. WINEPREFIX and DISPLAY name slot 0 for what runs outside a test (the
# listing of the tests). Nothing is left running when this script ends, however it ends.
set -euo pipefail
cd "$(dirname "$0")/.."
bed="$PWD/build/testbed"
template="$bed/template"
wine=/usr/lib/wine
# As root, the wineservers and COMMAND run without the right to read or write past
# permissions, as a user would: a folder that cannot be listed is then really unlistable.
# (The wineserver opens files for the programs, so it runs so too.) Mounting stays allowed.
asuser=()
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
  asuser=(setpriv --inh-caps=-dac_override,-dac_read_search
          --bounding-set=-dac_override,-dac_read_search --)
fi

prepare() {
  local version
  version="$("$wine/wine64" --version)"
  if [ -f "$template/.pathleap-ready" ] && [ "$(cat "$template/.pathleap-wine" 2>/dev/null)" = "$version" ]; then
    return
  fi
  rm -rf "$template"
  mkdir -p "$bed"
  # Wine makes a prefix without a screen as well.
  env -u DISPLAY WINEPREFIX="$template" "${asuser[@]}" cmake/wine-run.sh --prepare
  rm -f "$template/wineserver" "$template/.lock"
  echo "$version" > "$template/.pathleap-wine"
}

# Mounts a test left behind (it was killed): detached, so that the slots can go.
unmount_left() {
  local point
  for point in $(findmnt -rn -o TARGET | awk -v bed="$bed/" 'index($0, bed) == 1' | sort -r); do
    umount -l "$(printf '%b' "$point")" || true
  done
}

# Wine's programs, libraries and tables are only read: the slots share them by hard links.
# Everything else (the registry, the user's folders, the ini files) is each slot's own.
make_slot() {
  local prefix="$1/prefix"
  mkdir -p "$1"
  cp -al "$template" "$prefix"
  (cd "$template" && find . -type f ! \( -path './drive_c/windows/*' \( -name '*.dll' -o \
      -name '*.exe' -o -name '*.sys' -o -name '*.drv' -o -name '*.ocx' -o -name '*.cpl' -o \
      -name '*.acm' -o -name '*.nls' -o -name '*.tlb' -o -name '*.ax' -o -name '*.ds' -o \
      -name '*.com' -o -name '*.msstyles' \) \) -print0 |
     xargs -0 cp -a --parents --remove-destination -t "$prefix")
}

xvfb=()
command_pid=""
# Ends what a run started, and what one killed outright left, found through the slots:
# the command if it still runs, each slot's wineserver and with it every Windows program
# of the slot, the screens, and mounts that tests left.
stop() {
  local d name pid
  if [ -n "$command_pid" ]; then kill "$command_pid" 2>/dev/null || true; fi
  for d in "$bed"/[0-9]*/; do
    if [ -d "${d}prefix" ]; then WINEPREFIX="${d}prefix" "$wine/wineserver" -k 2>/dev/null || true; fi
  done
  for d in "$bed"/[0-9]*/; do
    [ -d "${d}prefix" ] || continue
    WINEPREFIX="${d}prefix" "$wine/wineserver" -w 2>/dev/null || true
    # Debian's Wine names in the prefix the folder its server made under /tmp.
    name="$(cat "${d}prefix/wineserver" 2>/dev/null)" || continue
    if [[ "$name" =~ ^wine-[A-Za-z0-9]+$ ]]; then rm -rf "/tmp/$name"; fi
  done
  for d in "$bed"/[0-9]*/; do
    pid="$(cat "${d}xvfb.pid" 2>/dev/null)" || continue
    if grep -qa Xvfb "/proc/$pid/cmdline" 2>/dev/null; then kill "$pid" 2>/dev/null || true; fi
  done
  if [ ${#xvfb[@]} -gt 0 ]; then
    wait "${xvfb[@]}" 2>/dev/null || true
    xvfb=()
  fi
  unmount_left
}

run() {
  local n="$1" i d number made=()
  shift
  [ "$n" -ge 1 ] || { echo "testbed.sh: at least one slot" >&2; exit 2; }
  prepare
  trap stop EXIT
  trap 'exit 130' INT TERM HUP
  stop
  rm -rf --one-file-system "$bed"/[0-9]*/ "$bed/slots.json"
  for ((i = 0; i < n; ++i)); do
    make_slot "$bed/$i" &
    made+=($!)
  done
  wait "${made[@]}"
  for ((i = 0; i < n; ++i)); do
    d="$bed/$i"
    # The server picks a free display itself and names it once it takes connections.
    mkfifo "$d/ready"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$d/ready" >/dev/null 2>&1 &
    xvfb+=($!)
    echo "$!" > "$d/xvfb.pid"
    read -r number < "$d/ready" || { echo "testbed.sh: Xvfb did not start" >&2; exit 1; }
    echo ":$number" > "$d/display"
    # Up while the slot has programs and half a minute after (not for good, should this
    # script be killed outright): the system's own programs under Wine then start once
    # per slot, not once per test.
    WINEPREFIX="$d/prefix" "${asuser[@]}" "$wine/wineserver" -p30 </dev/null >/dev/null 2>&1
  done
  # Those programs are started here, apart from any test: they would otherwise keep the
  # output of the first test in the slot open, and ctest would wait for it to close.
  local warming=()
  for ((i = 0; i < n; ++i)); do
    WINEPREFIX="$bed/$i/prefix" DISPLAY="$(cat "$bed/$i/display")" \
      "${asuser[@]}" cmake/wine-run.sh cmd /c exit </dev/null >/dev/null 2>&1 &
    warming+=($!)
  done
  wait "${warming[@]}"
  {
    printf '{"version": {"major": 1, "minor": 0}, "local": [{"slot": ['
    for ((i = 0; i < n; ++i)); do printf '%s{"id": "%d", "slots": 1}' "$([ "$i" -gt 0 ] && echo ', ')" "$i"; done
    printf ']}]}\n'
  } > "$bed/slots.json"
  export PL_SLOTS="$bed" WINEPREFIX="$bed/0/prefix" DISPLAY
  DISPLAY="$(cat "$bed/0/display")"
  unset XAUTHORITY
  # Waited for in the background, so that a signal to this script is taken at once.
  local rc=0
  "${asuser[@]}" "$@" &
  command_pid=$!
  wait "$command_pid" || rc=$?
  command_pid=""
  return "$rc"
}

case "${1:-}" in
  prepare) prepare ;;
  run) shift; run "$@" ;;
  *) sed -n '2,10p' "$0" >&2; exit 2 ;;
esac
