#!/usr/bin/env bash
# Installs everything the build, the tests and the run command use on Debian 12: the
# compilers and googletest, Wine with its own fonts (the title bar's buttons are drawn with
# them) and a virtual screen, the Japanese locale (code page 932 under Wine), a Japanese
# font for the program's texts, and the X11 headers for the test that drags from a Linux
# program.
set -euo pipefail
need=()
have() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
for p in cmake make g++ googletest \
         g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64 \
         wine64 fonts-wine xvfb xauth locales fonts-ipafont-gothic libx11-dev; do
  have "$p" || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${need[@]}"
fi
# Wine takes code page 932 from LC_ALL=ja_JP.UTF-8; the locale itself must exist for
# Japanese file names to reach the Linux file system as UTF-8.
if ! locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO sed -i 's/^# *\(ja_JP.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^ja_JP.UTF-8 UTF-8' /etc/locale.gen || echo 'ja_JP.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  $SUDO locale-gen
fi
