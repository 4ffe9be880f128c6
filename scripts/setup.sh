#!/usr/bin/env bash
# Installs the Debian packages the project needs; asks apt only for what is missing.
set -euo pipefail

PACKAGES=(
    build-essential cmake ninja-build ccache pkg-config
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite
    qt6-serialport-dev qt6-svg-dev qt6-httpserver-dev qt6-websockets-dev
    libssl-dev zlib1g-dev libzip-dev
    locales python3
    clang-14 libclang-rt-14-dev
    libqt6sql6-odbc libqt6sql6-psql postgresql-15 dbus socat python3 tzdata openssl
    pxlib-dev mdbtools-dev mdbtools libwps-dev libwps-tools librevenge-dev libxlsxwriter-dev tdsodbc unixodbc unixodbc-dev
    libuemf-dev emf2svg fonts-liberation2 poppler-utils xvfb xauth imagemagick
)

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# A decimal-comma locale, so the tests can show that formatting ignores the machine's locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8 >/dev/null 2>&1 || true
fi

# The EPR reaches SQL Server through unixODBC's driver named FreeTDS.
if ! odbcinst -q -d -n FreeTDS >/dev/null 2>&1; then
    $SUDO odbcinst -i -d -f /usr/share/tdsodbc/odbcinst.ini >/dev/null
fi
