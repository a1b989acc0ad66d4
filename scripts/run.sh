#!/usr/bin/env bash
# Builds PathLeap and starts it under 64-bit Wine on the user's display. Arguments are passed
# on, e.g. scripts/run.sh '/FZ:\tmp\in' '/TZ:\tmp\out'.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset win64 >/dev/null
cmake --build --preset win64 -j"$(nproc)" --target PathLeap
export WINEPREFIX="$PWD/build/wineprefix"
if [ -z "${DISPLAY:-}" ]; then
  # A virtual screen of our own, on the first free display number, said aloud so that it
  # can be looked at.
  n=99
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  trap 'kill "$xvfb" 2>/dev/null || true' EXIT
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
  export DISPLAY=":$n"
  echo "No DISPLAY: PathLeap runs on the virtual screen $DISPLAY." >&2
  echo "  A picture of it:  DISPLAY=$DISPLAY import -window root shot.png   (package imagemagick)" >&2
  echo "  To stop it:       bash scripts/stop.sh" >&2
  ./cmake/wine-run.sh build/win64/PathLeap.exe "$@"
  exit
fi
exec ./cmake/wine-run.sh build/win64/PathLeap.exe "$@"
