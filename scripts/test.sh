#!/usr/bin/env bash
# Builds everything and runs every test: the native helpers under ASan/UBSan, the 32-bit
# release build (compiled and linked only: this kernel cannot run 32-bit Wine), and the
# 64-bit build's tests under Wine and Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

export PL_FUZZ_SECONDS="${PL_FUZZ_SECONDS:-20}"
cmake --preset native >/dev/null
cmake --build --preset native -j"$(nproc)"
ctest --preset native

cmake --preset win32 >/dev/null
cmake --build --preset win32 -j"$(nproc)"

cmake --preset win64 >/dev/null
cmake --build --preset win64 -j"$(nproc)"
export WINEPREFIX="$PWD/build/wineprefix"
trap '/usr/lib/wine/wineserver -k 2>/dev/null || true' EXIT
# As root, the tests run without the right to read or write past permissions, as a user
# would: a folder that cannot be listed is then really unlistable. Mounting stays allowed.
asuser=()
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
  asuser=(setpriv --inh-caps=-dac_override,-dac_read_search
          --bounding-set=-dac_override,-dac_read_search --)
fi
"${asuser[@]}" xvfb-run -a -s "-screen 0 1280x1024x24" ctest --preset win64
# The drop's requests to the system against the bare loop's, counted (not timed).
"${asuser[@]}" bash scripts/bench.sh --check
