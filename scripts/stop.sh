#!/usr/bin/env bash
# Closes every running PathLeap of this build's Wine prefix as its close button would (the
# settings are saved). Wine's own message is in the console's code page; this says in
# plain text what happened instead.
set -uo pipefail
cd "$(dirname "$0")/.."
export WINEPREFIX="${WINEPREFIX:-$PWD/build/wineprefix}"
if ./cmake/wine-run.sh taskkill /im PathLeap.exe >/dev/null 2>&1; then
  echo "PathLeap was asked to close."
else
  echo "No PathLeap is running in $WINEPREFIX."
  exit 1
fi
