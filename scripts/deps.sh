#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need. Safe to run again:
# packages already present are left alone.
set -euo pipefail
PKGS=(
  build-essential cmake ninja-build pkg-config ccache git
  libsdl2-dev libgl-dev libegl-dev libgl1-mesa-dri libstb-dev
  libfreetype-dev libfontconfig-dev fonts-liberation fonts-dejavu-core
  libfaudio-dev libopenal-dev
  libhidapi-dev libudev-dev
  libcurl4-openssl-dev libssl-dev libenet-dev libgtk-3-dev
  nftables  # the session tests' router: a packet filter rule in a network of their own
  libode-dev liblua5.1-0-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev lld
  xvfb xauth libx11-dev libxtst-dev
  xdg-utils
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
