#!/usr/bin/env bash
# The release as a user downloads it: both zips made by the release script, each holding
# exactly the program, readme.txt, LICENSE and SHA256SUMS; the sums right; the program's
# version resource the project's version, which also names the zips.
#   release_test.sh SOURCE_DIR PE_VERSION_TOOL PROJECT_VERSION
set -euo pipefail
src="$1" pe_version="$2" version="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

bash "$src/scripts/release.sh" "$work/dist" > "$work/made"
for arch in win32 win64; do
  zip="$work/dist/PathLeap-$version-$arch.zip"
  [ -f "$zip" ] || fail "$zip was not made"
  grep -qx "$zip" "$work/made" || fail "the script did not name $zip"
  mkdir "$work/$arch"
  (cd "$work/$arch" && cmake -E tar xf "$zip")
  listing="$(cd "$work/$arch" && find . -type f | sort | tr '\n' ' ')"
  [ "$listing" = "./LICENSE ./PathLeap.exe ./SHA256SUMS ./readme.txt " ] || fail "$arch holds: $listing"
  (cd "$work/$arch" && sha256sum --quiet -c SHA256SUMS) || fail "$arch: the sums do not match"
  [ "$(wc -l < "$work/$arch/SHA256SUMS")" -eq 3 ] || fail "$arch: SHA256SUMS should name three files"
  got="$("$pe_version" "$work/$arch/PathLeap.exe")" || fail "$arch: no version resource"
  [ "$got" = "$version.0" ] || fail "$arch: the program says $got, the project $version"
  # A 32-bit program for win32, a 64-bit one for win64 (the PE header's machine field).
  machine="$(od -An -tx2 -j"$(( $(od -An -tu4 -j60 -N4 "$work/$arch/PathLeap.exe") + 4 ))" -N2 "$work/$arch/PathLeap.exe" | tr -d ' ')"
  want=$([ "$arch" = win32 ] && echo 014c || echo 8664)
  [ "$machine" = "$want" ] || fail "$arch: machine $machine, expected $want"
  # readme.txt: Japanese first, then English, with the version, for Notepad.
  head -c3 "$work/$arch/readme.txt" | od -An -tx1 | grep -q "ef bb bf" || fail "$arch: readme.txt has no byte-order mark"
  grep -q "PathLeap $version" "$work/$arch/readme.txt" || fail "$arch: readme.txt lacks the version"
  ja=$(grep -n "日本語" "$work/$arch/readme.txt" | head -1 | cut -d: -f1)
  en=$(grep -n "^English" "$work/$arch/readme.txt" | head -1 | cut -d: -f1)
  [ -n "$ja" ] && [ -n "$en" ] && [ "$ja" -lt "$en" ] || fail "$arch: readme.txt is not Japanese then English"
  grep -q "MIT License" "$work/$arch/LICENSE" || fail "$arch: LICENSE is not the MIT licence"
done
echo "release: both zips whole, version $version"
