#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the terminal need.
# Safe to run again: it only calls apt when something is missing. Extra
# package names given as arguments are installed the same way.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qtbase5-dev libqt5websockets5-dev qtmultimedia5-dev libqt5charts5-dev libqt5svg5-dev
  qttools5-dev qttools5-dev-tools libqcustomplot-dev libsimdjson-dev
  libqt5multimedia5-plugins zlib1g-dev
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
