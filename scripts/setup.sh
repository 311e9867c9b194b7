#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run.
# Does nothing when they are all there already.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git python3 lua5.4
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools
  libqt6sql6-sqlite libsqlite3-dev libqscintilla2-qt6-dev
  libicu-dev zlib1g-dev libjpeg-dev libgif-dev libzip-dev libpugixml-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth libx11-dev libfontconfig-dev clang libclang-rt-14-dev lld libxml2-utils
  ripgrep libkainjow-mustache-dev python3-openpyxl universal-ctags ccache
  fonts-dejavu-core
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
