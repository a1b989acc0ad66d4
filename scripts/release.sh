#!/usr/bin/env bash
# Builds the 32-bit and the 64-bit release and packs each into
# <out>/PathLeap-<version>-win32.zip and ...-win64.zip: the program, readme.txt (Japanese,
# then English), LICENSE and SHA256SUMS (the sums of the other three).
#   bash scripts/release.sh [OUT]      OUT defaults to dist
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
out="${1:-dist}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
bash scripts/setup.sh

# The version is written once, in the CMake project.
version="$(sed -n 's/^project(PathLeap VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)"
[ -n "$version" ] || { echo "no project version in CMakeLists.txt" >&2; exit 1; }

declare -A preset=([win32]=win32 [win64]=win64-release)
for arch in win32 win64; do
  cmake --preset "${preset[$arch]}" >/dev/null
  cmake --build --preset "${preset[$arch]}" -j"$(nproc)" >/dev/null
done

stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
for arch in win32 win64; do
  dir="$stage/$arch"
  mkdir -p "$dir"
  cp "build/${preset[$arch]}/PathLeap.exe" "$dir/"
  # Notepad on every Windows reads UTF-8 with a byte-order mark and CRLF line ends.
  { printf '\xEF\xBB\xBF'; sed "s/@VERSION@/$version/; s/\$/\r/" docs/readme.txt; } > "$dir/readme.txt"
  sed 's/$/\r/' LICENSE > "$dir/LICENSE"
  (cd "$dir" && sha256sum PathLeap.exe readme.txt LICENSE > SHA256SUMS)
  zip="$out/PathLeap-$version-$arch.zip"
  rm -f "$zip"
  (cd "$dir" && cmake -E tar cf "$zip" --format=zip PathLeap.exe readme.txt LICENSE SHA256SUMS)
  echo "$zip"
done
