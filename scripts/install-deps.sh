#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing the client need.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  libgtk-3-dev libwebkit2gtk-4.1-dev
  libboost1.81-dev libboost-json1.81-dev libboost-url1.81-dev
  libbrotli-dev libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-utils imagemagick
  dpkg-dev lintian appstream desktop-file-utils hicolor-icon-theme
  libxtst-dev libxfixes-dev hunspell-en-us unicode-data
  openbox dbus-daemon dbus-session-bus-common
)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The TypeScript compiler checks the page API's declarations during the build.
typescript_version=5.9.3
if ! command -v npm >/dev/null; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends nodejs npm
fi
if [ "$(tsc --version 2>/dev/null)" != "Version $typescript_version" ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo npm install --global --no-fund --no-audit "typescript@$typescript_version"
fi
