#!/usr/bin/env bash
# Installs every Debian package the build, the tests, the benchmarks, the demo and the Debian
# package (scripts/package-deb.sh) need.
# Safe to run again: apt skips what is already there.
set -euo pipefail

PACKAGES=(
  build-essential g++ cmake ninja-build pkg-config git
  clang libclang-rt-14-dev
  qt6-base-dev qt6-declarative-dev qt6-svg-dev qt6-pdf-dev qt6-httpserver-dev qt6-websockets-dev
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-templates
  qml6-module-qtquick-layouts qml6-module-qtquick-window qml6-module-qtquick-dialogs
  qml6-module-qt-labs-folderlistmodel qml6-module-qtqml qml6-module-qtqml-workerscript
  qml6-module-qtqml-models qml6-module-qtquick-shapes qml6-module-qt5compat-graphicaleffects
  qcoro-qt6-dev qtkeychain-qt6-dev libsecret-1-0
  nlohmann-json3-dev zlib1g-dev libcups2-dev libsodium-dev libsqlite3-dev libbenchmark-dev libgtest-dev
  fonts-noto-core fonts-liberation2 fonts-inter poppler-utils
  xvfb xauth libgl1-mesa-dri dbus gnome-keyring
  cups cups-client printer-driver-cups-pdf
  imagemagick xdotool x11-utils openssl procps
  desktop-file-utils appstream dpkg-dev lintian man-db
  at-spi2-core python3-pyatspi
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: everything is installed"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "install-deps: installing ${#missing[@]} packages"
$SUDO apt-get update -q
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
