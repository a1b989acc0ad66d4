#!/usr/bin/env bash
# Runs a Windows program under 64-bit Wine with a Japanese (code page 932) locale.
# WINEPREFIX defaults to a folder in the build tree; the caller provides DISPLAY (xvfb-run).
here="$(cd "$(dirname "$0")/.." && pwd)"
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
# A Windows program takes a second or more to start here. Twice in full test runs Wine gave
# up within milliseconds, with no output, before the program started: such a start is tried
# once more. A program that ran and failed is never run again.
start=$(date +%s%N)
/usr/lib/wine/wine64 "$@"
rc=$?
if [ "$rc" -ne 0 ] && [ $(( ($(date +%s%N) - start) / 1000000 )) -lt 300 ]; then
  echo "wine-run.sh: Wine stopped before the program started (exit $rc); starting it again" >&2
  /usr/lib/wine/wine64 "$@"
  rc=$?
fi
exit $rc
