#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Kestrova need.
# Packages already present are skipped, so a second run costs a few seconds.
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache pkg-config git clang-format
    qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools qt6-translations-l10n
    qt6-charts-dev qt6-websockets-dev qt6-svg-dev qt6-httpserver-dev
    libqt6opengl6-dev libqt6svg6 libxkbcommon-dev libgl-dev
    qcoro-qt6-dev qtkeychain-qt6-dev
    libqrencode-dev libpoppler-qt6-dev libsqlite3-dev sqlite3 libfontconfig-dev libarchive-dev libssl-dev
    libgtest-dev libgmock-dev googletest
    poppler-utils xvfb xauth xdotool fonts-dejavu-core fonts-noto-color-emoji zbar-tools
)
if ! command -v npm >/dev/null 2>&1; then
    packages+=(nodejs npm)
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    SUDO=""
    if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
