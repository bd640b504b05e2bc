#!/usr/bin/env bash
# Installs every Debian package that building, testing and running Tarnwick needs.
# Idempotent: packages already present are skipped, and the package index is refreshed at most once.
set -euo pipefail

packages=(
  g++ binutils make cmake ninja-build pkg-config git ccache lld
  qt6-base-dev libqt6opengl6-dev qt6-websockets-dev qt6-charts-dev qt6-multimedia-dev qt6-svg-dev
  qt6-l10n-tools qt6-tools-dev qt6-translations-l10n
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  libsqlite3-dev sqlite3 libgtest-dev libgmock-dev libbenchmark-dev qcoro-qt6-dev libqrencode-dev libicu-dev
  qtkeychain-qt6-dev
  xvfb xauth openbox xdotool x11-utils fonts-noto-cjk fonts-lxgw-wenkai fonts-wqy-microhei fonts-noto-color-emoji
  dbus python3 nodejs
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
# Node ships npm on some machines; the Debian npm package would conflict there.
if ! command -v npm >/dev/null 2>&1; then
  missing+=(npm)
fi

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
