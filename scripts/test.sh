#!/usr/bin/env bash
# Builds everything and runs every test: the native helpers under ASan/UBSan, the 32-bit
# release build (compiled and linked only: this kernel cannot run 32-bit Wine), and the
# 64-bit build's tests under Wine and Xvfb, side by side in one slot per processor
# (scripts/testbed.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs="$(nproc)"

# The Wine prefix the slots copy is made while the rest builds.
bash scripts/testbed.sh prepare &
prepared=$!
trap 'wait "$prepared" 2>/dev/null || true' EXIT

export PL_FUZZ_SECONDS="${PL_FUZZ_SECONDS:-20}"
cmake --preset native >/dev/null
cmake --build --preset native -j"$jobs"
ctest --preset native -j"$jobs"

cmake --preset win32 >/dev/null
cmake --build --preset win32 -j"$jobs"

cmake --preset win64 >/dev/null
cmake --build --preset win64 -j"$jobs"
wait "$prepared"
bash scripts/testbed.sh run "$jobs" \
  ctest --preset win64 -j"$jobs" --resource-spec-file "$PWD/build/testbed/slots.json"
