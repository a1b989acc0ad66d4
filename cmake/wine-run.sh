#!/usr/bin/env bash
# Runs a Windows program under 64-bit Wine with a Japanese (code page 932) locale.
#   wine-run.sh PROGRAM [ARGS...]    or    wine-run.sh --prepare (readies WINEPREFIX only)
# A test run by ctest with the test bed's slots (scripts/test.sh) gets the Wine prefix and
# the virtual screen of its slot. Otherwise WINEPREFIX defaults to a folder in the build tree
# and the caller provides DISPLAY (xvfb-run).
here="$(cd "$(dirname "$0")/.." && pwd)"
if [ -n "${PL_SLOTS:-}" ] && [ -n "${CTEST_RESOURCE_GROUP_0_SLOT:-}" ]; then
  slot="${CTEST_RESOURCE_GROUP_0_SLOT#id:}"
  slot="$PL_SLOTS/${slot%%,*}"
  export WINEPREFIX="$slot/prefix"
  export DISPLAY="$(cat "$slot/display")"
fi
export WINEPREFIX="${WINEPREFIX:-$here/build/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
# A test entry may ask for another locale (an English one: code page 1252).
export LC_ALL="${PL_WINE_LOCALE:-ja_JP.UTF-8}"
mkdir -p "$WINEPREFIX"
(
  flock 9
  if [ ! -f "$WINEPREFIX/.pathleap-ready" ]; then
    # Unmanaged windows: without a window manager, Wine would otherwise wait about two
    # seconds for every visible window to be withdrawn.
    /usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
    /usr/lib/wine/wineserver -w
    touch "$WINEPREFIX/.pathleap-ready"
  fi
) 9>"$WINEPREFIX/.lock"
[ "${1:-}" = "--prepare" ] && exit 0

# Twice in full test runs Wine gave up, with no output, before the program started; such a
# start is tried once more, and a program that ran is never run again. How it is told: the
# test programs create the file named by PL_STARTED_MARKER as the first thing their main
# does. A program that carries that name (it knows the marker) and left no marker never ran.
marks="$(mktemp -d "${TMPDIR:-/tmp}/pl-wine-run.XXXXXX")"
trap 'rm -rf "$marks"' EXIT
export PL_STARTED_MARKER="Z:${marks//\//\\}\\started"
/usr/lib/wine/wine64 "$@"
rc=$?
if [ "$rc" -ne 0 ] && [ ! -e "$marks/started" ] && [ -f "${1:-}" ] &&
   grep -qaF PL_STARTED_MARKER "$1"; then
  echo "wine-run.sh: Wine stopped before the program started (exit $rc); starting it again" >&2
  /usr/lib/wine/wine64 "$@"
  rc=$?
fi
exit $rc
