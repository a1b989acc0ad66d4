#!/usr/bin/env bash
# Runs a Windows program under 64-bit Wine with a Japanese (code page 932) locale.
# WINEPREFIX defaults to a folder beside the build; the caller provides DISPLAY (xvfb-run).
here="$(cd "$(dirname "$0")/.." && pwd)"
export WINEPREFIX="${WINEPREFIX:-$here/build/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export LC_ALL=ja_JP.UTF-8
exec /usr/lib/wine/wine64 "$@"
