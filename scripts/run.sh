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
  echo "No DISPLAY: starting on a virtual screen (xvfb-run)." >&2
  exec xvfb-run -a -s "-screen 0 1280x1024x24" ./cmake/wine-run.sh build/win64/PathLeap.exe "$@"
fi
exec ./cmake/wine-run.sh build/win64/PathLeap.exe "$@"
